#include "AppProcess.h"
#include "FeedSteps.h"
#include "SessionToken.h"
#include "Wait.h"
#include "github/Issue.h"
#include "github/Notification.h"
#include "storage/PreferenceKeys.h"
#include "storage/PreferenceStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QString kToken = u"ghp_headless"_s;
const QString kRepository = u"octocat/Hello-World"_s;
const QString kIssuedToken = u"gho_16C7e42F292c6912E7710c838347Ae178B4a"_s;
const QString kDeviceCode = u"3584d83530557fdd1f46af8289938c8ef79f9dc5"_s;
constexpr int kTimeoutMs = 20000;

} // namespace

// Runs `tidewhelk --headless` and `tidewhelk --sign-in` as a user or a script would,
// against the fake GitHub.
class TestApp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void syncsRefreshesStoresAndExitsZero();
    void exitCode_data();
    void exitCode();
    void signInNeededOutranksFailures_data();
    void signInNeededOutranksFailures();
    void addAssignment_data();
    void addAssignment();
    void signInOutcome_data();
    void signInOutcome();
    void signInInterruptionCancels_data();
    void signInInterruptionCancels();
    void withoutADisplayTheWindowPointsAtHeadless();
    void laterLaunchesHandTheirURLToTheRunningWindow();
    void headlessRunsHoldTheProfileAlone();
    void aRunningWindowTakesAddedAssignments();

private:
    void addPullRequestThread();
    void addMergedAssignment();
    // GitHub's example reply, asking for polls every `interval` seconds.
    OAuthReply deviceCodeReply(int interval) const;
    void startSignIn(const OAuthReply& deviceCodeReply);
    struct Launch
    {
        int exitCode = -1;
        QString output;
        QString errors;
    };
    // Runs another launch beside the program to its end.
    Launch launchAgain(const QStringList& arguments, const QProcessEnvironment& environment);
    // An environment with a runtime directory of its own, so that no window of the user's
    // session answers the program's hand-overs.
    QProcessEnvironment privateRuntime(const QTemporaryDir& runtime) const;

    std::unique_ptr<AppProcess> m_app;
    FakeGitHub* m_server = nullptr;
    QProcess* m_process = nullptr;
};

void TestApp::init()
{
    if (!SessionToken::inKeyringTestSession())
        QSKIP("Writes the token item of the keyring: run it through scripts/with-test-session");
    m_app = std::make_unique<AppProcess>(QStringLiteral(TIDEWHELK_EXECUTABLE));
    m_server = &m_app->server();
    m_process = &m_app->process();
    m_server->setToken(kToken);
}

void TestApp::cleanup()
{
    m_app.reset();
}

void TestApp::addPullRequestThread()
{
    FeedSteps::addPullRequestThread(*m_server,
        {.id = u"1"_s,
            .number = 7,
            .updatedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate),
            .repository = kRepository,
            .title = u"Teach the parser"_s,
            .reviewState = u"CHANGES_REQUESTED"_s,
            .statusState = u"pending"_s});
}

void TestApp::addMergedAssignment()
{
    const GitHubPayloads payloads = m_server->payloads();
    m_server->addAssignedIssue(payloads.issue({.id = 9,
        .repository = kRepository,
        .number = 9,
        .title = u"Ship the reader"_s,
        .pullRequest = true,
        .updatedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}));
    m_server->setResource(u"/repos/"_s + kRepository + u"/pulls/9"_s,
        payloads.pullRequest({.id = 9, .repository = kRepository, .number = 9, .merged = true}));
}

void TestApp::syncsRefreshesStoresAndExitsZero()
{
    addPullRequestThread();
    addMergedAssignment();
    SessionToken::store(kToken);

    const QStringList lines = m_app->run({u"--headless"_s, u"--once"_s});
    QCOMPARE(m_process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_process->exitCode(), 0);
    QVERIFY(lines.contains(u"Loaded 0 notifications from cache."_s));
    QVERIFY(lines.contains(u"Processed 1 new notifications"_s));
    QVERIFY(lines.contains(u">>> Refreshing pull request statuses..."_s));
    // The CI and review requests may answer after the refresh closed: the run waits for them.
    QVERIFY2(lines.contains(QStringLiteral("Updated PR details for Teach the parser: CI=pending, "
                                           "Review=changes_requested")),
        qPrintable(lines.join(u'\n')));
    QVERIFY(lines.contains(u"Loaded 0 issues from cache."_s));
    QVERIFY(lines.contains(u"Processed 1 new assignments"_s));
    QVERIFY(lines.contains(u"Updated PR status: Ship the reader - merged"_s));
    QVERIFY(!lines.join(u'\n').contains(kToken));

    // What the run learnt is in the preference file for the next start.
    PreferenceStore preferences;
    const auto cache = Notification::decodeList(*preferences.data(PreferenceKeys::notificationsCacheKey));
    const auto* notifications = std::get_if<QList<NotificationPtr>>(&cache);
    QVERIFY(notifications);
    QCOMPARE(notifications->size(), 1);
    const Subject& subject = notifications->first()->subject();
    QCOMPARE(subject.state(), u"open"_s);
    QCOMPARE(subject.ciStatus(), u"pending"_s);
    QCOMPARE(subject.reviewStatus(), u"changes_requested"_s);
    QVERIFY(preferences.date(PreferenceKeys::lastPullDate));
    const auto issues = Issue::decodeList(*preferences.data(PreferenceKeys::issuesCacheKey));
    const auto* assignments = std::get_if<QList<IssuePtr>>(&issues);
    QVERIFY(assignments);
    QCOMPARE(assignments->size(), 1);
    QCOMPARE(assignments->first()->displayState(), u"merged"_s);
    QVERIFY(preferences.date(PreferenceKeys::lastPullDateAssignments));

    // A start that changes nothing, with GitHub out of reach, writes nothing.
    const QByteArray file = QFile::encodeName(PreferenceStore::defaultFilePath());
    struct stat before
    { };
    QCOMPARE(::stat(file.constData(), &before), 0);
    QProcessEnvironment unreachable;
    unreachable.insert(u"TIDEWHELK_API_URL"_s, u"http://127.0.0.1:9"_s);
    m_app->start({u"--headless"_s, u"--once"_s}, unreachable);
    QVERIFY(m_app->waitForExit());
    QCOMPARE(m_process->exitCode(), 1);
    struct stat after
    { };
    QCOMPARE(::stat(file.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

void TestApp::exitCode_data()
{
    QTest::addColumn<QString>("storedToken");
    QTest::addColumn<QString>("failingPath"); // empty: none
    QTest::addColumn<int>("failingStatus");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("line");
    const QString pulls = u"/repos/"_s + kRepository + u"/pulls/7"_s;
    QTest::newRow("no token: sign in") << QString() << QString() << 0 << 2 << u"   API Error: noToken"_s;
    QTest::newRow("revoked token: sign in") << u"ghp_revoked"_s << QString() << 0 << 2
                                            << u"   API Error: httpError(statusCode: 401, message: \"HTTP 401\")"_s;
    QTest::newRow("notifications server error") << kToken << u"/notifications"_s << 502 << 1
                                                << u"   API Error: httpError(statusCode: 502, message: \"HTTP 502\")"_s;
    QTest::newRow("pull request's status: server error")
        << kToken << pulls << 502 << 1 << u"Processed 1 new notifications"_s;
    QTest::newRow("pull request gone: as the feed expects")
        << kToken << pulls << 404 << 0 << u"Processed 1 new notifications"_s;
    QTest::newRow("assignments server error")
        << kToken << u"/issues"_s << 502 << 1
        << QStringLiteral("Error fetching assignments: The data from GitHub could not be read: Expected to decode "
                          "Array but found an object instead. (at [])");
}

void TestApp::exitCode()
{
    QFETCH(QString, storedToken);
    QFETCH(QString, failingPath);
    QFETCH(int, failingStatus);
    QFETCH(int, exitCode);
    QFETCH(QString, line);
    if (!storedToken.isEmpty())
        SessionToken::store(storedToken);
    if (failingPath.startsWith(u"/repos/"))
        addPullRequestThread();
    if (!failingPath.isEmpty())
        m_server->injectFault(FaultTarget::path(failingPath),
            Fault::reply(failingStatus, QByteArrayLiteral("{\"message\":\"Server Error\"}")), FakeGitHub::always);

    const QStringList lines = m_app->run({u"--headless"_s, u"--once"_s});
    QCOMPARE(m_process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_process->exitCode(), exitCode);
    QVERIFY2(lines.contains(line), qPrintable(lines.join(u'\n')));
}

void TestApp::signInNeededOutranksFailures_data()
{
    QTest::addColumn<QString>("refused"); // answers 401 at once
    QTest::addColumn<QString>("failing"); // answers 502 later
    QTest::newRow("refused first") << u"/notifications"_s << u"/issues"_s;
    QTest::newRow("refused last") << u"/issues"_s << u"/notifications"_s;
}

void TestApp::signInNeededOutranksFailures()
{
    QFETCH(QString, refused);
    QFETCH(QString, failing);
    SessionToken::store(kToken);
    m_server->injectFault(FaultTarget::path(refused),
        Fault::reply(401, QByteArrayLiteral("{\"message\":\"Bad credentials\"}")), FakeGitHub::always);
    m_server->injectFault(FaultTarget::path(failing),
        Fault::reply(502, QByteArrayLiteral("{\"message\":\"Server Error\"}")).delayed(std::chrono::milliseconds(300)),
        FakeGitHub::always);

    m_app->run({u"--headless"_s, u"--once"_s});
    QCOMPARE(m_process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_process->exitCode(), 2);
}

void TestApp::addAssignment_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("path"); // under the fake GitHub's web base, or a whole address
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("line"); // on standard output; empty: the sign-in hint on standard error

    QTest::newRow("added") << true << u"/octocat/Hello-World/pull/9"_s << 0 << u"Assignment added successfully"_s;
    QTest::newRow("foreign host") << true << u"https://example.org/octocat/Hello-World/pull/9"_s << 1
                                  << u"Invalid URL"_s;
    QTest::newRow("no token: sign in") << false << u"/octocat/Hello-World/pull/9"_s << 2 << QString();
}

void TestApp::addAssignment()
{
    QFETCH(bool, signedIn);
    QFETCH(QString, path);
    QFETCH(int, exitCode);
    QFETCH(QString, line);
    if (signedIn)
        SessionToken::store(kToken);
    const GitHubPayloads payloads = m_server->payloads();
    m_server->setResource(u"/repos/"_s + kRepository + u"/issues/9"_s,
        payloads.issue({.id = 9, .repository = kRepository, .number = 9, .pullRequest = true}));
    const QString address = path.startsWith(u'/') ? m_server->webBaseUrl().toString() + path : path;

    const QStringList lines = m_app->run({u"--headless"_s, u"--add-assignment"_s, address});
    QCOMPARE(m_process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_process->exitCode(), exitCode);
    if (line.isEmpty())
        QVERIFY(m_process->readAllStandardError().contains("Sign in first"));
    else
        QVERIFY2(lines.contains(line), qPrintable(lines.join(u'\n')));
    QCOMPARE(m_server->requestsTo(u"/repos/"_s + kRepository + u"/issues/9"_s).size(), exitCode == 0 ? 1 : 0);
    if (exitCode == 0) {
        const auto issues = Issue::decodeList(*PreferenceStore().data(PreferenceKeys::issuesCacheKey));
        QCOMPARE(std::get<QList<IssuePtr>>(issues).size(), 1);
    }
}

OAuthReply TestApp::deviceCodeReply(int interval) const
{
    return OAuthReply::deviceCode(
        m_server->url().toString() + u"/login/device"_s, kDeviceCode, u"WDJB-MJHT"_s, 900, interval);
}

void TestApp::startSignIn(const OAuthReply& deviceCodeReply)
{
    m_server->setDeviceCodeReply(deviceCodeReply);
    QProcessEnvironment environment;
    environment.insert(u"TIDEWHELK_CLIENT_ID"_s, u"Iv1.0a1b2c3d4e5f6a7b"_s);
    m_app->start({u"--sign-in"_s}, environment);
    QVERIFY(m_process->waitForStarted());
}

void TestApp::signInOutcome_data()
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

void TestApp::signInOutcome()
{
    QFETCH(QString, script);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(bool, stored);
    m_server->queueTokenReply(OAuthReply::pending());
    if (script == QLatin1String("authorized"))
        m_server->queueTokenReply(OAuthReply::success(kIssuedToken));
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
    QVERIFY(!output.contains(kDeviceCode) && !output.contains(kIssuedToken));
    QCOMPARE(SessionToken::stored(), stored ? std::optional<QString>(kIssuedToken) : std::nullopt);
}

void TestApp::signInInterruptionCancels_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("Ctrl-C") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
}

void TestApp::signInInterruptionCancels()
{
    QFETCH(int, signalNumber);
    m_server->queueTokenReply(OAuthReply::success(kIssuedToken));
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

void TestApp::withoutADisplayTheWindowPointsAtHeadless()
{
    QProcessEnvironment noDisplay;
    for (const QString& variable : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
        noDisplay.insert(variable, QString());
    m_app->start({}, noDisplay);
    QVERIFY(m_app->waitForExit(kTimeoutMs));
    QCOMPARE(m_process->exitCode(), 1);
    QVERIFY(m_app->output().isEmpty());
    QVERIFY(m_process->readAllStandardError().contains("needs a graphical display"));
}

TestApp::Launch TestApp::launchAgain(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess launch;
    launch.setProcessEnvironment(m_app->environmentWith(environment));
    launch.start(QStringLiteral(TIDEWHELK_EXECUTABLE), arguments);
    if (!waitUntil([&] { return launch.state() == QProcess::NotRunning; }, kTimeoutMs))
        return {};
    return {launch.exitStatus() == QProcess::NormalExit ? launch.exitCode() : -1,
        QString::fromUtf8(launch.readAllStandardOutput()), QString::fromUtf8(launch.readAllStandardError())};
}

QProcessEnvironment TestApp::privateRuntime(const QTemporaryDir& runtime) const
{
    QProcessEnvironment environment;
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    return environment;
}

// One window per session: a later launch hands its URL (or nothing, to bring the window
// to the front) to the running one through a socket in the runtime directory, and a
// socket left by a crashed instance does not block the next start.
void TestApp::laterLaunchesHandTheirURLToTheRunningWindow()
{
    SessionToken::store(kToken);
    const QTemporaryDir runtime;
    const QProcessEnvironment environment = privateRuntime(runtime);
    const QString socket = runtime.filePath(u"tidewhelk.socket"_s);
    m_app->start({}, environment);
    QVERIFY(waitUntil([&] { return QFile::exists(socket); }, kTimeoutMs));

    const QString url = u"tidewhelk://oauth/callback?code=abc&state=def"_s;
    QCOMPARE(launchAgain({url}, environment).exitCode, 0);
    QVERIFY(waitUntil([&] { return m_app->output().contains(u"ℹ️ OAuth: URL received"_s); }, kTimeoutMs));
    const QStringList lines = m_app->output().split(u'\n');
    const qsizetype first = lines.indexOf(u"🔗 ContentView: Received URL: "_s + url);
    QVERIFY2(first >= 0, qPrintable(m_app->output()));
    QCOMPARE(lines.mid(first, 4),
        (QStringList {u"🔗 ContentView: Received URL: "_s + url,
            u"✅ OAuth: Valid callback URL received in ContentView"_s, u"🔗 App: Received URL: "_s + url,
            u"ℹ️ OAuth: URL received but device flow doesn't use callbacks: "_s + url}));
    QCOMPARE(launchAgain({QString()}, environment).exitCode, 0);
    QVERIFY(waitUntil([&] { return m_app->output().contains(u"❌ Invalid URL event received"_s); }, kTimeoutMs));
    QCOMPARE(launchAgain({}, environment).exitCode, 0);
    QCOMPARE(m_process->state(), QProcess::Running);

    m_process->kill();
    QVERIFY(m_app->waitForExit(kTimeoutMs));
    QVERIFY(QFile::exists(socket));
    m_app->start({}, environment);
    QVERIFY(waitUntil([&] { return m_app->output().count(u"Loaded 0 issues from cache."_s) == 2; }, kTimeoutMs));
    QCOMPARE(launchAgain({u"https://github.com/"_s}, environment).exitCode, 0);
    QVERIFY(waitUntil(
        [&] { return m_app->output().contains(u"🔗 ContentView: Received URL: https://github.com/"_s); }, kTimeoutMs));
}

// Two writers on one profile would each save their own threads over the other's: a
// second --headless run or --add-assignment stops with the holder's name, until the
// holder dies and its lock is taken over.
void TestApp::headlessRunsHoldTheProfileAlone()
{
    SessionToken::store(kToken);
    const QTemporaryDir runtime;
    const QProcessEnvironment environment = privateRuntime(runtime);
    m_app->start({u"--headless"_s}, environment);
    QVERIFY(waitUntil([&] { return m_app->output().contains(u"Loaded 0 issues from cache."_s); }, kTimeoutMs));
    const QString holder
        = u"Tidewhelk is already running on this profile: process %1 (tidewhelk) keeps "_s.arg(m_process->processId());

    const QString address = m_server->webBaseUrl().toString() + u"/octocat/Hello-World/pull/9"_s;
    for (const QStringList& arguments :
        {QStringList {u"--headless"_s, u"--once"_s}, QStringList {u"--headless"_s, u"--add-assignment"_s, address}}) {
        const Launch second = launchAgain(arguments, environment);
        QCOMPARE(second.exitCode, 1);
        QVERIFY2(second.errors.startsWith(u"tidewhelk: "_s + holder), qPrintable(second.errors));
        QVERIFY(second.output.isEmpty());
    }

    ::kill(static_cast<pid_t>(m_process->processId()), SIGKILL);
    QVERIFY(m_app->waitForExit(kTimeoutMs));
    QCOMPARE(launchAgain({u"--headless"_s, u"--once"_s}, environment).exitCode, 0);
}

// While the window runs, it keeps the profile: --add-assignment hands the item to it and
// prints what the window's toast says; a --headless run stops.
void TestApp::aRunningWindowTakesAddedAssignments()
{
    SessionToken::store(kToken);
    const QTemporaryDir runtime;
    const QProcessEnvironment environment = privateRuntime(runtime);
    const GitHubPayloads payloads = m_server->payloads();
    m_server->setResource(u"/repos/"_s + kRepository + u"/issues/9"_s,
        payloads.issue({.id = 9, .repository = kRepository, .number = 9, .pullRequest = true}));
    m_app->start({}, environment);
    QVERIFY(waitUntil([&] { return m_app->output().contains(u"Processed 0 new assignments"_s); }, kTimeoutMs));

    const QString address = m_server->webBaseUrl().toString() + u"/octocat/Hello-World/pull/9"_s;
    const Launch added = launchAgain({u"--headless"_s, u"--add-assignment"_s, address}, environment);
    QCOMPARE(added.exitCode, 0);
    QCOMPARE(added.output, u"Assignment added successfully\n"_s);
    const Launch again = launchAgain({u"--headless"_s, u"--add-assignment"_s, address}, environment);
    QCOMPARE(again.exitCode, 1);
    QCOMPARE(again.output, u"Assignment already exists in the list\n"_s);

    const Launch headless = launchAgain({u"--headless"_s, u"--once"_s}, environment);
    QCOMPARE(headless.exitCode, 1);
    QVERIFY2(
        headless.errors.contains(u"process %1 (tidewhelk)"_s.arg(m_process->processId())), qPrintable(headless.errors));
    QCOMPARE(m_process->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestApp)
#include "tst_app.moc"
