#include "FakeGitHub.h"
#include "SessionToken.h"
#include "TestHome.h"

#include <QProcess>
#include <QTest>

#include <memory>
#include <signal.h>

namespace {

const QString kToken = QStringLiteral("gho_16C7e42F292c6912E7710c838347Ae178B4a");
const QString kDeviceCode = QStringLiteral("3584d83530557fdd1f46af8289938c8ef79f9dc5");
constexpr int kTimeoutMs = 20000;

} // namespace

// Runs `tidewhelk --sign-in` as the user would, against the fake GitHub.
class TestTerminalSignIn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void outcome_data();
    void outcome();
    void interruptionCancels_data();
    void interruptionCancels();

private:
    // GitHub's example reply, asking for polls every `interval` seconds.
    OAuthReply deviceCodeReply(int interval) const;
    void startSignIn(const OAuthReply& deviceCodeReply);
    QString standardOutput();

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<FakeGitHub> m_server;
    std::unique_ptr<QProcess> m_process;
    QString m_output;
};

void TestTerminalSignIn::init()
{
    if (!SessionToken::inKeyringTestSession())
        QSKIP("Writes the token item of the keyring: run it through scripts/with-test-session");
    m_home = std::make_unique<TestHome>();
    m_server = std::make_unique<FakeGitHub>();
    QVERIFY(m_server->listen());
    m_output.clear();
    SessionToken::remove();
}

void TestTerminalSignIn::cleanup()
{
    if (!m_server)
        return;
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished();
    }
    m_process.reset();
    SessionToken::remove();
    m_server.reset();
    m_home.reset();
}

OAuthReply TestTerminalSignIn::deviceCodeReply(int interval) const
{
    return OAuthReply::deviceCode(m_server->url().toString() + QStringLiteral("/login/device"), kDeviceCode,
        QStringLiteral("WDJB-MJHT"), 900, interval);
}

void TestTerminalSignIn::startSignIn(const OAuthReply& deviceCodeReply)
{
    m_server->setDeviceCodeReply(deviceCodeReply);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TIDEWHELK_WEB_URL"), m_server->url().toString());
    environment.insert(QStringLiteral("TIDEWHELK_API_URL"), m_server->apiBaseUrl().toString());
    environment.insert(QStringLiteral("TIDEWHELK_CLIENT_ID"), QStringLiteral("Iv1.0a1b2c3d4e5f6a7b"));
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(environment);
    m_process->start(QStringLiteral(TIDEWHELK_EXECUTABLE), {QStringLiteral("--sign-in")});
    QVERIFY(m_process->waitForStarted());
}

QString TestTerminalSignIn::standardOutput()
{
    m_output += QString::fromUtf8(m_process->readAllStandardOutput());
    return m_output;
}

void TestTerminalSignIn::outcome_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("stored");
    QTest::newRow("authorized after one pending poll: token stored")
        << QStringLiteral("authorized") << 0 << QStringLiteral("Signed in to GitHub; the token is stored.") << true;
    QTest::newRow("denied: nothing stored")
        << QStringLiteral("denied") << 1 << QStringLiteral("Sign-in failed: User denied authorization") << false;
    QTest::newRow("expired: nothing stored")
        << QStringLiteral("expired") << 1 << QStringLiteral("Sign-in failed: Device code expired") << false;
    QTest::newRow("device code refused with 404")
        << QStringLiteral("refused") << 1 << QStringLiteral("Sign-in failed: GitHub returned HTTP 404") << false;
}

void TestTerminalSignIn::outcome()
{
    QFETCH(QString, script);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(bool, stored);
    m_server->queueTokenReply(OAuthReply::pending());
    if (script == QLatin1String("authorized"))
        m_server->queueTokenReply(OAuthReply::success(kToken));
    else if (script == QLatin1String("denied"))
        m_server->queueTokenReply(OAuthReply::denied());
    else if (script == QLatin1String("expired"))
        m_server->queueTokenReply(OAuthReply::expired());
    startSignIn(
        script == QLatin1String("refused") ? OAuthReply::raw(404, R"({"error":"Not Found"})") : deviceCodeReply(0));

    QTRY_COMPARE_WITH_TIMEOUT(m_process->state(), QProcess::NotRunning, kTimeoutMs);
    QCOMPARE(m_process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_process->exitCode(), exitCode);
    const QString output = standardOutput();
    const QString errors = QString::fromUtf8(m_process->readAllStandardError());
    QVERIFY2((exitCode == 0 ? output : errors).split(u'\n').contains(message), qPrintable(output + errors));
    if (script != QLatin1String("refused")) {
        QVERIFY(output.split(u'\n').contains(QStringLiteral("To sign in, open ") + m_server->url().toString()
            + QStringLiteral("/login/device and enter the code WDJB-MJHT")));
        QCOMPARE(m_server->requestsTo(QStringLiteral("/login/oauth/access_token")).size(), 2);
    }
    QVERIFY(!output.contains(kDeviceCode) && !output.contains(kToken));
    QCOMPARE(SessionToken::stored(), stored ? std::optional<QString>(kToken) : std::nullopt);
}

void TestTerminalSignIn::interruptionCancels_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("Ctrl-C") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
}

void TestTerminalSignIn::interruptionCancels()
{
    QFETCH(int, signalNumber);
    m_server->queueTokenReply(OAuthReply::success(kToken));
    // Five seconds before the first poll: the signal comes long before it.
    startSignIn(deviceCodeReply(5));
    QTRY_VERIFY_WITH_TIMEOUT(standardOutput().contains(QStringLiteral("Waiting for GitHub")), kTimeoutMs);
    QCOMPARE(::kill(static_cast<pid_t>(m_process->processId()), signalNumber), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_process->state(), QProcess::NotRunning, kTimeoutMs);
    QCOMPARE(m_process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_process->exitCode(), 128 + signalNumber);
    QCOMPARE(QString::fromUtf8(m_process->readAllStandardError()).trimmed(),
        QStringLiteral("Sign-in cancelled; no token was stored."));
    QVERIFY(m_server->requestsTo(QStringLiteral("/login/oauth/access_token")).isEmpty());
    QCOMPARE(SessionToken::stored(), std::nullopt);
}

QTEST_GUILESS_MAIN(TestTerminalSignIn)
#include "tst_terminalsignin.moc"
