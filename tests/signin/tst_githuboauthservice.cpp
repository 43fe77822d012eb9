#include "GitHubTestEnvironment.h"
#include "SessionToken.h"
#include "signin/FormBody.h"
#include "signin/GitHubOAuthService.h"
#include "signin/OAuthClientId.h"
#include "signin/OAuthLogText.h"
#include "storage/SecureStorage.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

using Fields = QList<std::pair<QString, QString>>;

namespace {

const QString kDeviceCodePath = u"/login/device/code"_s;
const QString kTokenPath = u"/login/oauth/access_token"_s;
const QString kClientId = u"Iv1.0a1b2c3d4e5f6a7b"_s;
const QString kDeviceCode = u"3584d83530557fdd1f46af8289938c8ef79f9dc5"_s;
const QString kToken = u"gho_16C7e42F292c6912E7710c838347Ae178B4a"_s;

QJsonObject deviceCodeFields(std::optional<int> interval)
{
    QJsonObject fields {{u"device_code"_s, kDeviceCode}, {u"user_code"_s, u"WDJB-MJHT"_s},
        {u"verification_uri"_s, u"https://github.com/login/device"_s}, {u"expires_in"_s, 900}};
    if (interval)
        fields.insert(u"interval"_s, *interval);
    return fields;
}

} // namespace

class TestGitHubOAuthService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void requestsAndLogsOfASuccessfulFlow();
    void pollingPeriod_data();
    void pollingPeriod();
    void twoSlowDownsAddTenSeconds();
    void authorizationPendingChangesNoPublishedState();
    void pollRepliesThatKeepPolling_data();
    void pollRepliesThatKeepPolling();
    void expiryAndDenialEndTheFlow_data();
    void expiryAndDenialEndTheFlow();
    void deviceCodeFailures_data();
    void deviceCodeFailures();
    void configurationFailures_data();
    void configurationFailures();
    void startingAgainWhilePollingReplacesTheCodes();
    void storedTokenStartsAuthenticatedWithoutRequests();
    void destroyedDuringPollingSendsAndStoresNothing();
    void noSecretInAnyLine();
    void formBody_data();
    void formBody();
    void maskedHidesSecrets_data();
    void maskedHidesSecrets();
    void loggedObjectHidesSecrets_data();
    void loggedObjectHidesSecrets();
    void clientIdFromTheEnvironmentWins();
    void clientIdPerServer_data();
    void clientIdPerServer();

private:
    std::unique_ptr<GitHubOAuthService> makeService();
    // Starts a flow against the scripted device-code reply and waits until it polls.
    void startPolling(GitHubOAuthService& service);
    // Moves the clock by `step` and says whether that sent a poll; waits for its answer.
    bool pollsAfter(std::chrono::milliseconds step);
    // The debug-log entries so far, as "LEVEL message".
    QStringList logEntries();

    // The service reads and writes the token item of the test session's keyring.
    std::unique_ptr<GitHubTestEnvironment> m_world;
    FakeGitHub* m_server = nullptr;
    VirtualScheduler* m_scheduler = nullptr;
    HttpTransport* m_http = nullptr;
};

void TestGitHubOAuthService::init()
{
    if (!SessionToken::inKeyringTestSession())
        QSKIP("Writes the token item of the keyring: run it through scripts/with-test-session");
    m_world = std::make_unique<GitHubTestEnvironment>();
    m_server = &m_world->server();
    m_scheduler = &m_world->scheduler();
    m_http = &m_world->http();
    m_world->environment().oauthClientId = kClientId;
    m_server->setDeviceCodeReply(OAuthReply::fields(200, deviceCodeFields(std::nullopt)));
    m_world->signOut();
}

void TestGitHubOAuthService::cleanup()
{
    if (m_world)
        m_world->signOut();
    m_world.reset();
}

std::unique_ptr<GitHubOAuthService> TestGitHubOAuthService::makeService()
{
    auto service = std::make_unique<GitHubOAuthService>(m_world->environment());
    m_world->console().clear();
    return service;
}

void TestGitHubOAuthService::startPolling(GitHubOAuthService& service)
{
    service.startDeviceFlow();
    QTRY_COMPARE(service.state(), GitHubOAuthService::State::Polling);
}

bool TestGitHubOAuthService::pollsAfter(std::chrono::milliseconds step)
{
    const qsizetype before = m_server->requestsTo(kTokenPath).size();
    m_scheduler->advance(step);
    if (m_http->requestsInFlight() == 0)
        return false;
    if (!QTest::qWaitFor([&] { return m_http->requestsInFlight() == 0; }))
        qWarning("The poll got no answer");
    return m_server->requestsTo(kTokenPath).size() == before + 1;
}

QStringList TestGitHubOAuthService::logEntries()
{
    QCoreApplication::processEvents();
    QStringList entries;
    for (const LogEntry& entry : m_world->logger().logs()) {
        if (entry.source == QLatin1String("OAuth"))
            entries.append(rawValue(entry.level) + u' ' + entry.message);
    }
    return entries;
}

void TestGitHubOAuthService::requestsAndLogsOfASuccessfulFlow()
{
    auto service = makeService();
    m_server->queueTokenReply(OAuthReply::success(kToken));
    startPolling(*service);
    QVERIFY(pollsAfter(5s));
    QCOMPARE(service->state(), GitHubOAuthService::State::Succeeded);

    const QList<RecordedRequest> requests = m_server->requests();
    QCOMPARE(requests.size(), 2);
    for (const RecordedRequest& recorded : requests) {
        QCOMPARE(recorded.request.method, QByteArray("POST"));
        QCOMPARE(recorded.request.header("Accept"), QByteArray("application/json"));
        QCOMPARE(recorded.request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QVERIFY(!recorded.request.hasHeader("Authorization"));
    }
    QCOMPARE(requests[0].path, kDeviceCodePath);
    QCOMPARE(requests[0].request.body, "client_id=" + kClientId.toLatin1() + "&scope=notifications%20repo%20read:user");
    QCOMPARE(requests[1].path, kTokenPath);
    QCOMPARE(requests[1].request.body,
        "client_id=" + kClientId.toLatin1() + "&device_code=" + kDeviceCode.toLatin1()
            + "&grant_type=urn:ietf:params:oauth:grant-type:device_code");

    QStringList entries = logEntries();
    QCOMPARE(entries.size(), 13);
    QVERIFY(entries[6].startsWith(u"DEBUG Response Headers: [\"Cache-Control\": \"no-store\""_s));
    entries.removeAt(6);
    const QString reply
        = QStringLiteral("{\"device_code\":\"<redacted>\",\"expires_in\":900,\"user_code\":\"WDJB-MJHT\","
                         "\"verification_uri\":\"https://github.com/login/device\"}");
    QCOMPARE(entries,
        (QStringList {u"INFO Starting device flow authentication"_s,
            u"INFO Requesting device code from: "_s + m_server->url().toString() + kDeviceCodePath,
            u"DEBUG Request body: client_id="_s + kClientId + u"&scope=notifications%20repo%20read:user"_s,
            u"DEBUG Client ID: "_s + kClientId, u"DEBUG Scopes: notifications repo read:user"_s,
            u"DEBUG HTTP Status Code: 200"_s, u"DEBUG HTTP Status: 200"_s, u"DEBUG Raw response: "_s + reply,
            u"DEBUG Device code response: "_s + reply, u"SUCCESS Device code received"_s,
            u"INFO User code: WDJB-MJHT"_s, u"INFO Verification URL: https://github.com/login/device"_s}));

    QCOMPARE(m_world->console().lines(),
        (QStringList {u"🔄 OAuth: Started polling for authorization (interval: 5s)"_s,
            u"✅ OAuth: Successfully obtained access token via device flow"_s, u"Token saved securely in Keychain."_s,
            u"🔐 OAuth: Token stored securely"_s,
            u"✅ OAuth: Device flow authentication complete - isAuthenticated = true"_s}));
    QVERIFY(service->isAuthenticated());
    QVERIFY(!service->isAuthenticating());
    QCOMPARE(service->userCode(), std::nullopt);
    QCOMPARE(service->verificationURI(), std::nullopt);
    QCOMPARE(SessionToken::stored(), kToken);
    QVERIFY(!pollsAfter(60s));
}

void TestGitHubOAuthService::pollingPeriod_data()
{
    QTest::addColumn<std::optional<int>>("replyInterval");
    QTest::addColumn<int>("period");
    QTest::newRow("no interval in the reply: every 5 s") << std::optional<int>() << 5;
    QTest::newRow("interval 8 in the reply: every 8 s") << std::optional<int>(8) << 8;
    QTest::newRow("interval 0 in the reply: every 1 s") << std::optional<int>(0) << 1;
    QTest::newRow("negative interval in the reply: every 1 s") << std::optional<int>(-5) << 1;
}

void TestGitHubOAuthService::pollingPeriod()
{
    QFETCH(std::optional<int>, replyInterval);
    QFETCH(int, period);
    m_server->setDeviceCodeReply(OAuthReply::fields(200, deviceCodeFields(replyInterval)));
    auto service = makeService();
    startPolling(*service);
    QCOMPARE(m_world->console().lines(),
        QStringList {u"🔄 OAuth: Started polling for authorization (interval: %1s)"_s.arg(period)});
    for (int round = 0; round < 2; ++round) {
        QVERIFY(!pollsAfter(std::chrono::seconds(period) - 1ms));
        QVERIFY(pollsAfter(1ms));
    }
}

void TestGitHubOAuthService::twoSlowDownsAddTenSeconds()
{
    auto service = makeService();
    m_server->queueTokenReply(OAuthReply::slowDown(10));
    m_server->queueTokenReply(OAuthReply::slowDown(15));
    startPolling(*service);
    QVERIFY(pollsAfter(5s));
    QVERIFY(pollsAfter(10s));
    QVERIFY(!pollsAfter(15s - 1ms));
    QVERIFY(pollsAfter(1ms));
    QCOMPARE(m_world->console().lines(),
        (QStringList {u"🔄 OAuth: Started polling for authorization (interval: 5s)"_s,
            u"⚠️ OAuth: Rate limited, increasing poll interval"_s,
            u"🔄 OAuth: Started polling for authorization (interval: 10s)"_s,
            u"⚠️ OAuth: Rate limited, increasing poll interval"_s,
            u"🔄 OAuth: Started polling for authorization (interval: 15s)"_s, u"⏳ OAuth: Authorization pending..."_s}));
}

void TestGitHubOAuthService::authorizationPendingChangesNoPublishedState()
{
    auto service = makeService();
    startPolling(*service);
    const QList<QSignalSpy*> spies {new QSignalSpy(service.get(), &GitHubOAuthService::isAuthenticatedChanged),
        new QSignalSpy(service.get(), &GitHubOAuthService::isAuthenticatingChanged),
        new QSignalSpy(service.get(), &GitHubOAuthService::authenticationErrorChanged),
        new QSignalSpy(service.get(), &GitHubOAuthService::debugInfoChanged),
        new QSignalSpy(service.get(), &GitHubOAuthService::stateChanged)};
    QVERIFY(pollsAfter(5s));
    QCOMPARE(m_world->console().lines().constLast(), u"⏳ OAuth: Authorization pending..."_s);
    for (QSignalSpy* spy : spies)
        QCOMPARE(spy->count(), 0);
    qDeleteAll(spies);
    QCOMPARE(service->debugInfo(), u"Device code received! User code: WDJB-MJHT"_s);
    QVERIFY(pollsAfter(5s));
}

void TestGitHubOAuthService::pollRepliesThatKeepPolling_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("line");
    QTest::newRow("other error with a description: only the description")
        << QByteArray(
               R"({"error":"incorrect_device_code","error_description":"The device_code provided is not valid."})")
        << u"❌ OAuth: Device flow error: The device_code provided is not valid."_s;
    QTest::newRow("other error without description") << QByteArray(R"({"error":"device_flow_disabled"})")
                                                     << u"❌ OAuth: Unknown device flow error: device_flow_disabled"_s;
    QTest::newRow("empty body") << QByteArray() << u"❌ OAuth: No data received during polling"_s;
    QTest::newRow("not JSON") << QByteArray("error=authorization_pending")
                              << u"❌ OAuth: Error parsing polling response: illegal value"_s;
    QTest::newRow("neither token nor error: nothing") << QByteArray(R"({"interval":5})") << QString();
    QTest::newRow("not an object: nothing") << QByteArray(R"(["access_token"])") << QString();
}

void TestGitHubOAuthService::pollRepliesThatKeepPolling()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, line);
    auto service = makeService();
    m_server->queueTokenReply(OAuthReply::raw(200, body));
    startPolling(*service);
    m_world->console().clear();
    QVERIFY(pollsAfter(5s));
    QCOMPARE(m_world->console().lines(), line.isEmpty() ? QStringList() : QStringList {line});
    QCOMPARE(service->state(), GitHubOAuthService::State::Polling);
    QVERIFY(pollsAfter(5s));
}

void TestGitHubOAuthService::expiryAndDenialEndTheFlow_data()
{
    QTest::addColumn<bool>("expired");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("line");
    QTest::newRow("expired_token") << true << 4 << u"Device code expired"_s << u"❌ OAuth: Device code expired"_s;
    QTest::newRow("access_denied") << false << 5 << u"User denied authorization"_s
                                   << u"❌ OAuth: User denied authorization"_s;
}

void TestGitHubOAuthService::expiryAndDenialEndTheFlow()
{
    QFETCH(bool, expired);
    QFETCH(int, code);
    QFETCH(QString, description);
    QFETCH(QString, line);
    auto service = makeService();
    m_server->queueTokenReply(expired ? OAuthReply::expired() : OAuthReply::denied());
    startPolling(*service);
    QVERIFY(pollsAfter(5s));
    QCOMPARE(m_world->console().lines().constLast(), line);
    QCOMPARE(service->state(), GitHubOAuthService::State::Failed);
    QVERIFY(!service->isAuthenticating());
    QVERIFY(!service->isAuthenticated());
    QVERIFY(service->authenticationError());
    QCOMPARE(service->authenticationError()->localizedDescription(), description);
    const OAuthError* error = service->authenticationError()->oauthError();
    QVERIFY(error);
    QCOMPARE(*error, (OAuthError {u"OAuthError"_s, code, description, std::nullopt}));
    QVERIFY(!pollsAfter(60s));
    QCOMPARE(SessionToken::stored(), std::nullopt);
}

void TestGitHubOAuthService::deviceCodeFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("debugInfo");
    QTest::addColumn<QStringList>("lastEntries");

    QTest::newRow("HTTP 404") << 404 << QByteArray(R"({"error":"Not Found"})") << 404 << u"GitHub returned HTTP 404"_s
                              << u"Device code request failed"_s << u"GitHub returned HTTP 404"_s
                              << QStringList {u"ERROR GitHub returned HTTP 404"_s,
                                     uR"(DEBUG Error response body: {"error":"Not Found"})"_s};
    QTest::newRow("error without error_description")
        << 200 << QByteArray(R"({"error":"unauthorized_client"})") << 3 << u"GitHub API Error: Unknown error"_s
        << u"Error type: unauthorized_client"_s << u"GitHub API Error: Unknown error"_s
        << QStringList {u"ERROR GitHub API error: unauthorized_client - Unknown error"_s};
    QTest::newRow("missing verification_uri: the keys it had")
        << 200 << QByteArray(R"({"device_code":"dc1","user_code":"AB-CD","interval":5})") << 4
        << u"Invalid device code response from GitHub"_s
        << u"Missing required fields: device_code, user_code, or verification_uri"_s
        << u"Invalid device code response: missing required fields"_s
        << QStringList {u"ERROR Missing required fields in device code response"_s,
               u"DEBUG Available keys: device_code, interval, user_code"_s};
    QTest::newRow("empty body") << 200 << QByteArray() << 2 << u"No data received from GitHub"_s
                                << u"Empty response from device code request"_s << u"No data received from GitHub"_s
                                << QStringList {u"ERROR No data received from device code request"_s};
    QTest::newRow("form-encoded instead of JSON")
        << 200 << QByteArray("device_code=dc1&user_code=AB-CD") << 6 << u"JSON parsing error: illegal value"_s
        << u"Unable to parse GitHub response"_s << u"JSON parsing error: illegal value"_s
        << QStringList {u"DEBUG Raw response: device_code=<redacted>&user_code=AB-CD"_s,
               u"ERROR JSON parsing error: illegal value"_s};
    QTest::newRow("an array") << 200 << QByteArray("[]") << 5 << u"Failed to parse GitHub response"_s
                              << u"Response is not valid JSON"_s << u"Failed to parse GitHub response"_s
                              << QStringList {u"ERROR Failed to parse device code response as JSON"_s};
}

void TestGitHubOAuthService::deviceCodeFailures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    QFETCH(QString, description);
    QFETCH(QString, reason);
    QFETCH(QString, debugInfo);
    QFETCH(QStringList, lastEntries);
    m_server->setDeviceCodeReply(OAuthReply::raw(status, body));
    auto service = makeService();
    QSignalSpy authenticating(service.get(), &GitHubOAuthService::isAuthenticatingChanged);
    service->startDeviceFlow();
    QTRY_COMPARE(service->state(), GitHubOAuthService::State::Failed);
    QCOMPARE(authenticating, (QList<QVariantList> {{true}, {false}}));
    QCOMPARE(service->debugInfo(), debugInfo);
    QVERIFY(service->authenticationError());
    QCOMPARE(service->authenticationError()->localizedDescription(), description);
    const OAuthError* error = service->authenticationError()->oauthError();
    QVERIFY(error);
    QCOMPARE(*error, (OAuthError {u"OAuthError"_s, code, description, reason}));
    const QStringList entries = logEntries();
    QCOMPARE(entries.mid(entries.size() - lastEntries.size()), lastEntries);
    QVERIFY(!pollsAfter(60s));
}

void TestGitHubOAuthService::configurationFailures_data()
{
    QTest::addColumn<QString>("clientId");
    QTest::addColumn<QString>("webBase");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("debugInfo");
    QTest::addColumn<QString>("entry");
    QTest::newRow("no client id") << QString() << u"https://github.com"_s << u"Invalid OAuth client ID configuration"_s
                                  << QString() << u"ERROR Invalid client ID"_s;
    QTest::newRow("web base is no address") << kClientId << u"github dot com"_s << u"Invalid OAuth redirect URI"_s
                                            << u"Invalid device code URL"_s << u"ERROR Invalid device code URL"_s;
}

void TestGitHubOAuthService::configurationFailures()
{
    QFETCH(QString, clientId);
    QFETCH(QString, webBase);
    QFETCH(QString, description);
    QFETCH(QString, debugInfo);
    QFETCH(QString, entry);
    m_world->environment().oauthClientId = clientId;
    m_world->environment().endpoints = GitHubEndpoints(m_server->apiBaseUrl().toString(), webBase);
    auto service = makeService();
    service->startDeviceFlow();
    QVERIFY(!service->isAuthenticating());
    QCOMPARE(service->state(), GitHubOAuthService::State::Failed);
    QVERIFY(service->authenticationError());
    QCOMPARE(service->authenticationError()->localizedDescription(), description);
    QCOMPARE(service->authenticationError()->oauthError(), nullptr);
    QCOMPARE(service->debugInfo(), debugInfo);
    QCOMPARE(logEntries().constLast(), entry);
    QCOMPARE(m_http->requestsInFlight(), 0);
}

void TestGitHubOAuthService::startingAgainWhilePollingReplacesTheCodes()
{
    auto service = makeService();
    startPolling(*service);
    QVERIFY(!pollsAfter(3s));
    QJsonObject second = deviceCodeFields(8);
    second.insert(u"user_code"_s, u"QRST-UVWX"_s);
    m_server->setDeviceCodeReply(OAuthReply::fields(200, second));
    service->startDeviceFlow();
    QCOMPARE(service->state(), GitHubOAuthService::State::RequestingCode);
    // The first flow's timer would fire now: only the device-code request may be out.
    m_scheduler->advance(2s);
    QCOMPARE(m_http->requestsInFlight(), 1);
    QTRY_COMPARE(service->userCode(), u"QRST-UVWX"_s);
    QVERIFY(!pollsAfter(8s - 1ms));
    QVERIFY(pollsAfter(1ms));
}

void TestGitHubOAuthService::storedTokenStartsAuthenticatedWithoutRequests()
{
    SecureStorage(m_world->environment()).saveToken(kToken);
    m_world->console().clear();
    GitHubOAuthService service(m_world->environment());
    QVERIFY(service.isAuthenticated());
    QVERIFY(!service.isAuthenticating());
    QCOMPARE(m_world->console().lines().constLast(), u"🔐 OAuth: Found existing authentication"_s);
    QCOMPARE(m_http->requestsInFlight(), 0);
    QCOMPARE(m_scheduler->pendingCount(), 0);
}

void TestGitHubOAuthService::destroyedDuringPollingSendsAndStoresNothing()
{
    auto service = makeService();
    m_server->injectFault(FaultTarget::path(kTokenPath), Fault::delay(50ms));
    m_server->queueTokenReply(OAuthReply::success(kToken));
    startPolling(*service);
    m_scheduler->advance(5s);
    QTRY_COMPARE(m_server->requestsTo(kTokenPath).size(), 1);
    service.reset();
    QTRY_COMPARE(m_http->requestsInFlight(), 0);
    QTest::qWait(100);
    QVERIFY(!pollsAfter(60s));
    QCOMPARE(m_server->requestsTo(kTokenPath).size(), 1);
    QVERIFY(m_world->console().linesStartingWith(u"✅"_s).isEmpty());
    QCOMPARE(SessionToken::stored(), std::nullopt);
}

void TestGitHubOAuthService::noSecretInAnyLine()
{
    const QString secretCode = u"SECRET-DEVICE-CODE-0123456789abcdef"_s;
    const QString secretToken = u"gho_SECRETTOKEN0123456789"_s;
    QJsonObject reply = deviceCodeFields(5);
    reply.insert(u"device_code"_s, secretCode);
    m_server->setDeviceCodeReply(OAuthReply::fields(200, reply));
    m_server->queueTokenReply(OAuthReply::pending());
    m_server->queueTokenReply(OAuthReply::error(u"incorrect_device_code"_s, u"Bad code"_s));
    m_server->queueTokenReply(OAuthReply::slowDown(10));
    m_server->queueTokenReply(OAuthReply::success(secretToken));
    auto service = makeService();
    startPolling(*service);
    QVERIFY(pollsAfter(5s));
    QVERIFY(pollsAfter(5s));
    QVERIFY(pollsAfter(5s));
    QVERIFY(pollsAfter(10s));
    QCOMPARE(service->state(), GitHubOAuthService::State::Succeeded);
    // A failing reply that still carries a code is logged whole, too.
    reply.remove(u"user_code"_s);
    m_server->setDeviceCodeReply(OAuthReply::fields(200, reply));
    service->startDeviceFlow();
    QTRY_COMPARE(service->state(), GitHubOAuthService::State::Failed);

    logEntries();
    const QStringList lines = m_world->console().lines() + m_world->logEcho().lines();
    QVERIFY(lines.size() > 25);
    for (const QString& line : lines) {
        QVERIFY2(!line.contains(secretCode) && !line.contains(secretToken), qPrintable(line));
        QVERIFY2(!line.contains(u"SECRET"_s), qPrintable(line));
    }
}

void TestGitHubOAuthService::formBody_data()
{
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("spaces become %20, colons stay") << Fields {{u"scope"_s, u"notifications repo read:user"_s}}
                                                    << QByteArray("scope=notifications%20repo%20read:user");
    QTest::newRow("fields joined with & in order")
        << Fields {{u"client_id"_s, u"Iv1.abc"_s}, {u"grant_type"_s, u"urn:ietf:params:oauth:grant-type:device_code"_s}}
        << QByteArray("client_id=Iv1.abc&grant_type=urn:ietf:params:oauth:grant-type:device_code");
    QTest::newRow("& = + # cannot split or alter a field")
        << Fields {{u"a&b"_s, u"x=1+2#3"_s}} << QByteArray("a%26b=x%3D1%2B2%233");
    QTest::newRow("non-ASCII as UTF-8") << Fields {{u"name"_s, u"café"_s}} << QByteArray("name=caf%C3%A9");
}

void TestGitHubOAuthService::formBody()
{
    QFETCH(Fields, fields);
    QFETCH(QByteArray, body);
    QCOMPARE(::formBody(fields), body);
}

void TestGitHubOAuthService::maskedHidesSecrets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("JSON device code") << uR"({"device_code":"3584d8","user_code":"WDJB-MJHT"})"_s
                                      << uR"({"device_code":"<redacted>","user_code":"WDJB-MJHT"})"_s;
    QTest::newRow("JSON token with spaces and an escaped quote")
        << uR"({ "access_token" : "gho_a\"b", "scope": "repo" })"_s
        << uR"({ "access_token" : "<redacted>", "scope": "repo" })"_s;
    QTest::newRow("form body") << u"access_token=gho_1&refresh_token=ghr_2&scope=repo"_s
                               << u"access_token=<redacted>&refresh_token=<redacted>&scope=repo"_s;
    QTest::newRow("form body, value repeated in another field")
        << u"device_code=3584d835&note=code+3584d835"_s << u"device_code=<redacted>&note=code+<redacted>"_s;
    QTest::newRow("escaped key, value repeated elsewhere")
        << uR"({"device\u005fcode":"3584d835","note":"code 3584d835"})"_s
        << uR"({"device\u005fcode":"<redacted>","note":"code <redacted>"})"_s;
    QTest::newRow("no secret: unchanged")
        << uR"({"error":"slow_down","interval":10})"_s << uR"({"error":"slow_down","interval":10})"_s;
}

void TestGitHubOAuthService::maskedHidesSecrets()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(OAuthLogText::masked(text), shown);
}

void TestGitHubOAuthService::loggedObjectHidesSecrets_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("shown");
    QTest::newRow("device code under its key") << QByteArray(R"({"user_code":"WDJB-MJHT","device_code":"3584d8"})")
                                               << uR"({"device_code":"<redacted>","user_code":"WDJB-MJHT"})"_s;
    QTest::newRow("device code repeated under another key")
        << QByteArray(R"({"device_code":"3584d8","note":"code 3584d8"})")
        << uR"({"device_code":"<redacted>","note":"code <redacted>"})"_s;
}

void TestGitHubOAuthService::loggedObjectHidesSecrets()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, shown);
    QCOMPARE(OAuthLogText::object(QJsonDocument::fromJson(reply).object()), shown);
}

void TestGitHubOAuthService::clientIdFromTheEnvironmentWins()
{
    QProcessEnvironment environment;
    const QString builtIn = resolveOAuthClientId(environment);
    environment.insert(u"TIDEWHELK_CLIENT_ID"_s, u"  "_s);
    QCOMPARE(resolveOAuthClientId(environment), builtIn);
    environment.insert(u"TIDEWHELK_CLIENT_ID"_s, u" Iv1.0a1b2c3d4e5f6a7b\n"_s);
    QCOMPARE(resolveOAuthClientId(environment), u"Iv1.0a1b2c3d4e5f6a7b"_s);
}

void TestGitHubOAuthService::clientIdPerServer_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("ids"); // TIDEWHELK_CLIENT_IDS
    QTest::addColumn<QString>("expected");

    const QString pairs = u"github.example.com=Iv1.enterprise, 127.0.0.1:8080=Iv1.loopback  ghe.test=Iv1.test"_s;
    QTest::newRow("github.com: the first id") << u"github.com"_s << pairs << u"Iv1.first"_s;
    QTest::newRow("the first account's server: the first id") << u"first.example.com"_s << QString() << u"Iv1.first"_s;
    QTest::newRow("another server, listed") << u"github.example.com"_s << pairs << u"Iv1.enterprise"_s;
    QTest::newRow("host with a port") << u"127.0.0.1:8080"_s << pairs << u"Iv1.loopback"_s;
    QTest::newRow("separated by a space") << u"ghe.test"_s << pairs << u"Iv1.test"_s;
    QTest::newRow("case does not matter") << u"GitHub.Example.com"_s << pairs << u"Iv1.enterprise"_s;
    QTest::newRow("another server, not listed: none") << u"other.example.com"_s << pairs << QString();
    QTest::newRow("another port is another server") << u"127.0.0.1:9090"_s << pairs << QString();
    QTest::newRow("no list: none") << u"github.example.com"_s << QString() << QString();
    QTest::newRow("pair without an id") << u"github.example.com"_s << u"github.example.com="_s << QString();
}

void TestGitHubOAuthService::clientIdPerServer()
{
    QFETCH(QString, host);
    QFETCH(QString, ids);
    QFETCH(QString, expected);
    QProcessEnvironment environment;
    environment.insert(u"TIDEWHELK_CLIENT_IDS"_s, ids);
    QCOMPARE(resolveOAuthClientId(host, u"first.example.com"_s, u"Iv1.first"_s, environment), expected);
}

QTEST_GUILESS_MAIN(TestGitHubOAuthService)
#include "tst_githuboauthservice.moc"
