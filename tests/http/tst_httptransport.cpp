#include "GitHubTestEnvironment.h"
#include "http/HttpTransport.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kToken = "ghp_transport0000000000000000000000000000";
const QString kPath = u"/repos/octocat/Hello-World/pulls/1347"_s;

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

private:
    OutgoingRequest get() const;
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

QTEST_GUILESS_MAIN(TestHttpTransport)
#include "tst_httptransport.moc"
