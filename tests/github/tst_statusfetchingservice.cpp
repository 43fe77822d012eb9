#include "GitHubTestEnvironment.h"
#include "TestData.h"
#include "github/StatusFetchingService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kToken = u"ghp_StatusToken000000000000000000000000"_s;
const QString kRepo = u"/repos/octocat/Hello-World"_s;
const QString kPull = kRepo + u"/pulls/1347"_s;
const QString kSha = u"6dcb09b5b57875f334f61aebed695e2e4193db5e"_s;
const QString kStatuses = kRepo + u"/statuses/"_s + kSha;
const QString kCheckRuns = kRepo + u"/commits/"_s + kSha + u"/check-runs"_s;

const QByteArray notFound = R"({"message":"Not Found","documentation_url":"https://docs.github.com/rest"})";
const QByteArray htmlPage = "<!DOCTYPE html><html><body>Unicorn!</body></html>";

} // namespace

class TestStatusFetchingService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void fetchState_data();
    void fetchState();
    void fetchCIStatus_data();
    void fetchCIStatus();
    void ciFailsOnlyWhenThePullRequestCannotBeRead_data();
    void ciFailsOnlyWhenThePullRequestCannotBeRead();
    void ciListsAreFetchedAtOnce();
    void fetchReviewStatus_data();
    void fetchReviewStatus();
    void answersWithoutSending_data();
    void answersWithoutSending();
    void everythingWorksBelowABaseWithAPath();

private:
    void useEnvironment(const QString& apiPrefix);
    // A thread about `path` under the REST API (or about `url` as it is).
    Notification thread(const QString& type, const std::optional<QString>& pathOrUrl) const;
    // "state", "ci" or "review" of `thread`: the value ("no state" for none), or "error: "
    // and the error's description.
    QString ask(const QString& request, const Notification& thread) const;

    std::unique_ptr<GitHubTestEnvironment> m_env;
};

void TestStatusFetchingService::init()
{
    useEnvironment({});
}

void TestStatusFetchingService::cleanup()
{
    // None of the status requests prints; the token store has its own lines.
    QCOMPARE(m_env->linesBesideTheToken(), QStringList());
    m_env.reset();
}

void TestStatusFetchingService::useEnvironment(const QString& apiPrefix)
{
    m_env.reset();
    m_env = std::make_unique<GitHubTestEnvironment>(apiPrefix);
    m_env->signIn(kToken);
}

Notification TestStatusFetchingService::thread(const QString& type, const std::optional<QString>& pathOrUrl) const
{
    std::optional<QString> url = pathOrUrl;
    if (url && url->startsWith(u'/'))
        url = m_env->server().apiBaseUrl().toString() + *url;
    return Notification(u"1"_s, Subject(u"t"_s, type, url), Repository(u"octocat/Hello-World"_s), std::nullopt,
        u"2025-03-01T09:30:00Z"_s);
}

QString TestStatusFetchingService::ask(const QString& request, const Notification& thread) const
{
    StatusFetchingService service(m_env->environment());
    if (request == u"state"_s) {
        const auto result = awaitResult(service.fetchState(thread));
        if (const auto* error = std::get_if<RequestError>(&result))
            return u"error: "_s + error->description();
        return std::get<std::optional<QString>>(result).value_or(u"no state"_s);
    }
    const auto result
        = awaitResult(request == u"ci"_s ? service.fetchCIStatus(thread) : service.fetchReviewStatus(thread));
    if (const auto* error = std::get_if<RequestError>(&result))
        return u"error: "_s + error->description();
    return std::get<QString>(result);
}

void TestStatusFetchingService::fetchState_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("outcome");

    const GitHubPayloads payloads;
    const QString issue = kRepo + u"/issues/1347"_s;
    const QString discussion = kRepo + u"/discussions/1"_s;
    QTest::newRow("open issue") << u"Issue"_s << issue << 200 << TestData::compact(payloads.issue({})) << u"open"_s;
    QTest::newRow("merged pull request") << u"PullRequest"_s << kPull << 200
                                         << TestData::compact(payloads.pullRequest({.merged = true})) << u"merged"_s;
    QJsonObject withoutMerged = payloads.pullRequest({.state = u"closed"_s});
    withoutMerged.remove(u"merged"_s);
    QTest::newRow("pull request without merged")
        << u"PullRequest"_s << kPull << 200 << TestData::compact(withoutMerged) << u"closed"_s;
    // Open and not merged, though it carries a merge time: "merged" alone decides.
    QTest::newRow("GitHub's pull request example")
        << u"PullRequest"_s << kPull << 200
        << TestData::example(u"openapi/GET-repos-pulls-number.200.pull-request.json"_s) << u"open"_s;
    QTest::newRow("discussion without state_reason")
        << u"Discussion"_s << discussion << 200 << TestData::compact(payloads.discussion({})) << u"open"_s;
    QTest::newRow("resolved discussion") << u"Discussion"_s << discussion << 200
                                         << TestData::compact(payloads.discussion({.stateReason = u"resolved"_s}))
                                         << u"resolved"_s;
    QTest::newRow("release: asked, not read")
        << u"Release"_s << kRepo + u"/releases/1"_s << 200 << htmlPage << u"no state"_s;
    QTest::newRow("type compared exactly")
        << u"pullrequest"_s << kPull << 200 << TestData::compact(payloads.pullRequest({})) << u"no state"_s;
    QTest::newRow("issue gone (404)") << u"Issue"_s << issue << 404 << notFound
                                      << u"error: keyNotFound(key: \"state\""_s;
    QTest::newRow("HTML page") << u"Discussion"_s << discussion << 500 << htmlPage << u"error: dataCorrupted("_s;
}

void TestStatusFetchingService::fetchState()
{
    QFETCH(QString, type);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);
    m_env->server().injectFault(FaultTarget::path(path), Fault::reply(status, body));

    const QString answer = ask(u"state"_s, thread(type, path));
    QVERIFY2(answer.startsWith(outcome), qPrintable(answer));
    QCOMPARE(m_env->server().requests().size(), 1);
    QCOMPARE(m_env->server().requests().first().path, path);
}

void TestStatusFetchingService::fetchCIStatus_data()
{
    QTest::addColumn<int>("statusesStatus");
    QTest::addColumn<QByteArray>("statuses");
    QTest::addColumn<int>("checkRunsStatus");
    QTest::addColumn<QByteArray>("checkRuns");
    QTest::addColumn<QString>("ci");

    const GitHubPayloads payloads;
    const QByteArray success = TestData::compact(QJsonArray {payloads.status({})});
    const QByteArray failure = TestData::compact(QJsonArray {payloads.status({.state = u"failure"_s})});
    const QByteArray noRuns = TestData::compact(payloads.checkRuns({}));
    const QByteArray failedRun
        = TestData::compact(payloads.checkRuns({payloads.checkRun({.conclusion = u"failure"_s})}));
    const QByteArray passedRun = TestData::compact(payloads.checkRuns({payloads.checkRun({})}));
    QTest::newRow("success status, no runs") << 200 << success << 200 << noRuns << u"passing"_s;
    QTest::newRow("success status, failed run") << 200 << success << 200 << failedRun << u"failed"_s;
    QTest::newRow("statuses 404 count as none") << 404 << notFound << 200 << passedRun << u"passing"_s;
    QTest::newRow("check runs as an HTML page count as none") << 200 << failure << 502 << htmlPage << u"failed"_s;
    QTest::newRow("both refused") << 403 << TestData::example(u"docs/error-403.rate-limit-exceeded.body.json"_s) << 404
                                  << notFound << u"none"_s;
}

void TestStatusFetchingService::fetchCIStatus()
{
    QFETCH(int, statusesStatus);
    QFETCH(QByteArray, statuses);
    QFETCH(int, checkRunsStatus);
    QFETCH(QByteArray, checkRuns);
    QFETCH(QString, ci);
    m_env->server().setResource(kPull, m_env->server().payloads().pullRequest({.headSha = kSha}));
    m_env->server().injectFault(FaultTarget::path(kStatuses), Fault::reply(statusesStatus, statuses));
    m_env->server().injectFault(FaultTarget::path(kCheckRuns), Fault::reply(checkRunsStatus, checkRuns));

    QCOMPARE(ask(u"ci"_s, thread(u"PullRequest"_s, kPull)), ci);
    QStringList paths;
    for (const RecordedRequest& request : m_env->server().requests())
        paths.append(request.path);
    QCOMPARE(paths.size(), 3);
    QCOMPARE(paths.first(), kPull);
    QVERIFY(paths.contains(kStatuses) && paths.contains(kCheckRuns));
}

void TestStatusFetchingService::ciFailsOnlyWhenThePullRequestCannotBeRead_data()
{
    QTest::addColumn<std::optional<Fault>>("fault");
    QTest::addColumn<QString>("outcome");

    QTest::newRow("404") << std::optional(Fault::reply(404, notFound)) << u"error: keyNotFound(key: \"title\""_s;
    QTest::newRow("HTML page") << std::optional(Fault::html(503)) << u"error: dataCorrupted("_s;
    QTest::newRow("connection dropped") << std::optional(Fault::dropConnection()) << u"error: TransportError("_s;
    QTest::newRow("no statuses_url") << std::optional<Fault>() << u"none"_s;
}

void TestStatusFetchingService::ciFailsOnlyWhenThePullRequestCannotBeRead()
{
    QFETCH(std::optional<Fault>, fault);
    QFETCH(QString, outcome);
    QJsonObject pullRequest = m_env->server().payloads().pullRequest({});
    pullRequest.insert(u"statuses_url"_s, QJsonValue::Null);
    m_env->server().setResource(kPull, pullRequest);
    if (fault)
        m_env->server().injectFault(FaultTarget::path(kPull), *fault, FakeGitHub::always);

    const QString answer = ask(u"ci"_s, thread(u"PullRequest"_s, kPull));
    QVERIFY2(answer.startsWith(outcome), qPrintable(answer));
    QTest::qWait(50);
    // Neither list is asked for (a dropped connection is retried once by Qt).
    QCOMPARE(m_env->server().requestsTo(kPull).size(), m_env->server().requests().size());
}

// The check runs are asked for while the statuses are still unanswered, and the CI
// word waits for both: the statuses time out after 60 seconds and count as none.
void TestStatusFetchingService::ciListsAreFetchedAtOnce()
{
    const GitHubPayloads payloads = m_env->server().payloads();
    m_env->server().setResource(kPull, payloads.pullRequest({.headSha = kSha}));
    m_env->server().injectFault(FaultTarget::path(kStatuses), Fault::neverAnswer());
    m_env->server().setResource(kCheckRuns, payloads.checkRuns({payloads.checkRun({})}));

    StatusFetchingService service(m_env->environment());
    std::optional<QString> ci;
    Subscription subscription = service.fetchCIStatus(thread(u"PullRequest"_s, kPull))
                                    .subscribe([&](QString word) { ci = word; }, [](RequestError) {});
    QTRY_COMPARE(m_env->server().requestsTo(kCheckRuns).size(), 1);
    QCOMPARE(m_env->server().requestsTo(kStatuses).first().outcome, RecordedRequest::Outcome::Pending);
    QTest::qWait(50);
    QVERIFY(!ci);

    m_env->scheduler().advance(std::chrono::seconds(60));
    QTRY_COMPARE(ci, std::optional(u"passing"_s));
}

void TestStatusFetchingService::fetchReviewStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reviews");
    QTest::addColumn<QString>("outcome");

    const GitHubPayloads payloads;
    QTest::newRow("GitHub's example")
        << 200 << TestData::example(u"openapi/GET-repos-pulls-number-reviews.200.pull-request-review-items.json"_s)
        << u"approved"_s;
    QTest::newRow("approved, then changes requested")
        << 200
        << TestData::compact(
               QJsonArray {payloads.review({}), payloads.review({.id = 81, .state = u"CHANGES_REQUESTED"_s})})
        << u"changes_requested"_s;
    // GitHub documents a review's user as nullable: deleted accounts come back so.
    QJsonArray withDeletedUser = QJsonDocument::fromJson(
        TestData::example(u"openapi/GET-repos-pulls-number-reviews.200.pull-request-review-items.json"_s))
                                     .array();
    QJsonObject deleted = withDeletedUser.first().toObject();
    deleted.insert(u"user"_s, QJsonValue::Null);
    withDeletedUser.replace(0, deleted);
    withDeletedUser.append(payloads.review({.id = 81, .user = u"hubot"_s, .state = u"COMMENTED"_s}));
    QTest::newRow("a review whose user was deleted") << 200 << TestData::compact(withDeletedUser) << u"commented"_s;
    QTest::newRow("404") << 404 << notFound << u"error: typeMismatch(type: Array"_s;
}

void TestStatusFetchingService::fetchReviewStatus()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reviews);
    QFETCH(QString, outcome);
    m_env->server().injectFault(FaultTarget::path(kPull + u"/reviews"_s), Fault::reply(status, reviews));

    const QString answer = ask(u"review"_s, thread(u"PullRequest"_s, kPull));
    QVERIFY2(answer.startsWith(outcome), qPrintable(answer));
    QCOMPARE(m_env->server().requests().size(), 1);
}

void TestStatusFetchingService::answersWithoutSending_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("type");
    QTest::addColumn<std::optional<QString>>("url");
    QTest::addColumn<QString>("outcome");

    const QString pr = u"PullRequest"_s;
    const std::optional<QString> pull(kPull);
    const std::optional<QString> none;
    const std::optional<QString> foreign(u"https://api.github.com/repos/o/r/pulls/1"_s);
    const std::optional<QString> unparsable(u"http://[::1"_s);
    QTest::newRow("state: no token") << u"state"_s << false << pr << pull << u"error: noToken"_s;
    QTest::newRow("state: no subject URL") << u"state"_s << true << pr << none << u"error: invalidURL"_s;
    QTest::newRow("state: unparsable URL") << u"state"_s << true << pr << unparsable << u"error: invalidURL"_s;
    QTest::newRow("state: another host gets no token") << u"state"_s << true << pr << foreign << u"error: invalidURL"_s;
    QTest::newRow("ci: an issue") << u"ci"_s << true << u"Issue"_s << std::optional<QString>(kRepo + u"/issues/1"_s)
                                  << u"none"_s;
    QTest::newRow("ci: type compared exactly") << u"ci"_s << true << u"Pullrequest"_s << pull << u"none"_s;
    QTest::newRow("ci: no token") << u"ci"_s << false << pr << pull << u"none"_s;
    QTest::newRow("ci: no subject URL") << u"ci"_s << true << pr << none << u"none"_s;
    QTest::newRow("ci: unparsable URL") << u"ci"_s << true << pr << unparsable << u"none"_s;
    QTest::newRow("ci: another host") << u"ci"_s << true << pr << foreign << u"none"_s;
    QTest::newRow("review: another host") << u"review"_s << true << pr << foreign << u"not_reviewed"_s;
    QTest::newRow("review: another host, no token") << u"review"_s << false << pr << foreign << u"not_reviewed"_s;
    QTest::newRow("review: no number after pulls")
        << u"review"_s << true << pr << std::optional<QString>(kRepo + u"/pulls"_s) << u"not_reviewed"_s;
    QTest::newRow("review: number not numeric")
        << u"review"_s << false << pr << std::optional<QString>(kPull + u"x"_s) << u"not_reviewed"_s;
    QTest::newRow("review: no subject URL") << u"review"_s << true << pr << none << u"not_reviewed"_s;
    QTest::newRow("review: no token once rewritten") << u"review"_s << false << pr << pull << u"error: noToken"_s;
}

void TestStatusFetchingService::answersWithoutSending()
{
    QFETCH(QString, request);
    QFETCH(bool, signedIn);
    QFETCH(QString, type);
    QFETCH(std::optional<QString>, url);
    QFETCH(QString, outcome);
    if (!signedIn)
        m_env->signOut();

    QCOMPARE(ask(request, thread(type, url)), outcome);
    QTest::qWait(50);
    QVERIFY(m_env->server().requests().isEmpty());
}

void TestStatusFetchingService::everythingWorksBelowABaseWithAPath()
{
    useEnvironment(u"/api/v3"_s);
    const GitHubPayloads payloads = m_env->server().payloads();
    m_env->server().setResource(kPull, payloads.pullRequest({.merged = true, .headSha = kSha}));
    m_env->server().setResource(kStatuses, QJsonArray {payloads.status({})});
    m_env->server().setResource(kCheckRuns, payloads.checkRuns({payloads.checkRun({})}));
    m_env->server().setResource(kPull + u"/reviews"_s, QJsonArray {payloads.review({})});
    const Notification pull = thread(u"PullRequest"_s, kPull);

    QCOMPARE(ask(u"state"_s, pull), u"merged"_s);
    QCOMPARE(ask(u"ci"_s, pull), u"passing"_s);
    QCOMPARE(ask(u"review"_s, pull), u"approved"_s);
    for (const RecordedRequest& request : m_env->server().requests())
        QVERIFY2(request.request.path.startsWith(u"/api/v3/repos/"_s) && request.status == 200,
            qPrintable(request.request.path));
    // The pull request, its statuses, its check runs and its reviews; the CI request
    // reads the pull request again from the cache.
    QCOMPARE(m_env->server().requests().size(), 4);
}

QTEST_GUILESS_MAIN(TestStatusFetchingService)
#include "tst_statusfetchingservice.moc"
