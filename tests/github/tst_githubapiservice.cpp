#include "GitHubTestEnvironment.h"
#include "TestData.h"
#include "github/GitHubAPIService.h"
#include "storage/SecureStorage.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

const QString kToken = u"ghp_16C7e42F292c6912E7710c838347Ae178B4a"_s;
const QDateTime kSince(QDate(2025, 3, 1), QTime(9, 30), QTimeZone::utc());

using Result = std::variant<QList<NotificationPtr>, RequestError>;

QStringList idsOf(const Result& result)
{
    QStringList ids;
    for (const NotificationPtr& notification : std::get<QList<NotificationPtr>>(result))
        ids.append(notification->id());
    return ids;
}

// The console lines from the first one starting with `prefix` to the end.
QStringList linesFrom(const QStringList& lines, const QString& prefix)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(prefix))
            return lines.mid(i);
    }
    return {};
}

} // namespace

class TestGitHubAPIService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void printsEachStepWithTheTokenRedacted();
    void noTokenSendsNothing_data();
    void noTokenSendsNothing();
    void statusCheck_data();
    void statusCheck();
    void badBodiesFailWhole_data();
    void badBodiesFailWhole();
    void rawResponseLine_data();
    void rawResponseLine();
    void droppedConnectionIsATransportError();
    void timesOutAfterSixtySecondsOfVirtualTime();
    void followsLinkNextAcrossPages();
    void stopsAfterAHundredPages();
    void linksAndRedirectsStayWithinTheApi_data();
    void linksAndRedirectsStayWithinTheApi();
    void revalidatedReplyArrivesAsTheCached200();
    void anotherTokenIsNeverServedTheCachedReply();
    void refusedTokenIsReadAgainFromTheStore();
    void markThreadAsRead_data();
    void markThreadAsRead();
    void markThreadAsReadSendsNothingItMayNot_data();
    void markThreadAsReadSendsNothingItMayNot();
    void everyReplySaysWhichServerAnswered_data();
    void everyReplySaysWhichServerAnswered();

private:
    void useEnvironment(const QString& apiPrefix);
    void addThreads(int count, int pageSize);
    Result fetch() { return awaitResult(GitHubAPIService(m_env->environment()).fetchNotifications(kSince, 1)); }

    std::unique_ptr<GitHubTestEnvironment> m_env;
};

void TestGitHubAPIService::init()
{
    useEnvironment({});
}

void TestGitHubAPIService::cleanup()
{
    // The token is never printed, only its length.
    for (const QString& line : m_env->console().lines())
        QVERIFY2(!line.contains(kToken), qPrintable(line));
    m_env.reset();
}

void TestGitHubAPIService::useEnvironment(const QString& apiPrefix)
{
    m_env.reset();
    m_env = std::make_unique<GitHubTestEnvironment>(apiPrefix);
    m_env->signIn(kToken);
}

// Threads "1" (newest) to "count", changed after kSince, served `pageSize` a page.
void TestGitHubAPIService::addThreads(int count, int pageSize)
{
    const GitHubPayloads payloads = m_env->server().payloads();
    for (int i = 1; i <= count; ++i) {
        const QString updated = kSince.addSecs(100000 - i).toString(Qt::ISODate);
        m_env->server().addNotification(payloads.thread({.id = QString::number(i), .updatedAt = updated}));
    }
    m_env->server().setPageSize(pageSize);
}

void TestGitHubAPIService::printsEachStepWithTheTokenRedacted()
{
    addThreads(2, 50);
    const QString url
        = m_env->server().apiBaseUrl().toString() + u"/notifications?all=false&since=2025-03-01T09:30:00Z&page=1"_s;

    const Result result = fetch();
    QCOMPARE(idsOf(result), (QStringList {u"1"_s, u"2"_s}));

    const QList<RecordedRequest> requests = m_env->server().requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].request.target, QByteArray("/notifications?all=false&since=2025-03-01T09:30:00Z&page=1"));
    QCOMPARE(requests[0].request.header("Authorization"), "token " + kToken.toUtf8());
    QCOMPARE(requests[0].request.header("Accept"), QByteArray("application/vnd.github+json"));
    QVERIFY(!requests[0].request.hasHeader("If-None-Match"));

    QStringList lines = m_env->console().lines();
    lines.removeIf([](const QString& line) { return line.startsWith(u"Retrieved token from Keychain"_s); });
    QCOMPARE(lines.size(), 13);
    QCOMPARE(lines.mid(0, 7),
        (QStringList {u"🔧 GitHubAPIService.fetchNotifications called"_s, u"✅ GitHub token available (length: 40)"_s,
            u"🔧 Request URL: "_s + url,
            u"🔧 Request headers: [\"Accept\": \"application/vnd.github+json\", \"Authorization\": \"token ***\"]"_s,
            u"🔧 Starting network request..."_s, u"🔧 Received response:"_s, u"   Status Code: 200"_s}));
    QVERIFY2(lines[7].startsWith(u"   Headers: ["_s) && lines[7].contains(u"\"ETag\": \"\\\""_s), qPrintable(lines[7]));
    QVERIFY(lines[8].startsWith(u"   Data size: "_s) && lines[8].endsWith(u" bytes"_s));
    QVERIFY(lines[9].startsWith(u"🔧 Raw response: [{\"id\":\"1\""_s) && lines[9].endsWith(u"..."_s));
    QCOMPARE(lines.mid(10),
        (QStringList {u"✅ Network request completed successfully"_s, u"🔧 HTTP Status Code: 200"_s,
            u"✅ Successfully decoded 2 notifications"_s}));
}

void TestGitHubAPIService::noTokenSendsNothing_data()
{
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::newRow("no token stored") << std::optional<QString>();
    QTest::newRow("empty token stored") << std::optional<QString>(QString());
}

void TestGitHubAPIService::noTokenSendsNothing()
{
    QFETCH(std::optional<QString>, stored);
    m_env->signOut();
    if (stored)
        SecureStorage(m_env->environment()).saveToken(*stored);
    m_env->console().clear();

    const Result result = fetch();
    QVERIFY(std::get<RequestError>(result).isNoToken());
    QCOMPARE(m_env->console().linesStartingWith(u"❌"_s), QStringList {u"❌ No GitHub token available"_s});
    QVERIFY(m_env->console().linesStartingWith(u"🔧 Request"_s).isEmpty());
    QVERIFY(m_env->server().requests().isEmpty());
}

void TestGitHubAPIService::statusCheck_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("resetHeader");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("lines");

    const auto failed = [](const QString& error) {
        return QStringList {u"❌ Decoding failed: "_s + error, u"❌ Final error: "_s + error};
    };
    const QString limited = u"rateLimited(resetTime: \"1377013266\")"_s;
    QTest::newRow("403 with X-RateLimit-Reset")
        << 403 << QByteArray("X-RateLimit-Reset") << limited
        << QStringList {u"🔧 HTTP Status Code: 403"_s, u"⚠️ Rate limited. Reset time: 1377013266"_s}
            + failed(limited);
    // HTTP/2 sends header names in lower case; they are the same header.
    QTest::newRow("403 with x-ratelimit-reset")
        << 403 << QByteArray("x-ratelimit-reset") << limited
        << QStringList {u"🔧 HTTP Status Code: 403"_s, u"⚠️ Rate limited. Reset time: 1377013266"_s}
            + failed(limited);
    for (const int status : {403, 304, 404}) {
        const QString error = u"httpError(statusCode: %1, message: \"HTTP %1\")"_s.arg(status);
        QTest::addRow("%d", status) << status << QByteArray() << error
                                    << QStringList {u"🔧 HTTP Status Code: %1"_s.arg(status),
                                           u"❌ HTTP Error: HTTP %1"_s.arg(status)}
                + failed(error);
    }
}

void TestGitHubAPIService::statusCheck()
{
    QFETCH(int, status);
    QFETCH(QByteArray, resetHeader);
    QFETCH(QString, error);
    QFETCH(QStringList, lines);

    HttpHeaders headers;
    if (!resetHeader.isEmpty())
        headers.set(resetHeader, "1377013266");
    m_env->server().injectFault(FaultTarget::path(u"/notifications"_s),
        Fault::reply(status, R"({"message":"API rate limit exceeded"})", headers));

    const Result result = fetch();
    QCOMPARE(std::get<RequestError>(result).apiError()->description(), error);
    QCOMPARE(linesFrom(m_env->console().lines(), u"🔧 HTTP Status Code: "_s), lines);
}

void TestGitHubAPIService::badBodiesFailWhole_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<DecodingError::Kind>("kind");
    QTest::addColumn<QString>("firstDiagnostic");
    QTest::addColumn<QString>("codingPath");

    const GitHubPayloads payloads;
    const QJsonObject good = payloads.thread({});
    QJsonObject withoutUpdatedAt = good;
    withoutUpdatedAt.remove(u"updated_at"_s);
    QJsonObject nullId = good;
    nullId.insert(u"id"_s, QJsonValue::Null);
    QJsonObject numberTitle = good;
    QJsonObject subject = good.value(u"subject"_s).toObject();
    subject.insert(u"title"_s, 12);
    numberTitle.insert(u"subject"_s, subject);
    QJsonArray twentyMegabytes;
    for (qsizetype size = 0; size < 20'000'000; size += TestData::compact(QJsonArray {good}).size())
        twentyMegabytes.append(good);
    twentyMegabytes.append(withoutUpdatedAt);

    using K = DecodingError::Kind;
    const QString notJson = u"❌ Data corrupted: The given data was not valid JSON: "_s;
    QTest::newRow("empty body") << QByteArray() << K::dataCorrupted << notJson << u"[]"_s;
    QTest::newRow("HTML page") << QByteArray("<!DOCTYPE html>\n<html><body>Unicorn!</body></html>\n")
                               << K::dataCorrupted << notJson << u"[]"_s;
    QTest::newRow("truncated") << TestData::compact(QJsonArray {good, good}).chopped(300) << K::dataCorrupted << notJson
                               << u"[]"_s;
    QTest::newRow("not UTF-8") << QByteArray("[{\"id\": \"caf\xe9\"}]") << K::dataCorrupted << notJson << u"[]"_s;
    QTest::newRow("deeply nested arrays")
        << QByteArray(QByteArray(5000, '[') + QByteArray(5000, ']')) << K::dataCorrupted << notJson << u"[]"_s;
    QTest::newRow("GitHub's error object") << QByteArray(R"({"message":"Bad credentials"})") << K::typeMismatch
                                           << u"❌ Type mismatch for type: Array"_s << u"[]"_s;
    QTest::newRow("number where a string belongs")
        << TestData::compact(QJsonArray {good, numberTitle}) << K::typeMismatch << u"❌ Type mismatch for type: String"_s
        << u"[1, \"subject\", \"title\"]"_s;
    QTest::newRow("null id") << TestData::compact(QJsonArray {nullId}) << K::valueNotFound
                             << u"❌ Value not found for type: String"_s << u"[0, \"id\"]"_s;
    QTest::newRow("huge id")
        << TestData::compact(QJsonArray {good}).replace("\"id\":\"1\"", "\"id\":123456789012345678901234567890")
        << K::typeMismatch << u"❌ Type mismatch for type: String"_s << u"[0, \"id\"]"_s;
    QTest::newRow("missing updated_at") << TestData::compact(QJsonArray {good, withoutUpdatedAt}) << K::keyNotFound
                                        << u"❌ Key not found: updated_at"_s << u"[1]"_s;
    QTest::newRow("20 MB, last thread broken")
        << TestData::compact(twentyMegabytes) << K::keyNotFound << u"❌ Key not found: updated_at"_s
        << u"[%1]"_s.arg(twentyMegabytes.size() - 1);
}

void TestGitHubAPIService::badBodiesFailWhole()
{
    QFETCH(QByteArray, body);
    QFETCH(DecodingError::Kind, kind);
    QFETCH(QString, firstDiagnostic);
    QFETCH(QString, codingPath);
    m_env->server().injectFault(FaultTarget::path(u"/notifications"_s), Fault::reply(200, body));

    const Result result = fetch();
    QVERIFY(!std::holds_alternative<QList<NotificationPtr>>(result));
    const DecodingError& error = *std::get<RequestError>(result).decodingError();
    QCOMPARE(error.kind(), kind);
    QCOMPARE(error.codingPathText(), codingPath);

    const QStringList reported = linesFrom(m_env->console().lines(), u"❌ Decoding failed: "_s);
    QCOMPARE(reported.first(), u"❌ Decoding failed: "_s + error.description());
    QVERIFY2(reported[1].startsWith(firstDiagnostic), qPrintable(reported[1]));
    QCOMPARE(reported.mid(1, reported.size() - 2), error.diagnostics());
    QCOMPARE(reported.last(), u"❌ Final error: "_s + error.description());
    QVERIFY(m_env->console().linesStartingWith(u"✅ Successfully decoded"_s).isEmpty());
    QCOMPARE(m_env->console().linesStartingWith(u"   Data size: "_s),
        QStringList {u"   Data size: %1 bytes"_s.arg(body.size())});
}

void TestGitHubAPIService::rawResponseLine_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("10 bytes, whole and dots")
        << 200 << QByteArray("[        ]") << QStringList {u"🔧 Raw response: [        ]..."_s};
    const QByteArray long2000 = "[\"" + QByteArray(1996, 'x') + "\"]";
    QTest::newRow("2,000 characters, first 500")
        << 200 << long2000 << QStringList {u"🔧 Raw response: [\""_s + QString(498, u'x') + u"..."_s};
    // Four bytes each in UTF-8, two UTF-16 units each: still one character each.
    const QString emoji = u"🐚"_s;
    QTest::newRow("characters, not bytes") << 200 << QByteArray("[\"" + emoji.repeated(600).toUtf8() + "\"]")
                                           << QStringList {u"🔧 Raw response: [\""_s + emoji.repeated(498) + u"..."_s};
    QTest::newRow("not UTF-8, no line") << 200 << QByteArray("[\"\xc3\x28\"]") << QStringList();
    // A proxy's error page must not retitle or clear the user's terminal.
    QTest::newRow("terminal controls escaped")
        << 502 << QByteArray("\x1b]0;owned\x07\x1b[2J\r\n")
        << QStringList {u"🔧 Raw response: \\u001b]0;owned\\u0007\\u001b[2J\\u000d\n..."_s};
}

void TestGitHubAPIService::rawResponseLine()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);
    m_env->server().injectFault(FaultTarget::path(u"/notifications"_s), Fault::reply(status, body));

    fetch();
    QCOMPARE(m_env->console().linesStartingWith(u"🔧 Raw response: "_s), expected);
}

void TestGitHubAPIService::droppedConnectionIsATransportError()
{
    m_env->server().injectFault(FaultTarget::path(u"/notifications"_s), Fault::dropConnection(), FakeGitHub::always);

    const Result result = fetch();
    const RequestError& error = std::get<RequestError>(result);
    QVERIFY(error.transportError());
    QCOMPARE(error.typeName(), u"TransportError"_s);
    QCOMPARE(linesFrom(m_env->console().lines(), u"❌"_s),
        (QStringList {u"❌ Network request failed: "_s + error.localizedDescription(),
            u"❌ Decoding failed: "_s + error.description(), u"❌ Final error: "_s + error.description()}));
}

void TestGitHubAPIService::timesOutAfterSixtySecondsOfVirtualTime()
{
    m_env->server().injectFault(FaultTarget::path(u"/notifications"_s), Fault::neverAnswer());
    std::optional<Result> result;
    GitHubAPIService service(m_env->environment());
    Subscription subscription = service.fetchNotifications(kSince, 1).subscribe(
        [&](QList<NotificationPtr> value) { result = value; }, [&](RequestError error) { result = error; });
    QTRY_COMPARE(m_env->server().requests().size(), 1);

    m_env->scheduler().advance(std::chrono::milliseconds(59999));
    QTest::qWait(50);
    QVERIFY(!result);
    m_env->scheduler().advance(std::chrono::milliseconds(1));
    QTRY_VERIFY(result);
    const TransportError* error = std::get<RequestError>(*result).transportError();
    QVERIFY(error);
    QCOMPARE(error->code(), QNetworkReply::TimeoutError);
    QVERIFY(m_env->console().lines().contains(u"❌ Network request failed: The request timed out after 60 seconds"_s));
}

void TestGitHubAPIService::followsLinkNextAcrossPages()
{
    addThreads(5, 2);

    const Result result = fetch();
    QCOMPARE(idsOf(result), (QStringList {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
    QStringList pages;
    for (const RecordedRequest& request : m_env->server().requests())
        pages.append(request.request.queryValue(u"page"_s));
    QCOMPARE(pages, (QStringList {u"1"_s, u"2"_s, u"3"_s}));
    QCOMPARE(m_env->console().linesStartingWith(u"✅ Successfully decoded"_s),
        (QStringList {u"✅ Successfully decoded 2 notifications"_s, u"✅ Successfully decoded 2 notifications"_s,
            u"✅ Successfully decoded 1 notifications"_s}));
    QCOMPARE(m_env->console().linesStartingWith(u"🔧 Starting network request..."_s).size(), 3);
    QCOMPARE(m_env->console().linesStartingWith(u"🔧 Request headers: "_s).size(), 3);
}

void TestGitHubAPIService::stopsAfterAHundredPages()
{
    addThreads(101, 1);

    const Result result = fetch();
    QCOMPARE(idsOf(result).size(), 100);
    QCOMPARE(idsOf(result).last(), u"100"_s);
    QCOMPARE(m_env->server().requests().size(), 100);
    QCOMPARE(m_env->console().linesStartingWith(u"⚠️ Stopped paging"_s),
        QStringList {u"⚠️ Stopped paging after 100 pages; older notifications were not fetched"_s});
}

// The token never leaves the REST API: not for a next page, not for a redirect.
void TestGitHubAPIService::linksAndRedirectsStayWithinTheApi_data()
{
    QTest::addColumn<QString>("apiPrefix");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("followed");

    QTest::newRow("next page on another port")
        << QString() << QByteArray("Link") << u"http://127.0.0.1:OTHER/notifications?page=2"_s << false;
    QTest::newRow("next page on another host name")
        << QString() << QByteArray("Link") << u"http://localhost:MAIN/notifications?page=2"_s << false;
    QTest::newRow("next page outside the API path")
        << u"/api/v3"_s << QByteArray("Link") << u"http://127.0.0.1:MAIN/notifications?page=2"_s << false;
    QTest::newRow("moved within the API")
        << QString() << QByteArray("Location") << u"http://127.0.0.1:MAIN/notifications?all=false&page=1"_s << true;
    QTest::newRow("moved, relative") << QString() << QByteArray("Location") << u"/notifications?all=false&page=1"_s
                                     << true;
    QTest::newRow("moved to another port")
        << QString() << QByteArray("Location") << u"http://127.0.0.1:OTHER/notifications"_s << false;
}

void TestGitHubAPIService::linksAndRedirectsStayWithinTheApi()
{
    QFETCH(QString, apiPrefix);
    QFETCH(QByteArray, header);
    QFETCH(QString, target);
    QFETCH(bool, followed);
    useEnvironment(apiPrefix);
    addThreads(2, 50);
    FakeGitHub other;
    QVERIFY(other.listen());
    other.addToken(kToken);
    target.replace(u"MAIN"_s, QString::number(m_env->server().port()))
        .replace(u"OTHER"_s, QString::number(other.port()));
    const bool link = header == "Link";
    m_env->server().injectFault(FaultTarget::path(u"/notifications"_s),
        link ? Fault::reply(200, TestData::compact(QJsonArray {m_env->server().payloads().thread({})}),
            {{"Link", "<" + target.toUtf8() + ">; rel=\"next\""}})
             : Fault::reply(301, R"({"message":"Moved Permanently"})", {{"Location", target.toUtf8()}}));

    const Result result = fetch();
    if (followed) {
        QCOMPARE(idsOf(result), (QStringList {u"1"_s, u"2"_s}));
    } else {
        QCOMPARE(std::get<RequestError>(result).description(), u"invalidURL"_s);
        QCOMPARE(m_env->console().lines().last(), u"❌ Final error: invalidURL"_s);
        if (link)
            QVERIFY(m_env->console().lines().contains(u"❌ Invalid URL: "_s + target));
    }
    QTest::qWait(50);
    QCOMPARE(m_env->server().requests().size(), followed ? 2 : 1);
    QVERIFY(other.requests().isEmpty());
}

void TestGitHubAPIService::revalidatedReplyArrivesAsTheCached200()
{
    addThreads(2, 50);
    const Result first = fetch();
    m_env->scheduler().advance(std::chrono::seconds(61));
    m_env->console().clear();

    const Result second = fetch();
    QCOMPARE(idsOf(second), idsOf(first));
    QCOMPARE(m_env->server().requests().size(), 2);
    QVERIFY(m_env->server().requests().last().request.hasHeader("If-None-Match"));
    QCOMPARE(m_env->server().notModifiedCount(), 1);
    QCOMPARE(m_env->console().linesStartingWith(u"🔧 HTTP Status Code: "_s), QStringList {u"🔧 HTTP Status Code: 200"_s});
    QVERIFY(m_env->console().lines().contains(u"✅ Successfully decoded 2 notifications"_s));
}

void TestGitHubAPIService::anotherTokenIsNeverServedTheCachedReply()
{
    addThreads(2, 50);
    fetch();
    const QString otherToken = u"gho_OtherUserToken000000000000000000000"_s;
    m_env->signIn(otherToken);

    const Result second = fetch();
    QCOMPARE(idsOf(second).size(), 2);
    const QList<RecordedRequest> requests = m_env->server().requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[1].request.header("Authorization"), "token " + otherToken.toUtf8());
    QVERIFY(!requests[1].request.hasHeader("If-None-Match"));
    QVERIFY(!requests[1].request.hasHeader("If-Modified-Since"));
    QCOMPARE(requests[1].status, 200);

    // One partition each, named so that the directory reveals no token.
    const QStringList partitions
        = QDir(HttpTransport::defaultCacheDirectory()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(partitions.size(), 2);
    for (const QString& name : partitions)
        QVERIFY(!name.contains(kToken) && !name.contains(otherToken));
}

// A token GitHub refused is not reused from the client's cache for five minutes: the
// next request reads the store, where the user may have saved a new one.
void TestGitHubAPIService::refusedTokenIsReadAgainFromTheStore()
{
    addThreads(1, 50);
    GitHubAPIService service(m_env->environment());
    const QString newToken = u"gho_SignedInAgain00000000000000000000000"_s;
    m_env->server().setToken(newToken);
    const Result refused = awaitResult(service.fetchNotifications(kSince, 1));
    QCOMPARE(std::get<RequestError>(refused).httpStatus(), 401);

    SecureStorage(m_env->environment()).saveToken(newToken);
    QCOMPARE(idsOf(awaitResult(service.fetchNotifications(kSince, 1))).size(), 1);
    QCOMPARE(m_env->server().requests().last().request.header("Authorization"), "token " + newToken.toUtf8());
}

void TestGitHubAPIService::markThreadAsRead_data()
{
    QTest::addColumn<QString>("threadId");
    QTest::addColumn<int>("faultStatus");
    QTest::addColumn<QString>("error");

    QTest::newRow("205 from GitHub") << u"7"_s << 0 << QString();
    QTest::newRow("404, thread gone") << u"404404"_s << 0 << QString();
    QTest::newRow("410, thread gone") << u"7"_s << 410 << QString();
    QTest::newRow("202 accepted") << u"7"_s << 202 << QString();
    QTest::newRow("500 fails") << u"7"_s << 500 << u"httpError(statusCode: 500, message: \"HTTP 500\")"_s;
    QTest::newRow("403 fails") << u"7"_s << 403 << u"httpError(statusCode: 403, message: \"HTTP 403\")"_s;
}

void TestGitHubAPIService::markThreadAsRead()
{
    QFETCH(QString, threadId);
    QFETCH(int, faultStatus);
    QFETCH(QString, error);
    m_env->server().addNotification(m_env->server().payloads().thread({.id = u"7"_s}));
    if (faultStatus)
        m_env->server().injectFault(
            FaultTarget::prefix(u"/notifications/threads/"_s), Fault::reply(faultStatus, R"({"message":"x"})"));

    const auto result = awaitResult(GitHubAPIService(m_env->environment()).markThreadAsRead(threadId));
    if (error.isEmpty())
        QVERIFY(std::holds_alternative<std::monostate>(result));
    else
        QCOMPARE(std::get<RequestError>(result).description(), error);

    const QList<RecordedRequest> requests = m_env->server().requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].request.method, QByteArray("PATCH"));
    QCOMPARE(requests[0].request.path, u"/notifications/threads/"_s + threadId);
    QCOMPARE(requests[0].request.body, QByteArray("{}"));
    QCOMPARE(requests[0].request.header("Authorization"), "token " + kToken.toUtf8());
    QCOMPARE(requests[0].request.header("Accept"), QByteArray("application/vnd.github+json"));
    QVERIFY(m_env->console().linesStartingWith(u"🔧"_s).isEmpty());
    QVERIFY(m_env->console().linesStartingWith(u"❌"_s).isEmpty());
}

void TestGitHubAPIService::markThreadAsReadSendsNothingItMayNot_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("threadId");
    QTest::addColumn<QString>("error");

    QTest::newRow("no token") << false << u"7"_s << u"noToken"_s;
    QTest::newRow("id the URL parser refuses") << true << u"7 8"_s << u"invalidURL"_s;
    QTest::newRow("id leading out of the API") << true << u"../../../elsewhere"_s << u"invalidURL"_s;
}

void TestGitHubAPIService::markThreadAsReadSendsNothingItMayNot()
{
    QFETCH(bool, signedIn);
    QFETCH(QString, threadId);
    QFETCH(QString, error);
    useEnvironment(u"/api/v3"_s);
    if (!signedIn)
        m_env->signOut();

    const auto result = awaitResult(GitHubAPIService(m_env->environment()).markThreadAsRead(threadId));
    QCOMPARE(std::get<RequestError>(result).description(), error);
    QTest::qWait(50);
    QVERIFY(m_env->server().requests().isEmpty());
}

void TestGitHubAPIService::everyReplySaysWhichServerAnswered_data()
{
    QTest::addColumn<QString>("header"); // empty: none, as from github.com
    QTest::addColumn<bool>("enterprise");
    QTest::addColumn<bool>("marksDone");

    QTest::newRow("github.com") << QString() << false << true;
    QTest::newRow("Enterprise 3.12.4") << u"3.12.4"_s << true << false;
    QTest::newRow("Enterprise 3.13.0") << u"3.13.0"_s << true << true;
    QTest::newRow("Enterprise 3.14.0-rc1") << u"3.14.0-rc1"_s << true << true;
    QTest::newRow("Enterprise 4.0") << u"4.0"_s << true << true;
    QTest::newRow("Enterprise, version unreadable") << u"next"_s << true << false;
}

// Marking done is a DELETE of the thread; its reply, as every other, tells which server
// answered.
void TestGitHubAPIService::everyReplySaysWhichServerAnswered()
{
    QFETCH(QString, header);
    QFETCH(bool, enterprise);
    QFETCH(bool, marksDone);
    m_env->server().addNotification(m_env->server().payloads().thread({.id = u"7"_s}));
    m_env->server().setEnterpriseVersion(header);
    GitHubAPIService service(m_env->environment());
    QList<ServerVersion> heard;
    service.watchServerVersion([&heard](const ServerVersion& server) { heard << server; });

    QVERIFY(std::holds_alternative<std::monostate>(awaitResult(service.markThreadAsDone(u"7"_s))));
    QCOMPARE(heard.size(), 1);
    QCOMPARE(heard[0].isEnterprise(), enterprise);
    QCOMPARE(heard[0].supportsMarkingDone(), marksDone);
    const RecordedRequest& request = m_env->server().requests().at(0);
    QCOMPARE(request.request.method, QByteArray("DELETE"));
    QCOMPARE(request.path, u"/notifications/threads/7"_s);
    QCOMPARE(request.request.header("Authorization"), "token " + kToken.toUtf8());
    QVERIFY(m_env->server().isNotificationDone(u"7"_s));
}

QTEST_GUILESS_MAIN(TestGitHubAPIService)
#include "tst_githubapiservice.moc"
