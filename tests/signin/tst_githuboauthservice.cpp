#include "ConsoleCapture.h"
#include "FakeGitHub.h"
#include "TestHome.h"
#include "VirtualScheduler.h"
#include "core/Environment.h"
#include "github/HttpTransport.h"
#include "signin/GitHubOAuthService.h"
#include "storage/DebugLogger.h"
#include "storage/PreferenceStore.h"
#include "storage/SecureStorage.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

const QString kDeviceCodePath = QStringLiteral("/login/device/code");
const QString kTokenPath = QStringLiteral("/login/oauth/access_token");
const QString kClientId = QStringLiteral("Iv1.0a1b2c3d4e5f6a7b");
const QString kDeviceCode = QStringLiteral("3584d83530557fdd1f46af8289938c8ef79f9dc5");
const QString kToken = QStringLiteral("gho_16C7e42F292c6912E7710c838347Ae178B4a");

// The service reads and writes the keyring item of the session: only ever the
// throw-away one of scripts/with-test-session, never a desktop's.
bool inTestSession()
{
    return !qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
}

QJsonObject deviceCodeFields(std::optional<int> interval)
{
    QJsonObject fields {{QStringLiteral("device_code"), kDeviceCode},
        {QStringLiteral("user_code"), QStringLiteral("WDJB-MJHT")},
        {QStringLiteral("verification_uri"), QStringLiteral("https://github.com/login/device")},
        {QStringLiteral("expires_in"), 900}};
    if (interval)
        fields.insert(QStringLiteral("interval"), *interval);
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

private:
    std::unique_ptr<GitHubOAuthService> makeService();
    // Starts a flow against the scripted device-code reply and waits until it polls.
    void startPolling(GitHubOAuthService& service);
    // Moves the clock by `step` and says whether that sent a poll; waits for its answer.
    bool pollsAfter(std::chrono::milliseconds step);
    // The debug-log entries so far, as "LEVEL message".
    QStringList logEntries();
    std::optional<QString> storedToken();

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<VirtualScheduler> m_scheduler;
    ConsoleCapture m_console;
    ConsoleCapture m_logEcho;
    std::unique_ptr<DebugLogger> m_logger;
    std::unique_ptr<PreferenceStore> m_preferences;
    std::unique_ptr<HttpTransport> m_http;
    std::unique_ptr<FakeGitHub> m_server;
    Environment m_environment;
};

void TestGitHubOAuthService::init()
{
    if (!inTestSession())
        QSKIP("Writes the token item of the keyring: run it through scripts/with-test-session");
    m_home = std::make_unique<TestHome>();
    m_scheduler = std::make_unique<VirtualScheduler>();
    m_console.clear();
    m_logEcho.clear();
    m_logger = std::make_unique<DebugLogger>(*m_scheduler, m_logEcho);
    m_preferences = std::make_unique<PreferenceStore>();
    m_http = std::make_unique<HttpTransport>(*m_scheduler, m_home->cacheHome());
    m_server = std::make_unique<FakeGitHub>();
    QVERIFY(m_server->listen());
    m_server->setDeviceCodeReply(OAuthReply::fields(200, deviceCodeFields(std::nullopt)));
    m_environment = Environment {m_scheduler.get(), &m_console, m_logger.get(), m_preferences.get(), m_http.get(),
        GitHubEndpoints(m_server->apiBaseUrl().toString(), m_server->webBaseUrl().toString()), kClientId};
    SecureStorage(m_environment).deleteToken();
    m_console.clear();
}

void TestGitHubOAuthService::cleanup()
{
    if (!m_server)
        return;
    SecureStorage(m_environment).deleteToken();
    m_server.reset();
    m_http.reset();
    m_preferences.reset();
    m_logger.reset();
    m_scheduler.reset();
    m_home.reset();
}

std::unique_ptr<GitHubOAuthService> TestGitHubOAuthService::makeService()
{
    auto service = std::make_unique<GitHubOAuthService>(m_environment);
    m_console.clear();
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
    for (const LogEntry& entry : m_logger->logs()) {
        if (entry.source == QLatin1String("OAuth"))
            entries.append(rawValue(entry.level) + u' ' + entry.message);
    }
    return entries;
}

std::optional<QString> TestGitHubOAuthService::storedToken()
{
    ConsoleCapture quiet;
    Environment environment = m_environment;
    environment.console = &quiet;
    return SecureStorage(environment).getToken();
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
    QVERIFY(entries[6].startsWith(QStringLiteral("DEBUG Response Headers: [\"Cache-Control\": \"no-store\"")));
    entries.removeAt(6);
    const QString reply
        = QStringLiteral("{\"device_code\":\"<redacted>\",\"expires_in\":900,\"user_code\":\"WDJB-MJHT\","
                         "\"verification_uri\":\"https://github.com/login/device\"}");
    QCOMPARE(entries,
        (QStringList {QStringLiteral("INFO Starting device flow authentication"),
            QStringLiteral("INFO Requesting device code from: ") + m_server->url().toString() + kDeviceCodePath,
            QStringLiteral("DEBUG Request body: client_id=") + kClientId
                + QStringLiteral("&scope=notifications%20repo%20read:user"),
            QStringLiteral("DEBUG Client ID: ") + kClientId,
            QStringLiteral("DEBUG Scopes: notifications repo read:user"), QStringLiteral("DEBUG HTTP Status Code: 200"),
            QStringLiteral("DEBUG HTTP Status: 200"), QStringLiteral("DEBUG Raw response: ") + reply,
            QStringLiteral("DEBUG Device code response: ") + reply, QStringLiteral("SUCCESS Device code received"),
            QStringLiteral("INFO User code: WDJB-MJHT"),
            QStringLiteral("INFO Verification URL: https://github.com/login/device")}));

    QCOMPARE(m_console.lines(),
        (QStringList {QStringLiteral("🔄 OAuth: Started polling for authorization (interval: 5s)"),
            QStringLiteral("✅ OAuth: Successfully obtained access token via device flow"),
            QStringLiteral("Token saved securely in Keychain."), QStringLiteral("🔐 OAuth: Token stored securely"),
            QStringLiteral("✅ OAuth: Device flow authentication complete - isAuthenticated = true")}));
    QVERIFY(service->isAuthenticated());
    QVERIFY(!service->isAuthenticating());
    QCOMPARE(service->userCode(), std::nullopt);
    QCOMPARE(service->verificationURI(), std::nullopt);
    QCOMPARE(storedToken(), kToken);
    QVERIFY(!pollsAfter(60s));
}

void TestGitHubOAuthService::pollingPeriod_data()
{
    QTest::addColumn<std::optional<int>>("replyInterval");
    QTest::addColumn<int>("period");
    QTest::newRow("no interval in the reply: every 5 s") << std::optional<int>() << 5;
    QTest::newRow("interval 8 in the reply: every 8 s") << std::optional<int>(8) << 8;
}

void TestGitHubOAuthService::pollingPeriod()
{
    QFETCH(std::optional<int>, replyInterval);
    QFETCH(int, period);
    m_server->setDeviceCodeReply(OAuthReply::fields(200, deviceCodeFields(replyInterval)));
    auto service = makeService();
    startPolling(*service);
    QCOMPARE(m_console.lines(),
        QStringList {QStringLiteral("🔄 OAuth: Started polling for authorization (interval: %1s)").arg(period)});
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
    QCOMPARE(m_console.lines(),
        (QStringList {QStringLiteral("🔄 OAuth: Started polling for authorization (interval: 5s)"),
            QStringLiteral("⚠️ OAuth: Rate limited, increasing poll interval"),
            QStringLiteral("🔄 OAuth: Started polling for authorization (interval: 10s)"),
            QStringLiteral("⚠️ OAuth: Rate limited, increasing poll interval"),
            QStringLiteral("🔄 OAuth: Started polling for authorization (interval: 15s)"),
            QStringLiteral("⏳ OAuth: Authorization pending...")}));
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
    QCOMPARE(m_console.lines().constLast(), QStringLiteral("⏳ OAuth: Authorization pending..."));
    for (QSignalSpy* spy : spies)
        QCOMPARE(spy->count(), 0);
    qDeleteAll(spies);
    QCOMPARE(service->debugInfo(), QStringLiteral("Device code received! User code: WDJB-MJHT"));
    QVERIFY(pollsAfter(5s));
}

void TestGitHubOAuthService::pollRepliesThatKeepPolling_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("line");
    QTest::newRow("other error with a description: only the description")
        << QByteArray(
               R"({"error":"incorrect_device_code","error_description":"The device_code provided is not valid."})")
        << QStringLiteral("❌ OAuth: Device flow error: The device_code provided is not valid.");
    QTest::newRow("other error without description")
        << QByteArray(R"({"error":"device_flow_disabled"})")
        << QStringLiteral("❌ OAuth: Unknown device flow error: device_flow_disabled");
    QTest::newRow("empty body") << QByteArray() << QStringLiteral("❌ OAuth: No data received during polling");
    QTest::newRow("not JSON") << QByteArray("error=authorization_pending")
                              << QStringLiteral("❌ OAuth: Error parsing polling response: illegal value");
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
    m_console.clear();
    QVERIFY(pollsAfter(5s));
    QCOMPARE(m_console.lines(), line.isEmpty() ? QStringList() : QStringList {line});
    QCOMPARE(service->state(), GitHubOAuthService::State::Polling);
    QVERIFY(pollsAfter(5s));
}

void TestGitHubOAuthService::expiryAndDenialEndTheFlow_data()
{
    QTest::addColumn<bool>("expired");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("line");
    QTest::newRow("expired_token") << true << 4 << QStringLiteral("Device code expired")
                                   << QStringLiteral("❌ OAuth: Device code expired");
    QTest::newRow("access_denied") << false << 5 << QStringLiteral("User denied authorization")
                                   << QStringLiteral("❌ OAuth: User denied authorization");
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
    QCOMPARE(m_console.lines().constLast(), line);
    QCOMPARE(service->state(), GitHubOAuthService::State::Failed);
    QVERIFY(!service->isAuthenticating());
    QVERIFY(!service->isAuthenticated());
    QVERIFY(service->authenticationError());
    QCOMPARE(service->authenticationError()->localizedDescription(), description);
    const OAuthError* error = service->authenticationError()->oauthError();
    QVERIFY(error);
    QCOMPARE(*error, (OAuthError {QStringLiteral("OAuthError"), code, description, std::nullopt}));
    QVERIFY(!pollsAfter(60s));
    QCOMPARE(storedToken(), std::nullopt);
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

    QTest::newRow("HTTP 404") << 404 << QByteArray(R"({"error":"Not Found"})") << 404
                              << QStringLiteral("GitHub returned HTTP 404")
                              << QStringLiteral("Device code request failed")
                              << QStringLiteral("GitHub returned HTTP 404")
                              << QStringList {QStringLiteral("ERROR GitHub returned HTTP 404"),
                                     QStringLiteral(R"(DEBUG Error response body: {"error":"Not Found"})")};
    QTest::newRow("error without error_description")
        << 200 << QByteArray(R"({"error":"unauthorized_client"})") << 3
        << QStringLiteral("GitHub API Error: Unknown error") << QStringLiteral("Error type: unauthorized_client")
        << QStringLiteral("GitHub API Error: Unknown error")
        << QStringList {QStringLiteral("ERROR GitHub API error: unauthorized_client - Unknown error")};
    QTest::newRow("missing verification_uri: the keys it had")
        << 200 << QByteArray(R"({"device_code":"dc1","user_code":"AB-CD","interval":5})") << 4
        << QStringLiteral("Invalid device code response from GitHub")
        << QStringLiteral("Missing required fields: device_code, user_code, or verification_uri")
        << QStringLiteral("Invalid device code response: missing required fields")
        << QStringList {QStringLiteral("ERROR Missing required fields in device code response"),
               QStringLiteral("DEBUG Available keys: device_code, interval, user_code")};
    QTest::newRow("empty body") << 200 << QByteArray() << 2 << QStringLiteral("No data received from GitHub")
                                << QStringLiteral("Empty response from device code request")
                                << QStringLiteral("No data received from GitHub")
                                << QStringList {QStringLiteral("ERROR No data received from device code request")};
    QTest::newRow("form-encoded instead of JSON")
        << 200 << QByteArray("device_code=dc1&user_code=AB-CD") << 6
        << QStringLiteral("JSON parsing error: illegal value") << QStringLiteral("Unable to parse GitHub response")
        << QStringLiteral("JSON parsing error: illegal value")
        << QStringList {QStringLiteral("DEBUG Raw response: device_code=<redacted>&user_code=AB-CD"),
               QStringLiteral("ERROR JSON parsing error: illegal value")};
    QTest::newRow("an array") << 200 << QByteArray("[]") << 5 << QStringLiteral("Failed to parse GitHub response")
                              << QStringLiteral("Response is not valid JSON")
                              << QStringLiteral("Failed to parse GitHub response")
                              << QStringList {QStringLiteral("ERROR Failed to parse device code response as JSON")};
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
    QCOMPARE(*error, (OAuthError {QStringLiteral("OAuthError"), code, description, reason}));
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
    QTest::newRow("no client id") << QString() << QStringLiteral("https://github.com")
                                  << QStringLiteral("Invalid OAuth client ID configuration") << QString()
                                  << QStringLiteral("ERROR Invalid client ID");
    QTest::newRow("web base is no address")
        << kClientId << QStringLiteral("github dot com") << QStringLiteral("Invalid OAuth redirect URI")
        << QStringLiteral("Invalid device code URL") << QStringLiteral("ERROR Invalid device code URL");
}

void TestGitHubOAuthService::configurationFailures()
{
    QFETCH(QString, clientId);
    QFETCH(QString, webBase);
    QFETCH(QString, description);
    QFETCH(QString, debugInfo);
    QFETCH(QString, entry);
    m_environment.oauthClientId = clientId;
    m_environment.endpoints = GitHubEndpoints(m_server->apiBaseUrl().toString(), webBase);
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
    second.insert(QStringLiteral("user_code"), QStringLiteral("QRST-UVWX"));
    m_server->setDeviceCodeReply(OAuthReply::fields(200, second));
    service->startDeviceFlow();
    QCOMPARE(service->state(), GitHubOAuthService::State::RequestingCode);
    // The first flow's timer would fire now: only the device-code request may be out.
    m_scheduler->advance(2s);
    QCOMPARE(m_http->requestsInFlight(), 1);
    QTRY_COMPARE(service->userCode(), QStringLiteral("QRST-UVWX"));
    QVERIFY(!pollsAfter(8s - 1ms));
    QVERIFY(pollsAfter(1ms));
}

void TestGitHubOAuthService::storedTokenStartsAuthenticatedWithoutRequests()
{
    SecureStorage(m_environment).saveToken(kToken);
    m_console.clear();
    GitHubOAuthService service(m_environment);
    QVERIFY(service.isAuthenticated());
    QVERIFY(!service.isAuthenticating());
    QCOMPARE(m_console.lines().constLast(), QStringLiteral("🔐 OAuth: Found existing authentication"));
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
    QVERIFY(m_console.linesStartingWith(QStringLiteral("✅")).isEmpty());
    QCOMPARE(storedToken(), std::nullopt);
}

void TestGitHubOAuthService::noSecretInAnyLine()
{
    const QString secretCode = QStringLiteral("SECRET-DEVICE-CODE-0123456789abcdef");
    const QString secretToken = QStringLiteral("gho_SECRETTOKEN0123456789");
    QJsonObject reply = deviceCodeFields(5);
    reply.insert(QStringLiteral("device_code"), secretCode);
    m_server->setDeviceCodeReply(OAuthReply::fields(200, reply));
    m_server->queueTokenReply(OAuthReply::pending());
    m_server->queueTokenReply(OAuthReply::error(QStringLiteral("incorrect_device_code"), QStringLiteral("Bad code")));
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
    reply.remove(QStringLiteral("user_code"));
    m_server->setDeviceCodeReply(OAuthReply::fields(200, reply));
    service->startDeviceFlow();
    QTRY_COMPARE(service->state(), GitHubOAuthService::State::Failed);

    logEntries();
    const QStringList lines = m_console.lines() + m_logEcho.lines();
    QVERIFY(lines.size() > 25);
    for (const QString& line : lines) {
        QVERIFY2(!line.contains(secretCode) && !line.contains(secretToken), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("SECRET")), qPrintable(line));
    }
}

QTEST_GUILESS_MAIN(TestGitHubOAuthService)
#include "tst_githuboauthservice.moc"
