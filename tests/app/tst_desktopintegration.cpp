#include "BrowserCapture.h"
#include "FakeNotificationService.h"
#include "FeedSteps.h"
#include "GitHubTestEnvironment.h"
#include "SessionToken.h"
#include "TidewhelkApp.h"
#include "TrayIcon.h"
#include "Wait.h"
#include "Widgets.h"
#include "assignments/AssignmentsViewModel.h"
#include "desktop/AutostartEntry.h"
#include "notifications/NotificationsViewModel.h"
#include "storage/PreferenceKeys.h"
#include "views/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kToken = u"gho_desktopIntegration0000000000000000"_s;

} // namespace

// The application on the desktop: closing the window to the status area, the icon and
// its menu, the Settings switches, starting hidden, and a new thread's desktop
// notification from a sync to a click.
class TestDesktopIntegration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void closingTheWindow_data();
    void closingTheWindow();
    void trayIconMenuAndClicks();
    void settingsAreStored();
    void startingHidden_data();
    void startingHidden();
    void aNewThreadReachesTheDesktopAndAClickOpensIt();

private:
    void start(bool statusArea, bool shown = true);
    QAction* action(const QString& name) { return widget<QAction>(&m_app->window(), name); }
    MainWindow& window() { return m_app->window(); }
    void syncBothFeeds();

    std::unique_ptr<GitHubTestEnvironment> m_world;
    std::unique_ptr<TidewhelkApp> m_app;
};

void TestDesktopIntegration::init()
{
    if (!SessionToken::inKeyringTestSession())
        QSKIP("Uses the keyring and the session bus: run it through scripts/with-test-session");
    m_world = std::make_unique<GitHubTestEnvironment>();
    m_world->signIn(kToken);
}

void TestDesktopIntegration::cleanup()
{
    m_app.reset();
    m_world.reset();
}

void TestDesktopIntegration::start(bool statusArea, bool shown)
{
    DesktopSetup setup;
    setup.trayAvailable = [statusArea] { return statusArea; };
    m_app = std::make_unique<TidewhelkApp>(m_world->environment(), setup);
    if (shown)
        m_app->show();
}

void TestDesktopIntegration::syncBothFeeds()
{
    AccountSession& session = m_app->sessions().first();
    QVERIFY(waitUntil([&] {
        return !session.notifications().isLoading() && !session.assignments().isLoading()
            && !m_world->server().requestsTo(u"/notifications"_s).isEmpty();
    }));
}

void TestDesktopIntegration::closingTheWindow_data()
{
    QTest::addColumn<bool>("statusArea");
    QTest::addColumn<bool>("switchedOff");
    QTest::addColumn<bool>("quits");
    QTest::newRow("without a status area the application ends") << false << false << true;
    QTest::newRow("with one it keeps running, and says so once") << true << false << false;
    QTest::newRow("switched off, it ends") << true << true << true;
}

void TestDesktopIntegration::closingTheWindow()
{
    QFETCH(bool, statusArea);
    QFETCH(bool, switchedOff);
    QFETCH(bool, quits);
    start(statusArea);
    QCOMPARE(m_app->desktop().tray().icon()->isVisible(), statusArea);
    if (switchedOff) {
        Q_EMIT widget<QMenu>(&window(), u"settingsMenu"_s)->aboutToShow();
        action(u"keepRunning"_s)->trigger();
    }
    QSignalSpy quit(m_app.get(), &TidewhelkApp::quitRequested);

    window().close();
    QVERIFY(!window().isVisible());
    QCOMPARE(quit.size(), quits ? 1 : 0);
    QMessageBox* notice = m_app->desktop().backgroundNotice();
    QCOMPARE(notice != nullptr, !quits);
    if (notice) {
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), u"Tidewhelk keeps running in the status area"_s);
        notice->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QCOMPARE(m_world->environment().preferences->boolValue(PreferenceKeys::backgroundNoticeShown), !quits);

    // The next start, and the next close, say nothing more.
    m_app.reset();
    start(statusArea);
    window().close();
    QVERIFY(!m_app->desktop().backgroundNotice());
}

void TestDesktopIntegration::trayIconMenuAndClicks()
{
    start(true);
    syncBothFeeds();
    TrayIcon& tray = m_app->desktop().tray();
    QCOMPARE(menuItems(tray.menu()), (QStringList {u"Show Tidewhelk"_s, u"Re-sync"_s, u"—"_s, u"Quit"_s}));
    QCOMPARE(tray.icon()->toolTip(), u"Tidewhelk — 0 notifications, 0 assignments"_s);

    // A click shows the window, and hides it once it is in front.
    window().hide();
    Q_EMIT tray.icon()->activated(QSystemTrayIcon::Trigger);
    QVERIFY(window().isVisible());
    QApplication::setActiveWindow(&window());
    Q_EMIT tray.icon()->activated(QSystemTrayIcon::Trigger);
    QVERIFY(!window().isVisible());
    widget<QAction>(tray.menu(), u"trayShow"_s)->trigger();
    QVERIFY(window().isVisible());

    // Re-sync syncs both feeds, as their own buttons do.
    m_world->server().clearRequests();
    m_world->scheduler().advance(61s);
    widget<QAction>(tray.menu(), u"trayResync"_s)->trigger();
    syncBothFeeds();
    QVERIFY(!m_world->server().requestsUnder(u"/issues"_s).isEmpty());

    // Quit ends the application, from the icon's menu and from File, window or not.
    QSignalSpy quit(m_app.get(), &TidewhelkApp::quitRequested);
    widget<QAction>(tray.menu(), u"trayQuit"_s)->trigger();
    window().hide();
    action(u"quit"_s)->trigger();
    QCOMPARE(quit.size(), 2);
}

void TestDesktopIntegration::settingsAreStored()
{
    start(false);
    QMenu* settings = widget<QMenu>(&window(), u"settingsMenu"_s);
    // Without a status area there is no background to keep running in.
    Q_EMIT settings->aboutToShow();
    QVERIFY(!action(u"keepRunning"_s)->isEnabled());
    QVERIFY(!action(u"keepRunning"_s)->isChecked());
    m_app.reset();

    start(true);
    const PreferenceStore& preferences = *m_world->environment().preferences;
    settings = widget<QMenu>(&window(), u"settingsMenu"_s);
    Q_EMIT settings->aboutToShow();
    QVERIFY(action(u"keepRunning"_s)->isChecked());
    QVERIFY(action(u"desktopNotifications"_s)->isChecked());
    QVERIFY(!action(u"startAtLogin"_s)->isChecked());
    QVERIFY(!preferences.object(PreferenceKeys::keepRunningInBackground).isValid());

    action(u"keepRunning"_s)->trigger();
    action(u"desktopNotifications"_s)->trigger();
    QCOMPARE(preferences.object(PreferenceKeys::keepRunningInBackground), QVariant(false));
    QCOMPARE(preferences.object(PreferenceKeys::desktopNotifications), QVariant(false));

    // The entry goes to the private XDG_CONFIG_HOME of the test.
    QFile entry(m_world->home().configHome() + u"/autostart/tidewhelk.desktop"_s);
    action(u"startAtLogin"_s)->trigger();
    QVERIFY(entry.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(entry.readAll()),
        u"[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Tidewhelk\n"
        "Comment=Keep your GitHub notification threads and assigned issues up to date\n"
        "Exec=%1\n"
        "Icon=" TIDEWHELK_APP_ID "\n"
        "Terminal=false\n"
        "X-GNOME-Autostart-enabled=true\n"_s.arg(AutostartEntry::execValue(AutostartEntry::currentProgram())));
    entry.close();
    action(u"startAtLogin"_s)->trigger();
    QVERIFY(!entry.exists());
    // Another program may write or remove it meanwhile.
    action(u"startAtLogin"_s)->trigger();
    entry.remove();
    Q_EMIT settings->aboutToShow();
    QVERIFY(!action(u"startAtLogin"_s)->isChecked());
}

void TestDesktopIntegration::startingHidden_data()
{
    QTest::addColumn<bool>("statusArea");
    QTest::newRow("in the status area") << true;
    QTest::newRow("no status area within ten seconds: the window shows") << false;
}

void TestDesktopIntegration::startingHidden()
{
    QFETCH(bool, statusArea);
    start(statusArea, false);
    m_app->start(true);
    // The feeds sync though no window was painted.
    syncBothFeeds();
    m_world->scheduler().advance(9s);
    QVERIFY(!window().isVisible());
    m_world->scheduler().advance(1s);
    QCOMPARE(window().isVisible(), !statusArea);
}

void TestDesktopIntegration::aNewThreadReachesTheDesktopAndAClickOpensIt()
{
    FakeNotificationService service;
    if (!service.start())
        QSKIP("The session bus has a notification service of its own: run it through scripts/with-test-session");
    BrowserCapture browser;
    const GitHubPayloads payloads = m_world->server().payloads();
    const QString later = VirtualScheduler::defaultStart().addSecs(3600).toString(Qt::ISODate);
    m_world->server().addNotification(payloads.thread({.id = u"1"_s, .updatedAt = later}));
    start(true);
    syncBothFeeds();

    m_world->server().addNotification(payloads.thread(
        {.id = u"2"_s, .type = u"PullRequest"_s, .number = 7, .title = u"Teach the parser"_s, .updatedAt = later}));
    m_world->scheduler().advance(61s);
    widget<QAction>(m_app->desktop().tray().menu(), u"trayResync"_s)->trigger();
    QVERIFY(waitUntil([&] { return !service.calls().isEmpty(); }));
    QCOMPARE(service.calls().first().summary, u"octocat/Hello-World"_s);
    QCOMPARE(service.calls().first().body, u"Teach the parser"_s);

    service.click(service.calls().first().id);
    QVERIFY(waitUntil([&] { return !browser.opened.isEmpty(); }));
    QCOMPARE(browser.opened,
        QList<QUrl> {QUrl(m_world->server().webBaseUrl().toString() + u"/octocat/Hello-World/pull/7"_s)});

    // Switched off, the next thread stays off the desktop; switched on, the one after shows.
    Q_EMIT widget<QMenu>(&window(), u"settingsMenu"_s)->aboutToShow();
    for (const QString& id : {u"3"_s, u"4"_s}) {
        action(u"desktopNotifications"_s)->trigger();
        m_world->server().addNotification(payloads.thread({.id = id, .title = u"Thread "_s + id, .updatedAt = later}));
        m_world->scheduler().advance(61s);
        widget<QAction>(m_app->desktop().tray().menu(), u"trayResync"_s)->trigger();
        QVERIFY(FeedSteps::waitForSync(m_app->sessions().first().notifications()));
    }
    QVERIFY(waitUntil([&] { return service.calls().size() == 2; }));
    QCOMPARE(service.calls().last().body, u"Thread 4"_s);
}

QTEST_MAIN(TestDesktopIntegration)
#include "tst_desktopintegration.moc"
