#include "AppProcess.h"
#include "SessionToken.h"

#include <QTest>

#include <signal.h>

using namespace Qt::StringLiterals;

namespace {

const QString kToken = u"gho_16C7e42F292c6912E7710c838347Ae178B4a"_s;
const QString kDeviceCode = u"3584d83530557fdd1f46af8289938c8ef79f9dc5"_s;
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

    std::unique_ptr<AppProcess> m_app;
    FakeGitHub* m_server = nullptr;
    QProcess* m_process = nullptr;
};

void TestTerminalSignIn::init()
{
    if (!SessionToken::inKeyringTestSession())
        QSKIP("Writes the token item of the keyring: run it through scripts/with-test-session");
    m_app = std::make_unique<AppProcess>(QStringLiteral(TIDEWHELK_EXECUTABLE));
    m_server = &m_app->server();
    m_process = &m_app->process();
}

void TestTerminalSignIn::cleanup()
{
    m_app.reset();
}

OAuthReply TestTerminalSignIn::deviceCodeReply(int interval) const
{
    return OAuthReply::deviceCode(
        m_server->url().toString() + u"/login/device"_s, kDeviceCode, u"WDJB-MJHT"_s, 900, interval);
}

void TestTerminalSignIn::startSignIn(const OAuthReply& deviceCodeReply)
{
    m_server->setDeviceCodeReply(deviceCodeReply);
    QProcessEnvironment environment;
    environment.insert(u"TIDEWHELK_CLIENT_ID"_s, u"Iv1.0a1b2c3d4e5f6a7b"_s);
    m_app->start({u"--sign-in"_s}, environment);
    QVERIFY(m_process->waitForStarted());
}

void TestTerminalSignIn::outcome_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("stored");
    QTest::newRow("authorized after one pending poll: token stored")
        << u"authorized"_s << 0 << u"Signed in to GitHub; the token is stored."_s << true;
    QTest::newRow("denied: nothing stored")
        << u"denied"_s << 1 << u"Sign-in failed: User denied authorization"_s << false;
    QTest::newRow("expired: nothing stored") << u"expired"_s << 1 << u"Sign-in failed: Device code expired"_s << false;
    QTest::newRow("device code refused with 404")
        << u"refused"_s << 1 << u"Sign-in failed: GitHub returned HTTP 404"_s << false;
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

    QVERIFY(m_app->waitForExit(kTimeoutMs));
    QCOMPARE(m_process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_process->exitCode(), exitCode);
    const QString output = m_app->output();
    const QString errors = QString::fromUtf8(m_process->readAllStandardError());
    QVERIFY2((exitCode == 0 ? output : errors).split(u'\n').contains(message), qPrintable(output + errors));
    if (script != QLatin1String("refused")) {
        QVERIFY(output.split(u'\n').contains(
            u"To sign in, open "_s + m_server->url().toString() + u"/login/device and enter the code WDJB-MJHT"_s));
        QCOMPARE(m_server->requestsTo(u"/login/oauth/access_token"_s).size(), 2);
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
    QTRY_VERIFY_WITH_TIMEOUT(m_app->output().contains(u"Waiting for GitHub"_s), kTimeoutMs);
    QCOMPARE(::kill(static_cast<pid_t>(m_process->processId()), signalNumber), 0);
    QVERIFY(m_app->waitForExit(kTimeoutMs));
    QCOMPARE(m_process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_process->exitCode(), 128 + signalNumber);
    QCOMPARE(
        QString::fromUtf8(m_process->readAllStandardError()).trimmed(), u"Sign-in cancelled; no token was stored."_s);
    QVERIFY(m_server->requestsTo(u"/login/oauth/access_token"_s).isEmpty());
    QCOMPARE(SessionToken::stored(), std::nullopt);
}

QTEST_GUILESS_MAIN(TestTerminalSignIn)
#include "tst_terminalsignin.moc"
