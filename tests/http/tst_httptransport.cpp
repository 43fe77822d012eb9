#include "GitHubTestEnvironment.h"
#include "http/HttpTransport.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kToken = "ghp_transport0000000000000000000000000000";
const QString kPath = u"/repos/octocat/Hello-World/pulls/1347"_s;
const QString kIssuePath = u"/repos/octocat/Hello-World/issues/1347"_s;
const QString kStalledPath = u"/repos/octocat/Hello-World/pulls/9"_s;

using Outcome = HttpTransport::Outcome;

} // namespace

class TestHttpTransport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void freshThenRevalidatedThenFreshAgain_data();
    void freshThenRevalidatedThenFreshAgain();
    void keptReplyServesOnlyTheSameCredentialAndMediaType_data();
    void keptReplyServesOnlyTheSameCredentialAndMediaType();
    void changedResourceReplacesTheKeptReply();
    void noStoreIsNeverKeptAndDropsTheKeptReply();
    void keptRepliesOutliveTheTransport();
    void droppingTheCallAbortsTheRequest();
    void becomesIdleOnlyAfterTheLastHandler();
    void waitingRequestsGoByKindAndTimeOutFromSending();
    void identicalGetsShareOneRequest_data();
    void identicalGetsShareOneRequest();
    void statusRequestsWaitForTheRateLimitReset();

private:
    OutgoingRequest get() const;
    OutgoingRequest get(const QString& path, RequestKind kind, const QString& query = {}) const;
    Outcome send(HttpTransport& transport, const OutgoingRequest& request);
    HttpReply fetch() { return std::get<HttpReply>(send(m_env->http(), get())); }

    std::unique_ptr<GitHubTestEnvironment> m_env;
};

void TestHttpTransport::init()
{
    m_env = std::make_unique<GitHubTestEnvironment>();
    m_env->server().addToken(QString::fromLatin1(kToken));
    m_env->server().setResource(kPath, QJsonObject {{u"state"_s, u"open"_s}});
}

void TestHttpTransport::cleanup()
{
    m_env.reset();
}

OutgoingRequest TestHttpTransport::get() const
{
    QUrl url = m_env->server().apiBaseUrl();
    url.setPath(kPath);
    return OutgoingRequest {"GET", url, HeaderList {{"Authorization", "token " + kToken}}, {}};
}

OutgoingRequest TestHttpTransport::get(const QString& path, RequestKind kind, const QString& query) const
{
    OutgoingRequest request = get();
    request.url.setPath(path);
    request.url.setQuery(query);
    request.kind = kind;
    return request;
}

Outcome TestHttpTransport::send(HttpTransport& transport, const OutgoingRequest& request)
{
    std::optional<Outcome> outcome;
    HttpCall call = transport.send(request, [&outcome](const Outcome& received) { outcome = received; });
    if (!QTest::qWaitFor([&outcome] { return outcome.has_value(); }, 10000))
        qFatal("no reply within 10 seconds");
    return *outcome;
}

void TestHttpTransport::freshThenRevalidatedThenFreshAgain_data()
{
    QTest::addColumn<bool>("weakETags");
    QTest::newRow("strong ETag") << false;
    QTest::newRow("weak ETag") << true;
}

void TestHttpTransport::freshThenRevalidatedThenFreshAgain()
{
    QFETCH(bool, weakETags);
    FakeGitHub& server = m_env->server();
    server.setWeakETags(weakETags);

    const HttpReply first = fetch();
    QCOMPARE(first.statusCode, 200);
    const QByteArray etag = first.headers.value("ETag").value();
    QCOMPARE(etag.startsWith("W/"), weakETags);

    m_env->scheduler().advance(std::chrono::seconds(59));
    QCOMPARE(fetch(), first);
    QCOMPARE(server.requests().size(), 1);

    m_env->scheduler().advance(std::chrono::seconds(2));
    const HttpReply revalidated = fetch();
    QCOMPARE(server.requests().size(), 2);
    const HttpRequest& conditional = server.requests().last().request;
    QCOMPARE(conditional.header("If-None-Match"), etag);
    QCOMPARE(conditional.header("If-Modified-Since"), first.headers.value("Last-Modified").value());
    QCOMPARE(server.notModifiedCount(), 1);
    QCOMPARE(revalidated.statusCode, 200);
    QCOMPARE(revalidated.body, first.body);
    QCOMPARE(revalidated.headers.value("Content-Type"), first.headers.value("Content-Type"));

    // The 304 made the kept reply fresh for another max-age.
    m_env->scheduler().advance(std::chrono::seconds(59));
    QCOMPARE(fetch().body, first.body);
    QCOMPARE(server.requests().size(), 2);
}

void TestHttpTransport::keptReplyServesOnlyTheSameCredentialAndMediaType_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("requests");

    QTest::newRow("same request") << QByteArray("Authorization") << "token " + kToken << 1;
    QTest::newRow("another token") << QByteArray("Authorization") << QByteArray("token ghp_someoneElse") << 2;
    QTest::newRow("another media type") << QByteArray("Accept") << QByteArray("application/vnd.github.diff") << 2;
}

void TestHttpTransport::keptReplyServesOnlyTheSameCredentialAndMediaType()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, value);
    QFETCH(int, requests);
    fetch();

    OutgoingRequest other = get();
    other.headers.set(header, value);
    send(m_env->http(), other);
    QCOMPARE(m_env->server().requests().size(), requests);
    QVERIFY(!m_env->server().requests().last().request.hasHeader("If-None-Match"));
}

void TestHttpTransport::changedResourceReplacesTheKeptReply()
{
    fetch();
    m_env->server().setResource(kPath, QJsonObject {{u"state"_s, u"closed"_s}});
    m_env->scheduler().advance(std::chrono::seconds(61));

    QCOMPARE(fetch().body, QByteArray(R"({"state":"closed"})"));
    QCOMPARE(m_env->server().notModifiedCount(), 0);
    QCOMPARE(fetch().body, QByteArray(R"({"state":"closed"})"));
    QCOMPARE(m_env->server().requests().size(), 2);
}

void TestHttpTransport::noStoreIsNeverKeptAndDropsTheKeptReply()
{
    fetch();
    m_env->scheduler().advance(std::chrono::seconds(61));
    m_env->server().injectFault(FaultTarget::path(kPath),
        Fault::reply(
            200, R"({"state":"secret"})", {{"Cache-Control", "private, max-age=60, no-store"}, {"ETag", "\"s\""}}),
        2);

    QCOMPARE(fetch().body, QByteArray(R"({"state":"secret"})"));
    QCOMPARE(fetch().body, QByteArray(R"({"state":"secret"})"));
    QCOMPARE(m_env->server().requests().size(), 3);
    QVERIFY(!m_env->server().requests().last().request.hasHeader("If-None-Match"));
}

void TestHttpTransport::keptRepliesOutliveTheTransport()
{
    HttpReply first;
    {
        HttpTransport earlier(m_env->scheduler(), m_env->logger(), HttpTransport::defaultCacheDirectory());
        first = std::get<HttpReply>(send(earlier, get()));
    }
    HttpTransport restarted(m_env->scheduler(), m_env->logger(), HttpTransport::defaultCacheDirectory());

    const HttpReply again = std::get<HttpReply>(send(restarted, get()));
    QCOMPARE(again.body, first.body);
    QCOMPARE(m_env->server().requests().size(), 1);
}

void TestHttpTransport::droppingTheCallAbortsTheRequest()
{
    m_env->server().injectFault(FaultTarget::path(kPath), Fault::neverAnswer());
    QSignalSpy idle(&m_env->http(), &HttpTransport::becameIdle);
    bool called = false;
    {
        HttpCall call = m_env->http().send(get(), [&called](const Outcome&) { called = true; });
        QTRY_COMPARE(m_env->server().requests().size(), 1);
        QCOMPARE(m_env->http().requestsInFlight(), 1);
    }
    QCOMPARE(m_env->http().requestsInFlight(), 0);
    QVERIFY(idle.wait(1000));
    m_env->scheduler().advance(std::chrono::seconds(61));
    QTest::qWait(50);
    QVERIFY(!called);
    QCOMPARE(idle.size(), 1);
}

void TestHttpTransport::becomesIdleOnlyAfterTheLastHandler()
{
    HttpTransport& http = m_env->http();
    QSignalSpy idle(&http, &HttpTransport::becameIdle);
    HttpCall second;
    bool secondDone = false;
    HttpCall first = http.send(get(), [&](const Outcome&) {
        // A follow-up request sent from the handler keeps the transport busy.
        second = http.send(get(), [&](const Outcome&) { secondDone = true; });
    });
    QVERIFY(idle.wait(5000));
    QVERIFY(secondDone);
    QCOMPARE(idle.size(), 1);
    QCOMPARE(http.requestsInFlight(), 0);
}

void TestHttpTransport::waitingRequestsGoByKindAndTimeOutFromSending()
{
    FakeGitHub& server = m_env->server();
    HttpTransport& http = m_env->http();
    server.setResource(kIssuePath, QJsonObject {{u"state"_s, u"open"_s}});
    server.injectFault(FaultTarget::path(kStalledPath), Fault::neverAnswer(), FakeGitHub::always);
    QMap<QString, Outcome> outcomes;
    std::vector<HttpCall> calls;
    const auto sendAs = [&](const QString& name, const OutgoingRequest& request) {
        calls.push_back(http.send(request, [&outcomes, name](const Outcome& outcome) { outcomes[name] = outcome; }));
    };
    const int limit = HttpTransport::maxRequestsPerHost(m_env->server().apiBaseUrl());
    for (int i = 0; i < limit; ++i)
        sendAs(u"stalled %1"_s.arg(i), get(kStalledPath, RequestKind::Status, u"n=%1"_s.arg(i)));
    sendAs(u"late status"_s, get(kStalledPath, RequestKind::Status, u"n=late"_s));
    sendAs(u"list"_s, get(kPath, RequestKind::List));
    sendAs(u"user action"_s, get(kIssuePath, RequestKind::UserAction));
    HttpCall dropped = http.send(get(kPath, RequestKind::Status, u"dropped"_s), [](const Outcome&) {});
    dropped.abort();

    QTRY_COMPARE(server.requests().size(), limit);
    QTest::qWait(50);
    QCOMPARE(server.requests().size(), limit);
    QCOMPARE(http.requestsWaiting(), 3);

    // The stalled ones time out 60 s after they were sent; the waiting ones go, the
    // user's action first and the status request last.
    m_env->scheduler().advance(std::chrono::seconds(60));
    const Outcome stalled = outcomes.value(u"stalled 0"_s);
    const auto* timedOut = std::get_if<TransportError>(&stalled);
    QVERIFY(timedOut);
    QCOMPARE(timedOut->code(), QNetworkReply::TimeoutError);
    QTRY_COMPARE(server.requests().size(), limit + 3);
    QStringList order;
    for (const RecordedRequest& request : server.requests().mid(limit))
        order << request.path + u'?' + request.request.query.toString();
    QCOMPARE(order, QStringList({kIssuePath + u'?', kPath + u'?', kStalledPath + u"?n=late"_s}));
    QVERIFY(server.requestsTo(kPath).size() == 1);

    // The late one waited 60 s, sent at the moment the others timed out.
    m_env->scheduler().advance(std::chrono::seconds(59));
    QVERIFY(!outcomes.contains(u"late status"_s));
    m_env->scheduler().advance(std::chrono::seconds(1));
    QVERIFY(std::holds_alternative<TransportError>(outcomes.value(u"late status"_s)));
    QTRY_VERIFY(outcomes.contains(u"list"_s) && outcomes.contains(u"user action"_s));
}

void TestHttpTransport::identicalGetsShareOneRequest_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("requests");

    QTest::newRow("same URL, token and media type") << QByteArray("Accept") << QByteArray() << 1;
    QTest::newRow("another token") << QByteArray("Authorization") << QByteArray("token ghp_someoneElse") << 2;
    QTest::newRow("another media type") << QByteArray("Accept") << QByteArray("application/vnd.github.diff") << 2;
}

void TestHttpTransport::identicalGetsShareOneRequest()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, value);
    QFETCH(int, requests);
    HttpTransport& http = m_env->http();
    m_env->server().addToken(u"ghp_someoneElse"_s);
    OutgoingRequest second = get(kPath, RequestKind::List);
    if (!value.isEmpty())
        second.headers.set(header, value);

    std::optional<Outcome> firstOutcome;
    std::optional<Outcome> secondOutcome;
    bool leaverCalled = false;
    HttpCall first
        = http.send(get(kPath, RequestKind::Status), [&](const Outcome& outcome) { firstOutcome = outcome; });
    HttpCall other = http.send(second, [&](const Outcome& outcome) { secondOutcome = outcome; });
    // A sender leaving does not take the request it shares with it.
    http.send(get(kPath, RequestKind::Status), [&](const Outcome&) { leaverCalled = true; }).abort();

    QTRY_VERIFY(firstOutcome && secondOutcome);
    QCOMPARE(std::get<HttpReply>(*firstOutcome).body, QByteArray(R"({"state":"open"})"));
    QCOMPARE(std::get<HttpReply>(*secondOutcome).body, QByteArray(R"({"state":"open"})"));
    QCOMPARE(m_env->server().requests().size(), requests);
    QVERIFY(!leaverCalled);
}

void TestHttpTransport::statusRequestsWaitForTheRateLimitReset()
{
    FakeGitHub& server = m_env->server();
    HttpTransport& http = m_env->http();
    VirtualScheduler& scheduler = m_env->scheduler();
    server.setRateLimitClock([&scheduler] { return scheduler.now(); });
    server.setMaxAge(0);
    server.setResource(kIssuePath, QJsonObject {{u"state"_s, u"open"_s}});
    server.setRateLimit(100, 12);
    QSignalSpy paused(&http, &HttpTransport::rateLimitPaused);
    QSignalSpy resumed(&http, &HttpTransport::rateLimitResumed);

    // A kept reply, then the tenth request left of a hundred: status requests that
    // would cost one wait.
    send(http, get(kPath, RequestKind::Status));
    send(http, get(kIssuePath, RequestKind::Status));
    QCOMPARE(paused.size(), 0);
    send(http, get(kIssuePath, RequestKind::Status, u"page=2"_s));
    QCOMPARE(paused.size(), 1);
    // The fake's window began at the start of the virtual time and lasts an hour.
    const QDateTime reset = VirtualScheduler::defaultStart().addSecs(3600);
    QCOMPARE(http.rateLimitPause()->since, scheduler.now());
    QCOMPARE(http.rateLimitPause()->until, reset.addSecs(1));

    std::optional<Outcome> held;
    HttpCall heldCall = http.send(
        get(kIssuePath, RequestKind::Status, u"page=3"_s), [&held](const Outcome& outcome) { held = outcome; });
    // Lists, the user's actions and revalidations of kept replies still go.
    const int before = static_cast<int>(server.requests().size());
    QCOMPARE(std::get<HttpReply>(send(http, get(kIssuePath, RequestKind::List))).statusCode, 200);
    QCOMPARE(std::get<HttpReply>(send(http, get(kIssuePath, RequestKind::UserAction, u"a=1"_s))).statusCode, 200);
    QCOMPARE(std::get<HttpReply>(send(http, get(kPath, RequestKind::Status))).statusCode, 200);
    QCOMPARE(server.requests().size(), before + 3);
    QVERIFY(server.requests().last().notModified());
    QTest::qWait(50);
    QVERIFY(!held);
    QCOMPARE(http.requestsWaiting(), 1);

    scheduler.advance(std::chrono::milliseconds(scheduler.now().msecsTo(reset)));
    QCOMPARE(resumed.size(), 0);
    scheduler.advance(std::chrono::seconds(1));
    QCOMPARE(resumed.size(), 1);
    QTRY_VERIFY(held.has_value());
    QCOMPARE(std::get<HttpReply>(*held).statusCode, 200);

    QCoreApplication::processEvents();
    const QList<LogEntry>& logs = m_env->logger().logs();
    QCOMPARE(logs.size(), 2);
    QCOMPARE(logs.first().level, LogLevel::Warning);
    QCOMPARE(logs.first().source, u"RateLimit"_s);
    QCOMPARE(logs.first().message,
        u"Paused at Dec 5, 2026, 10:16:37\u202fPM: GitHub's rate limit is nearly used up; resuming at Dec 5, 2026, "
        "11:16:38\u202fPM"_s);
    QCOMPARE(logs.last().level, LogLevel::Info);
    QCOMPARE(logs.last().message, u"Resumed at Dec 5, 2026, 11:16:38\u202fPM: GitHub's rate limit has been reset"_s);
}

QTEST_GUILESS_MAIN(TestHttpTransport)
#include "tst_httptransport.moc"
