#include "GitHubTestEnvironment.h"
#include "github/StatusFetchingService.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

const QString kToken = QStringLiteral("ghp_StatusToken000000000000000000000000");
const QString kRepo = QStringLiteral("/repos/octocat/Hello-World");
const QString kSha = QStringLiteral("6dcb09b5b57875f334f61aebed695e2e4193db5e");

QByteArray example(const QString& name)
{
    QFile file(qEnvironmentVariable("TIDEWHELK_EXAMPLES_DIR") + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing example %s", qPrintable(name));
    return file.readAll();
}

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray json(const QJsonArray& array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

Notification notificationAbout(const QString& type, const std::optional<QString>& url)
{
    return Notification(u"1"_qs, Subject(u"t"_qs, type, url), Repository(u"octocat/Hello-World"_qs), std::nullopt,
        u"2025-03-01T09:30:00Z"_qs);
}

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
    void fetchStateSendsNothingItMayNot_data();
    void fetchStateSendsNothingItMayNot();
    void fetchCIStatus_data();
    void fetchCIStatus();
    void ciIsNoneWithoutAsking_data();
    void ciIsNoneWithoutAsking();
    void ciIsNoneWithoutStatusesUrl();
    void ciFailsWhenThePullRequestCannotBeRead_data();
    void ciFailsWhenThePullRequestCannotBeRead();
    void ciListsAreFetchedAtOnce();
    void fetchReviewStatus_data();
    void fetchReviewStatus();
    void notReviewedWithoutAsking_data();
    void notReviewedWithoutAsking();
    void reviewNeedsATokenOnceTheUrlIsRewritten();
    void everythingWorksBelowABaseWithAPath();

private:
    void useEnvironment(const QString& apiPrefix);
    QString api(const QString& path) const { return m_env->server().apiBaseUrl().toString() + path; }
    // The pull request, its commit statuses and its check runs, at their paths.
    void servePullRequest(const QJsonObject& pullRequest);

    std::unique_ptr<GitHubTestEnvironment> m_env;
};

void TestStatusFetchingService::init()
{
    useEnvironment({});
}

void TestStatusFetchingService::cleanup()
{
    // None of the status requests prints; the token store has its own lines.
    QStringList lines = m_env->console().lines();
    lines.removeIf([](const QString& line) {
        return line.startsWith(u"Retrieved token from "_qs) || line.startsWith(u"No token found in "_qs);
    });
    QCOMPARE(lines, QStringList());
    m_env.reset();
}

void TestStatusFetchingService::useEnvironment(const QString& apiPrefix)
{
    m_env.reset();
    m_env = std::make_unique<GitHubTestEnvironment>(apiPrefix);
    m_env->signIn(kToken);
}

void TestStatusFetchingService::servePullRequest(const QJsonObject& pullRequest)
{
    m_env->server().setResource(kRepo + u"/pulls/1347"_qs, pullRequest);
}

void TestStatusFetchingService::fetchState_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<std::optional<QString>>("state");
    QTest::addColumn<QString>("error");

    const GitHubPayloads payloads;
    const QString issue = kRepo + u"/issues/1347"_qs;
    const QString pull = kRepo + u"/pulls/1347"_qs;
    const QString discussion = kRepo + u"/discussions/1"_qs;
    const std::optional<QString> none;
    QTest::newRow("open issue") << u"Issue"_qs << issue << 200 << json(payloads.issue({})) << std::optional(u"open"_qs)
                                << QString();
    QTest::newRow("closed issue") << u"Issue"_qs << issue << 200 << json(payloads.issue({.state = u"closed"_qs}))
                                  << std::optional(u"closed"_qs) << QString();
    QTest::newRow("merged pull request") << u"PullRequest"_qs << pull << 200
                                         << json(payloads.pullRequest({.merged = true})) << std::optional(u"merged"_qs)
                                         << QString();
    QTest::newRow("closed pull request, not merged")
        << u"PullRequest"_qs << pull << 200 << json(payloads.pullRequest({.state = u"closed"_qs}))
        << std::optional(u"closed"_qs) << QString();
    QJsonObject withoutMerged = payloads.pullRequest({.state = u"closed"_qs});
    withoutMerged.remove(u"merged"_qs);
    QTest::newRow("pull request without merged")
        << u"PullRequest"_qs << pull << 200 << json(withoutMerged) << std::optional(u"closed"_qs) << QString();
    // Open and not merged, though it carries a merge time: "merged" alone decides.
    QTest::newRow("GitHub's pull request example")
        << u"PullRequest"_qs << pull << 200 << example(u"openapi/GET-repos-pulls-number.200.pull-request.json"_qs)
        << std::optional(u"open"_qs) << QString();
    QTest::newRow("discussion without state_reason")
        << u"Discussion"_qs << discussion << 200 << json(payloads.discussion({})) << std::optional(u"open"_qs)
        << QString();
    QTest::newRow("resolved discussion") << u"Discussion"_qs << discussion << 200
                                         << json(payloads.discussion({.stateReason = u"resolved"_qs}))
                                         << std::optional(u"resolved"_qs) << QString();
    QTest::newRow("release: asked, not read")
        << u"Release"_qs << kRepo + u"/releases/1"_qs << 200 << htmlPage << none << QString();
    QTest::newRow("type compared exactly")
        << u"pullrequest"_qs << pull << 200 << json(payloads.pullRequest({})) << none << QString();
    QTest::newRow("issue gone (404)") << u"Issue"_qs << issue << 404 << notFound << none
                                      << u"keyNotFound(key: \"state\""_qs;
    QTest::newRow("rate limited (403)") << u"PullRequest"_qs << pull << 403
                                        << example(u"docs/error-403.rate-limit-exceeded.body.json"_qs) << none
                                        << u"keyNotFound(key: \"title\""_qs;
    QTest::newRow("HTML page") << u"Discussion"_qs << discussion << 500 << htmlPage << none << u"dataCorrupted("_qs;
}

void TestStatusFetchingService::fetchState()
{
    QFETCH(QString, type);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(std::optional<QString>, state);
    QFETCH(QString, error);
    m_env->server().injectFault(FaultTarget::path(path), Fault::reply(status, body));

    const auto result
        = awaitResult(StatusFetchingService(m_env->environment()).fetchState(notificationAbout(type, api(path))));
    if (error.isEmpty()) {
        QCOMPARE(std::get<std::optional<QString>>(result), state);
    } else {
        const RequestError& failure = std::get<RequestError>(result);
        QVERIFY2(failure.decodingError() && failure.description().startsWith(error), qPrintable(failure.description()));
        QCOMPARE(failure.httpStatus(), std::optional(status));
    }
    QCOMPARE(m_env->server().requests().size(), 1);
    QCOMPARE(m_env->server().requests().first().path, path);
}

void TestStatusFetchingService::fetchStateSendsNothingItMayNot_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<std::optional<QString>>("url");
    QTest::addColumn<QString>("error");

    const std::optional<QString> pull(kRepo + u"/pulls/1"_qs);
    QTest::newRow("no token") << false << pull << u"noToken"_qs;
    QTest::newRow("no subject URL") << true << std::optional<QString>() << u"invalidURL"_qs;
    QTest::newRow("URL the parser refuses") << true << std::optional(u"http://[::1"_qs) << u"invalidURL"_qs;
    QTest::newRow("another host gets no token")
        << true << std::optional(u"https://api.github.com/repos/o/r/pulls/1"_qs) << u"invalidURL"_qs;
}

void TestStatusFetchingService::fetchStateSendsNothingItMayNot()
{
    QFETCH(bool, signedIn);
    QFETCH(std::optional<QString>, url);
    QFETCH(QString, error);
    if (!signedIn)
        m_env->signOut();
    if (url && url->startsWith(u'/'))
        url = api(*url);

    const auto result = awaitResult(
        StatusFetchingService(m_env->environment()).fetchState(notificationAbout(u"PullRequest"_qs, url)));
    QCOMPARE(std::get<RequestError>(result).description(), error);
    QTest::qWait(50);
    QVERIFY(m_env->server().requests().isEmpty());
}

void TestStatusFetchingService::fetchCIStatus_data()
{
    QTest::addColumn<int>("statusesStatus");
    QTest::addColumn<QByteArray>("statuses");
    QTest::addColumn<int>("checkRunsStatus");
    QTest::addColumn<QByteArray>("checkRuns");
    QTest::addColumn<QString>("ci");

    const GitHubPayloads payloads;
    const auto statuses = [&payloads](const QStringList& states) {
        QJsonArray array;
        for (const QString& state : states)
            array.append(payloads.status({.state = state}));
        return json(array);
    };
    const auto runs = [&payloads](const QList<QPair<QString, QString>>& statusAndConclusion) {
        QList<QJsonObject> list;
        for (const auto& [status, conclusion] : statusAndConclusion)
            list.append(payloads.checkRun({.status = status, .conclusion = conclusion}));
        return json(payloads.checkRuns(list));
    };
    const QByteArray noRuns = runs({});
    QTest::newRow("success status, no runs") << 200 << statuses({u"success"_qs}) << 200 << noRuns << u"passing"_qs;
    QTest::newRow("success and pending statuses")
        << 200 << statuses({u"success"_qs, u"pending"_qs}) << 200 << noRuns << u"pending"_qs;
    QTest::newRow("success status, failed run")
        << 200 << statuses({u"success"_qs}) << 200 << runs({{u"completed"_qs, u"failure"_qs}}) << u"failed"_qs;
    QTest::newRow("running check, no statuses")
        << 200 << statuses({}) << 200 << runs({{u"in_progress"_qs, QString()}}) << u"pending"_qs;
    QTest::newRow("statuses 404 count as none")
        << 404 << notFound << 200 << runs({{u"completed"_qs, u"success"_qs}}) << u"passing"_qs;
    QTest::newRow("check runs as an HTML page count as none")
        << 200 << statuses({u"failure"_qs}) << 502 << htmlPage << u"failed"_qs;
    QTest::newRow("both refused") << 403 << example(u"docs/error-403.rate-limit-exceeded.body.json"_qs) << 404
                                  << notFound << u"none"_qs;
    QTest::newRow("GitHub's recorded statuses and documented check run")
        << 200 << example(u"octokit-fixtures/GET-repos-commits-sha-statuses.200.body.json"_qs) << 200
        << example(u"openapi/GET-repos-commits-ref-check-runs.200.check-run-paginated.json"_qs) << u"failed"_qs;
    QTest::newRow("GitHub's documented status and check run")
        << 200 << example(u"openapi/GET-repos-commits-ref-statuses.200.status-items.json"_qs) << 200
        << example(u"openapi/GET-repos-commits-ref-check-runs.200.check-run-paginated.json"_qs) << u"unknown"_qs;
}

void TestStatusFetchingService::fetchCIStatus()
{
    QFETCH(int, statusesStatus);
    QFETCH(QByteArray, statuses);
    QFETCH(int, checkRunsStatus);
    QFETCH(QByteArray, checkRuns);
    QFETCH(QString, ci);
    servePullRequest(m_env->server().payloads().pullRequest({.headSha = kSha}));
    const QString statusesPath = kRepo + u"/statuses/"_qs + kSha;
    const QString checkRunsPath = kRepo + u"/commits/"_qs + kSha + u"/check-runs"_qs;
    m_env->server().injectFault(FaultTarget::path(statusesPath), Fault::reply(statusesStatus, statuses));
    m_env->server().injectFault(FaultTarget::path(checkRunsPath), Fault::reply(checkRunsStatus, checkRuns));

    const auto result
        = awaitResult(StatusFetchingService(m_env->environment())
                          .fetchCIStatus(notificationAbout(u"PullRequest"_qs, api(kRepo + u"/pulls/1347"_qs))));
    QCOMPARE(std::get<QString>(result), ci);
    QStringList paths;
    for (const RecordedRequest& request : m_env->server().requests())
        paths.append(request.path);
    QCOMPARE(paths.size(), 3);
    QCOMPARE(paths.first(), kRepo + u"/pulls/1347"_qs);
    QVERIFY(paths.contains(statusesPath) && paths.contains(checkRunsPath));
}

void TestStatusFetchingService::ciIsNoneWithoutAsking_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("type");
    QTest::addColumn<std::optional<QString>>("url");

    const std::optional<QString> pull(kRepo + u"/pulls/1347"_qs);
    QTest::newRow("an issue") << true << u"Issue"_qs << std::optional<QString>(kRepo + u"/issues/1347"_qs);
    QTest::newRow("type compared exactly") << true << u"Pullrequest"_qs << pull;
    QTest::newRow("no token") << false << u"PullRequest"_qs << pull;
    QTest::newRow("no subject URL") << true << u"PullRequest"_qs << std::optional<QString>();
    QTest::newRow("URL the parser refuses") << true << u"PullRequest"_qs << std::optional(u"http://[::1"_qs);
    QTest::newRow("another host") << true << u"PullRequest"_qs
                                  << std::optional(u"https://api.github.com/repos/o/r/pulls/1"_qs);
}

void TestStatusFetchingService::ciIsNoneWithoutAsking()
{
    QFETCH(bool, signedIn);
    QFETCH(QString, type);
    QFETCH(std::optional<QString>, url);
    if (!signedIn)
        m_env->signOut();
    if (url && url->startsWith(u'/'))
        url = api(*url);

    const auto result
        = awaitResult(StatusFetchingService(m_env->environment()).fetchCIStatus(notificationAbout(type, url)));
    QCOMPARE(std::get<QString>(result), u"none"_qs);
    QTest::qWait(50);
    QVERIFY(m_env->server().requests().isEmpty());
}

void TestStatusFetchingService::ciIsNoneWithoutStatusesUrl()
{
    QJsonObject pullRequest = m_env->server().payloads().pullRequest({});
    pullRequest.insert(u"statuses_url"_qs, QJsonValue::Null);
    servePullRequest(pullRequest);

    const auto result
        = awaitResult(StatusFetchingService(m_env->environment())
                          .fetchCIStatus(notificationAbout(u"PullRequest"_qs, api(kRepo + u"/pulls/1347"_qs))));
    QCOMPARE(std::get<QString>(result), u"none"_qs);
    QTest::qWait(50);
    QCOMPARE(m_env->server().requests().size(), 1);
}

void TestStatusFetchingService::ciFailsWhenThePullRequestCannotBeRead_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("error");

    QTest::newRow("404") << Fault::reply(404, notFound) << u"keyNotFound(key: \"title\""_qs;
    QTest::newRow("HTML page") << Fault::html(503) << u"dataCorrupted("_qs;
    QTest::newRow("connection dropped") << Fault::dropConnection() << u"TransportError("_qs;
}

void TestStatusFetchingService::ciFailsWhenThePullRequestCannotBeRead()
{
    QFETCH(Fault, fault);
    QFETCH(QString, error);
    m_env->server().injectFault(FaultTarget::path(kRepo + u"/pulls/1347"_qs), fault, FakeGitHub::always);

    const auto result
        = awaitResult(StatusFetchingService(m_env->environment())
                          .fetchCIStatus(notificationAbout(u"PullRequest"_qs, api(kRepo + u"/pulls/1347"_qs))));
    const QString description = std::get<RequestError>(result).description();
    QVERIFY2(description.startsWith(error), qPrintable(description));
    QVERIFY(m_env->server().requestsUnder(kRepo + u"/statuses"_qs).isEmpty());
}

// The check runs are asked for while the statuses are still unanswered, and the CI
// word waits for both: the statuses time out after 60 seconds and count as none.
void TestStatusFetchingService::ciListsAreFetchedAtOnce()
{
    const GitHubPayloads payloads = m_env->server().payloads();
    servePullRequest(payloads.pullRequest({.headSha = kSha}));
    m_env->server().injectFault(FaultTarget::path(kRepo + u"/statuses/"_qs + kSha), Fault::neverAnswer());
    m_env->server().setResource(kRepo + u"/commits/"_qs + kSha + u"/check-runs"_qs,
        payloads.checkRuns({payloads.checkRun({.status = u"completed"_qs, .conclusion = u"success"_qs})}));

    StatusFetchingService service(m_env->environment());
    std::optional<QString> ci;
    Subscription subscription
        = service.fetchCIStatus(notificationAbout(u"PullRequest"_qs, api(kRepo + u"/pulls/1347"_qs)))
              .subscribe([&](QString word) { ci = word; }, [](RequestError) {});
    QTRY_COMPARE(m_env->server().requestsUnder(kRepo + u"/commits/"_qs).size(), 1);
    QCOMPARE(
        m_env->server().requestsUnder(kRepo + u"/statuses/"_qs).first().outcome, RecordedRequest::Outcome::Pending);
    QTest::qWait(50);
    QVERIFY(!ci);

    m_env->scheduler().advance(std::chrono::seconds(60));
    QTRY_COMPARE(ci, std::optional(u"passing"_qs));
}

void TestStatusFetchingService::fetchReviewStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reviews");
    QTest::addColumn<QString>("review");

    const GitHubPayloads payloads;
    const auto reviews = [&payloads](const QStringList& entries) {
        QJsonArray array;
        for (const QString& entry : entries)
            array.append(payloads.review({.user = entry.section(u':', 0, 0), .state = entry.section(u':', 1)}));
        return json(array);
    };
    QTest::newRow("GitHub's example")
        << 200 << example(u"openapi/GET-repos-pulls-number-reviews.200.pull-request-review-items.json"_qs)
        << u"approved"_qs;
    QTest::newRow("approved, then changes requested")
        << 200 << reviews({u"a:APPROVED"_qs, u"a:CHANGES_REQUESTED"_qs}) << u"changes_requested"_qs;
    QTest::newRow("one approves, one comments")
        << 200 << reviews({u"a:APPROVED"_qs, u"b:COMMENTED"_qs}) << u"partially_approved"_qs;
    QTest::newRow("pending review, submitted_at null") << 200 << reviews({u"a:PENDING"_qs}) << u"not_reviewed"_qs;
    QTest::newRow("no reviews") << 200 << QByteArray("[]") << u"not_reviewed"_qs;
}

void TestStatusFetchingService::fetchReviewStatus()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reviews);
    QFETCH(QString, review);
    m_env->server().injectFault(FaultTarget::path(kRepo + u"/pulls/1347/reviews"_qs), Fault::reply(status, reviews));

    const auto result
        = awaitResult(StatusFetchingService(m_env->environment())
                          .fetchReviewStatus(notificationAbout(u"PullRequest"_qs, api(kRepo + u"/pulls/1347"_qs))));
    QCOMPARE(std::get<QString>(result), review);
    QCOMPARE(m_env->server().requests().size(), 1);
}

void TestStatusFetchingService::notReviewedWithoutAsking_data()
{
    QTest::addColumn<std::optional<QString>>("url");

    QTest::newRow("another host") << std::optional(u"https://api.github.com/repos/o/r/pulls/1"_qs);
    QTest::newRow("no number after pulls") << std::optional<QString>(kRepo + u"/pulls"_qs);
    QTest::newRow("number not numeric") << std::optional<QString>(kRepo + u"/pulls/abc"_qs);
    QTest::newRow("an issue URL") << std::optional<QString>(kRepo + u"/issues/1347"_qs);
    QTest::newRow("no subject URL") << std::optional<QString>();
}

void TestStatusFetchingService::notReviewedWithoutAsking()
{
    QFETCH(std::optional<QString>, url);
    if (url && url->startsWith(u'/'))
        url = api(*url);
    StatusFetchingService service(m_env->environment());

    // A value, not an error, whether signed in or not.
    QCOMPARE(std::get<QString>(awaitResult(service.fetchReviewStatus(notificationAbout(u"PullRequest"_qs, url)))),
        u"not_reviewed"_qs);
    m_env->signOut();
    QCOMPARE(std::get<QString>(awaitResult(service.fetchReviewStatus(notificationAbout(u"PullRequest"_qs, url)))),
        u"not_reviewed"_qs);
    QTest::qWait(50);
    QVERIFY(m_env->server().requests().isEmpty());
}

void TestStatusFetchingService::reviewNeedsATokenOnceTheUrlIsRewritten()
{
    m_env->signOut();
    const auto result
        = awaitResult(StatusFetchingService(m_env->environment())
                          .fetchReviewStatus(notificationAbout(u"PullRequest"_qs, api(kRepo + u"/pulls/1347"_qs))));
    QVERIFY(std::get<RequestError>(result).isNoToken());
    QTest::qWait(50);
    QVERIFY(m_env->server().requests().isEmpty());
}

void TestStatusFetchingService::everythingWorksBelowABaseWithAPath()
{
    useEnvironment(u"/api/v3"_qs);
    const GitHubPayloads payloads = m_env->server().payloads();
    servePullRequest(payloads.pullRequest({.merged = true, .headSha = kSha}));
    m_env->server().setResource(kRepo + u"/statuses/"_qs + kSha, QJsonArray {payloads.status({})});
    m_env->server().setResource(kRepo + u"/commits/"_qs + kSha + u"/check-runs"_qs,
        payloads.checkRuns({payloads.checkRun({.status = u"completed"_qs, .conclusion = u"success"_qs})}));
    m_env->server().setResource(kRepo + u"/pulls/1347/reviews"_qs, QJsonArray {payloads.review({})});
    const Notification pull = notificationAbout(u"PullRequest"_qs, api(kRepo + u"/pulls/1347"_qs));
    StatusFetchingService service(m_env->environment());

    QCOMPARE(std::get<std::optional<QString>>(awaitResult(service.fetchState(pull))), std::optional(u"merged"_qs));
    QCOMPARE(std::get<QString>(awaitResult(service.fetchCIStatus(pull))), u"passing"_qs);
    QCOMPARE(std::get<QString>(awaitResult(service.fetchReviewStatus(pull))), u"approved"_qs);
    for (const RecordedRequest& request : m_env->server().requests())
        QVERIFY2(request.request.path.startsWith(u"/api/v3/repos/"_qs) && request.status == 200,
            qPrintable(request.request.path));
    // The pull request, its statuses, its check runs and its reviews; the CI request
    // reads the pull request again from the cache.
    QCOMPARE(m_env->server().requests().size(), 4);
}

QTEST_GUILESS_MAIN(TestStatusFetchingService)
#include "tst_statusfetchingservice.moc"
