#include "GitHubTestEnvironment.h"
#include "TestData.h"
#include "github/GitHubAPIService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

const QString kToken = u"ghp_AssignmentsToken0000000000000000000"_s;
const QDateTime kSince(QDate(2025, 3, 1), QTime(9, 30), QTimeZone::utc());

using ListResult = std::variant<QList<IssuePtr>, RequestError>;

QList<qint64> idsOf(const ListResult& result)
{
    QList<qint64> ids;
    for (const IssuePtr& issue : std::get<QList<IssuePtr>>(result))
        ids.append(issue->id());
    return ids;
}

} // namespace

class TestAssignmentRequests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void asksForTheAssignedItemsSince_data();
    void asksForTheAssignedItemsSince();
    void followsGitHubsRecordedPages();
    void stopsAfterAHundredPages();
    void nextLinkOutsideTheApiIsRefused();
    void errorRepliesFailAsDecodingErrors_data();
    void errorRepliesFailAsDecodingErrors();
    void sendsNothingItMayNot();
    void fetchesGitHubsIssueAndPullRequest();

private:
    void useEnvironment(const QString& apiPrefix);
    ListResult fetchAssigned(const QDateTime& since = kSince, int page = 1)
    {
        return awaitResult(GitHubAPIService(m_env->environment()).fetchAssignedIssues(since, page));
    }
    void addIssues(int count, int pageSize);

    std::unique_ptr<GitHubTestEnvironment> m_env;
};

void TestAssignmentRequests::init()
{
    useEnvironment({});
}

void TestAssignmentRequests::cleanup()
{
    // These requests print nothing; the token store has its own lines.
    QCOMPARE(m_env->linesBesideTheToken(), QStringList());
    m_env.reset();
}

void TestAssignmentRequests::useEnvironment(const QString& apiPrefix)
{
    m_env.reset();
    m_env = std::make_unique<GitHubTestEnvironment>(apiPrefix);
    m_env->signIn(kToken);
}

// Items with ids 1 (most recently created) to `count`, served `pageSize` a page.
void TestAssignmentRequests::addIssues(int count, int pageSize)
{
    const GitHubPayloads payloads = m_env->server().payloads();
    for (int i = 1; i <= count; ++i) {
        const QString time = kSince.addSecs(100000 - i).toString(Qt::ISODate);
        m_env->server().addAssignedIssue(payloads.issue({.id = i, .number = i, .updatedAt = time, .createdAt = time}));
    }
    m_env->server().setPageSize(pageSize);
}

void TestAssignmentRequests::asksForTheAssignedItemsSince_data()
{
    QTest::addColumn<QString>("apiPrefix");
    QTest::addColumn<QDateTime>("since");
    QTest::addColumn<int>("page");
    QTest::addColumn<QByteArray>("target");

    QTest::newRow("UTC, page 1") << QString() << kSince << 1
                                 << QByteArray("/issues?filter=assigned&since=2025-03-01T09:30:00Z&page=1");
    QTest::newRow("offset and milliseconds dropped")
        << QString() << QDateTime(QDate(2025, 3, 1), QTime(1, 2, 3, 456), QTimeZone(-8 * 3600)) << 3
        << QByteArray("/issues?filter=assigned&since=2025-03-01T09:02:03Z&page=3");
    QTest::newRow("base with a path") << u"/api/v3"_s << kSince << 1
                                      << QByteArray("/api/v3/issues?filter=assigned&since=2025-03-01T09:30:00Z&page=1");
}

void TestAssignmentRequests::asksForTheAssignedItemsSince()
{
    QFETCH(QString, apiPrefix);
    QFETCH(QDateTime, since);
    QFETCH(int, page);
    QFETCH(QByteArray, target);
    useEnvironment(apiPrefix);
    m_env->server().injectFault(FaultTarget::path(u"/issues"_s),
        Fault::reply(200, TestData::example(u"openapi/GET-issues.200.issue-with-repo-items.json"_s)));

    const ListResult result = fetchAssigned(since, page);
    QCOMPARE(idsOf(result), QList<qint64> {1});
    QVERIFY(std::get<QList<IssuePtr>>(result).first()->pullRequest());
    const QList<RecordedRequest> requests = m_env->server().requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].request.target, target);
    QCOMPARE(requests[0].request.header("Authorization"), "token " + kToken.toUtf8());
    QCOMPARE(requests[0].request.header("Accept"), QByteArray("application/vnd.github+json"));
}

// GitHub's own five pages of three, whose links switch to /repositories/{id}/issues.
void TestAssignmentRequests::followsGitHubsRecordedPages()
{
    const QByteArray apiBase = m_env->server().apiBaseUrl().toString().toUtf8();
    QList<qint64> expected;
    for (int page = 1; page <= 5; ++page) {
        const QString name = u"octokit-fixtures/GET-repos-issues.page%1-of-5.200."_s.arg(page);
        const QByteArray body = TestData::example(name + u"body.json"_s);
        for (const QJsonValue issue : QJsonDocument::fromJson(body).array())
            expected.append(issue.toObject().value(u"id"_s).toInteger());
        HttpHeaders headers;
        for (const QJsonValue header :
            QJsonDocument::fromJson(TestData::example(name + u"meta.json"_s))[u"headers"_s].toArray()) {
            if (header[0].toString() == u"Link"_s)
                headers.set("Link", header[1].toString().toUtf8().replace("https://api.github.com", apiBase));
        }
        m_env->server().injectFault(FaultTarget::path(page == 1 ? u"/issues"_s : u"/repositories/515435940/issues"_s),
            Fault::reply(200, body, headers));
    }

    const ListResult result = fetchAssigned();
    QCOMPARE(expected.size(), 13);
    QCOMPARE(idsOf(result), expected);
    QCOMPARE(m_env->server().requests().size(), 5);
    QCOMPARE(m_env->server().requests().last().request.target,
        QByteArray("/repositories/515435940/issues?per_page=3&page=5"));
}

void TestAssignmentRequests::stopsAfterAHundredPages()
{
    addIssues(101, 1);

    const ListResult result = fetchAssigned();
    QCOMPARE(idsOf(result).size(), GitHubAPIService::maxAssignedIssuePages);
    QCOMPARE(idsOf(result).last(), 100);
    QCOMPARE(m_env->server().requests().size(), 100);
}

void TestAssignmentRequests::nextLinkOutsideTheApiIsRefused()
{
    FakeGitHub other;
    QVERIFY(other.listen());
    other.addToken(kToken);
    const QByteArray next = other.apiBaseUrl().toString().toUtf8() + "/issues?page=2";
    m_env->server().injectFault(FaultTarget::path(u"/issues"_s),
        Fault::reply(200, TestData::compact(QJsonArray {m_env->server().payloads().issue({})}),
            {{"Link", "<" + next + ">; rel=\"next\""}}));

    const ListResult result = fetchAssigned();
    QCOMPARE(std::get<RequestError>(result).description(), u"invalidURL"_s);
    QTest::qWait(50);
    QCOMPARE(m_env->server().requests().size(), 1);
    QVERIFY(other.requests().isEmpty());
}

void TestAssignmentRequests::errorRepliesFailAsDecodingErrors_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<DecodingError::Kind>("listKind");
    QTest::addColumn<DecodingError::Kind>("issueKind");
    QTest::addColumn<bool>("unauthorized");

    using K = DecodingError::Kind;
    QTest::newRow("401 bad credentials") << 401 << TestData::example(u"docs/error-401.bad-credentials.body.json"_s)
                                         << K::typeMismatch << K::keyNotFound << true;
    QTest::newRow("403 rate limit") << 403 << TestData::example(u"docs/error-403.rate-limit-exceeded.body.json"_s)
                                    << K::typeMismatch << K::keyNotFound << false;
    QTest::newRow("HTML page from a proxy") << 502 << QByteArray("<!DOCTYPE html><html><body>Bad gateway</body></html>")
                                            << K::dataCorrupted << K::dataCorrupted << false;
    QTest::newRow("200 of another shape")
        << 200 << QByteArray(R"({"items": []})") << K::typeMismatch << K::keyNotFound << false;
}

void TestAssignmentRequests::errorRepliesFailAsDecodingErrors()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(DecodingError::Kind, listKind);
    QFETCH(DecodingError::Kind, issueKind);
    QFETCH(bool, unauthorized);
    const QString issuePath = u"/repos/o/r/issues/1"_s;
    m_env->server().injectFault(FaultTarget::path(u"/issues"_s), Fault::reply(status, body));
    m_env->server().injectFault(FaultTarget::path(issuePath), Fault::reply(status, body));

    const RequestError listError = std::get<RequestError>(fetchAssigned());
    const RequestError issueError = std::get<RequestError>(
        awaitResult(GitHubAPIService(m_env->environment())
                        .fetchIssue(m_env->server().apiBaseUrl().toString() + issuePath, RequestKind::Status)));
    QCOMPARE(listError.decodingError()->kind(), listKind);
    QCOMPARE(issueError.decodingError()->kind(), issueKind);
    for (const RequestError& error : {listError, issueError}) {
        QCOMPARE(error.typeName(), u"DecodingError"_s);
        QCOMPARE(error.httpStatus(), std::optional(status));
        QCOMPARE(error.isUnauthorized(), unauthorized);
        QVERIFY(!error.isNoToken());
    }
}

// Without a token, or for an address outside the REST API, nothing is sent.
void TestAssignmentRequests::sendsNothingItMayNot()
{
    useEnvironment(u"/api/v3"_s);
    GitHubAPIService service(m_env->environment());
    const QString web = m_env->server().webBaseUrl().toString();
    const QStringList refused {web + u"/octocat/Hello-World/issues/1"_s, web + u"/repos/o/r/issues/1"_s,
        u"https://api.github.com/repos/o/r/issues/1"_s, u"not a url"_s, QString()};
    for (const QString& url : refused)
        QCOMPARE(std::get<RequestError>(awaitResult(service.fetchIssue(url, RequestKind::Status))).description(),
            u"invalidURL"_s);

    m_env->signOut();
    GitHubAPIService signedOut(m_env->environment());
    const QString url = m_env->server().apiBaseUrl().toString() + u"/repos/o/r/issues/1"_s;
    QVERIFY(std::get<RequestError>(fetchAssigned()).isNoToken());
    QVERIFY(std::get<RequestError>(awaitResult(signedOut.fetchIssue(url, RequestKind::Status))).isNoToken());
    QVERIFY(std::get<RequestError>(awaitResult(signedOut.fetchPullRequestDetails(url))).isNoToken());
    QCOMPARE(std::get<RequestError>(fetchAssigned()).httpStatus(), std::nullopt);
    QTest::qWait(50);
    QVERIFY(m_env->server().requests().isEmpty());
}

// GitHub's single issue and pull request examples, as the per-item refresh reads them.
void TestAssignmentRequests::fetchesGitHubsIssueAndPullRequest()
{
    const QString repo = m_env->server().apiBaseUrl().toString() + u"/repos/octocat/Hello-World"_s;
    const auto serve = [&](const QString& path, const QString& example) {
        m_env->server().setResource(repo + path, QJsonDocument::fromJson(TestData::example(example)).object());
    };
    serve(u"/issues/1347"_s, u"openapi/GET-repos-issues-number.200.issue.json"_s);
    serve(u"/pulls/1347"_s, u"openapi/GET-repos-pulls-number.200.pull-request.json"_s);
    GitHubAPIService service(m_env->environment());

    const IssuePtr issue
        = std::get<IssuePtr>(awaitResult(service.fetchIssue(repo + u"/issues/1347"_s, RequestKind::Status)));
    QCOMPARE(issue->id(), 1);
    QCOMPARE(issue->title(), u"Found a bug"_s);
    QCOMPARE(issue->repository(), std::nullopt);
    const auto details
        = std::get<PullRequestDetails>(awaitResult(service.fetchPullRequestDetails(repo + u"/pulls/1347"_s)));
    QCOMPARE(details.state, u"open"_s);
    QVERIFY(!details.merged);
    QCOMPARE(details.mergedAt, u"2011-01-26T19:01:12Z"_s);
    QCOMPARE(details.mergedBy->login, u"octocat"_s);
}

QTEST_GUILESS_MAIN(TestAssignmentRequests)
#include "tst_assignmentrequests.moc"
