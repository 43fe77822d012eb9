#include "GitHubTestEnvironment.h"
#include "SessionToken.h"
#include "TestAccountDirectory.h"
#include "TidewhelkApp.h"
#include "Widgets.h"
#include "notifications/NotificationsViewModel.h"
#include "storage/PreferenceKeys.h"
#include "storage/PreferenceStore.h"
#include "storage/SecureStorage.h"
#include "views/AccountsDialog.h"
#include "views/ContentView.h"
#include "views/DebugLogView.h"
#include "views/DebugLogWindow.h"
#include "views/MainWindow.h"
#include "views/ManageViewsDialog.h"
#include "views/ReceivedURL.h"
#include "views/SaveViewDialog.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kToken = u"gho_16C7e42F292c6912E7710c838347Ae178B4a"_s;
const QStringList kDeleteTokenLines {u"Token removed from Keychain."_s, u"Token removed from UserDefaults fallback."_s};

// Every key of the preference store, as a user who has used the application has them.
const QStringList kAllKeys {PreferenceKeys::notificationsCacheKey, PreferenceKeys::readNotificationsKey,
    PreferenceKeys::stoppedWatchingKey, PreferenceKeys::favoritesKey, PreferenceKeys::autoReload,
    PreferenceKeys::lastPullDate, PreferenceKeys::issuesCacheKey, PreferenceKeys::archivedIssuesKey,
    PreferenceKeys::issueFavoritesKey, PreferenceKeys::lastPullDateAssignments, PreferenceKeys::autoReloadAssignments,
    PreferenceKeys::notificationViews, PreferenceKeys::assignmentViews, PreferenceKeys::githubToken};

} // namespace

// The windowed application: its menus and their commands, URL events and the debug
// log window.
class TestTidewhelkApp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void menusInTheirOrder();
    void commands_data();
    void commands();
    void handleURL_data();
    void handleURL();
    void urlEventWithoutAURLShowsNothing_data();
    void urlEventWithoutAURLShowsNothing();
    void testOAuthURLShowsTheHandlersAlert();
    void debugLogsOpenInOneFreshWindow();
    void removeReadElsewhereSwitchIsStoredAndShown();
    void viewCommandsActOnTheShownTab();
    void accountsCommandAndResetWithSeveralAccounts();

private:
    QAction* action(const QString& name) { return widget<QAction>(&m_app->window(), name); }
    // The alert shown on a later turn of the event loop; null when none came.
    QMessageBox* alert();
    void fillEveryKey();

    std::unique_ptr<GitHubTestEnvironment> m_world;
    std::unique_ptr<TidewhelkApp> m_app;
};

void TestTidewhelkApp::init()
{
    if (!SessionToken::inKeyringTestSession())
        QSKIP("Writes the token item of the keyring: run it through scripts/with-test-session");
    m_world = std::make_unique<GitHubTestEnvironment>();
    m_world->signIn(kToken);
    m_app = std::make_unique<TidewhelkApp>(m_world->environment());
    m_app->show();
    m_world->console().clear();
}

void TestTidewhelkApp::cleanup()
{
    m_app.reset();
    m_world.reset();
}

QMessageBox* TestTidewhelkApp::alert()
{
    QCoreApplication::processEvents();
    return m_app->window().findChild<QMessageBox*>(u"alert"_s);
}

void TestTidewhelkApp::fillEveryKey()
{
    PreferenceStore& preferences = *m_world->environment().preferences;
    for (const QString& key : kAllKeys)
        preferences.setString(key, u"kept"_s);
}

void TestTidewhelkApp::menusInTheirOrder()
{
    QStringList menus;
    for (const QAction* menu : m_app->window().menuBar()->actions())
        menus << menu->text();
    QCOMPARE(menus, (QStringList {u"&File"_s, u"&View"_s, u"&Settings"_s, u"Debug"_s, u"&Help"_s}));
    QCOMPARE(menuItems(widget<QMenu>(&m_app->window(), u"fileMenu"_s)), QStringList {u"Quit"_s});
    QCOMPARE(menuItems(widget<QMenu>(&m_app->window(), u"viewMenu"_s)), QStringList {u"Group by Repository"_s});
    QCOMPARE(action(u"groupByRepository"_s)->shortcut(), QKeySequence(u"Ctrl+Shift+G"_s));
    QCOMPARE(menuItems(widget<QMenu>(&m_app->window(), u"settingsMenu"_s)),
        (QStringList {u"Keep Running in Background"_s, u"Desktop Notifications"_s, u"Start at Login"_s, u"—"_s,
            u"Remove Threads Read Elsewhere"_s, u"—"_s, u"Save View…"_s, u"Manage Views…"_s}));
    QCOMPARE(action(u"quit"_s)->shortcut(), QKeySequence(u"Ctrl+Q"_s));
    QCOMPARE(menuItems(widget<QMenu>(&m_app->window(), u"debugMenu"_s)),
        (QStringList {u"Show Debug Logs"_s, u"—"_s, u"Reset All Data"_s, u"—"_s, u"Reset Notification Cache"_s,
            u"Reset Issues Cache"_s, u"—"_s, u"Delete Token Only"_s, u"Clear UserDefaults"_s, u"—"_s,
            u"Test OAuth URL"_s}));
    QCOMPARE(menuItems(widget<QMenu>(&m_app->window(), u"helpMenu"_s)),
        (QStringList {u"About Tidewhelk"_s, u"—"_s, u"Reset App Data"_s}));
}

void TestTidewhelkApp::commands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("removedKeys");
    QTest::addColumn<bool>("tokenDeleted");
    QTest::addColumn<QString>("alertTitle"); // empty: no alert
    QTest::addColumn<QString>("alertText");

    const QString resetTitle = u"App Data Reset Complete"_s;
    const QString resetText
        = u"All tokens and settings have been cleared. The app will behave as if it's a fresh install."_s;
    const QStringList resetLines
        = kDeleteTokenLines + QStringList {u"🗑️ Complete app data reset - token deleted, UserDefaults cleared"_s};
    QTest::newRow("Reset All Data") << u"resetAllData"_s << resetLines << kAllKeys << true << resetTitle << resetText;
    QTest::newRow("Reset App Data (Help)")
        << u"resetAppData"_s << resetLines << kAllKeys << true << resetTitle << resetText;
    QTest::newRow("Reset Notification Cache")
        << u"resetNotificationCache"_s << QStringList {u"🔔 Notification cache reset"_s}
        << QStringList {PreferenceKeys::lastPullDate, PreferenceKeys::notificationsCacheKey} << false
        << u"Notification Cache Reset"_s
        << u"The notification cache has been cleared. Fresh notifications will be synced on next reload."_s;
    QTest::newRow("Reset Issues Cache")
        << u"resetIssuesCache"_s << QStringList {u"📋 Assignments cache reset"_s}
        << QStringList {PreferenceKeys::lastPullDateAssignments, PreferenceKeys::issuesCacheKey} << false
        << u"Assignments Cache Reset"_s
        << u"The assignments cache has been cleared. Fresh assignments will be synced on next reload."_s;
    QTest::newRow("Delete Token Only") << u"deleteTokenOnly"_s
                                       << kDeleteTokenLines
            + QStringList {u"🔑 Token deleted from Keychain and UserDefaults"_s}
                                       << QStringList {PreferenceKeys::githubToken} << true << QString() << QString();
    QTest::newRow("Clear UserDefaults") << u"clearUserDefaults"_s << QStringList {u"📝 UserDefaults cleared"_s}
                                        << kAllKeys << false << QString() << QString();
}

void TestTidewhelkApp::commands()
{
    QFETCH(QString, command);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, removedKeys);
    QFETCH(bool, tokenDeleted);
    QFETCH(QString, alertTitle);
    QFETCH(QString, alertText);
    fillEveryKey();
    m_world->console().clear();

    action(command)->trigger();
    QCOMPARE(m_world->console().take(), lines);
    const PreferenceStore& preferences = *m_world->environment().preferences;
    for (const QString& key : kAllKeys)
        QVERIFY2(preferences.object(key).isValid() != removedKeys.contains(key), qPrintable(key));
    QCOMPARE(SessionToken::stored().has_value(), !tokenDeleted);

    // The alert comes after the command's line, on a later turn.
    QMessageBox* box = alert();
    QCOMPARE(box != nullptr, !alertTitle.isEmpty());
    if (!box)
        return;
    QCOMPARE(box->text(), alertTitle);
    QCOMPARE(box->informativeText(), alertText);
    QCOMPARE(box->icon(), QMessageBox::Information);
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QCOMPARE(box->buttons().size(), 1);
    QCOMPARE(box->buttons().first()->text(), u"OK"_s);
}

void TestTidewhelkApp::handleURL_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("secondLine");
    QTest::addColumn<bool>("alerted");

    const QString callback = u"tidewhelk://oauth/callback?code=abc&state=def"_s;
    QTest::newRow("the application's scheme")
        << callback << u"ℹ️ OAuth: URL received but device flow doesn't use callbacks: "_s + callback << true;
    QTest::newRow("the scheme in capitals")
        << u"TIDEWHELK://oauth/callback"_s << u"❓ App: Unknown URL scheme: TIDEWHELK://oauth/callback"_s << false;
    QTest::newRow("another scheme") << u"https://github.com/"_s << u"❓ App: Unknown URL scheme: https://github.com/"_s
                                    << false;
}

void TestTidewhelkApp::handleURL()
{
    QFETCH(QString, url);
    QFETCH(QString, secondLine);
    QFETCH(bool, alerted);
    m_app->window().hide();
    m_app->urlEventHandler().handleURL(*ReceivedURL::parse(url));
    QCOMPARE(m_world->console().take(), (QStringList {u"🔗 App: Received URL: "_s + url, secondLine}));
    QVERIFY(!m_app->window().isVisible());
    QMessageBox* box = alert();
    QVERIFY(m_app->window().isVisible());
    QCOMPARE(box != nullptr, alerted);
    if (box) {
        QCOMPARE(box->text(), u"URL Received (Device Flow)"_s);
        QCOMPARE(box->informativeText(),
            u"URL: "_s + url
                + u"\n\nNote: Device flow doesn't use URL callbacks, authentication happens in browser."_s);
    }
}

void TestTidewhelkApp::urlEventWithoutAURLShowsNothing_data()
{
    QTest::addColumn<std::optional<QString>>("directObject");
    QTest::newRow("no direct object") << std::optional<QString>();
    QTest::newRow("empty") << std::optional(QString());
    QTest::newRow("not a URL") << std::optional(u"tidewhelk://oauth/a b"_s);
}

void TestTidewhelkApp::urlEventWithoutAURLShowsNothing()
{
    QFETCH(std::optional<QString>, directObject);
    m_app->urlEventHandler().handleURLEvent(directObject);
    QCOMPARE(m_world->console().take(), QStringList {u"❌ Invalid URL event received"_s});
    QVERIFY(!alert());
}

void TestTidewhelkApp::testOAuthURLShowsTheHandlersAlert()
{
    const QString url = QLatin1String(TidewhelkApp::testOAuthURL);
    action(u"testOAuthURL"_s)->trigger();
    QCOMPARE(m_world->console().take(),
        (QStringList {u"🔗 App: Received URL: "_s + url,
            u"ℹ️ OAuth: URL received but device flow doesn't use callbacks: "_s + url,
            u"🧪 Tested OAuth URL handling with: "_s + url}));
    QMessageBox* box = alert();
    QVERIFY(box);
    QVERIFY(box->informativeText().startsWith(u"URL: "_s + url));
}

void TestTidewhelkApp::removeReadElsewhereSwitchIsStoredAndShown()
{
    QMenu* settings = widget<QMenu>(&m_app->window(), u"settingsMenu"_s);
    Q_EMIT settings->aboutToShow();
    QVERIFY(!action(u"removeReadElsewhere"_s)->isChecked());
    action(u"removeReadElsewhere"_s)->trigger();
    QVERIFY(m_app->sessions().first().notifications().removeReadElsewhere());
    QCOMPARE(m_world->environment().preferences->object(PreferenceKeys::removeReadElsewhere), QVariant(true));

    // The menu shows the controller's switch each time it opens.
    m_app->sessions().first().notifications().setRemoveReadElsewhere(false);
    Q_EMIT settings->aboutToShow();
    QVERIFY(!action(u"removeReadElsewhere"_s)->isChecked());
}

void TestTidewhelkApp::viewCommandsActOnTheShownTab()
{
    QMenu* settings = widget<QMenu>(&m_app->window(), u"settingsMenu"_s);
    QTabWidget* tabs = m_app->window().contentView()->tabs();
    QCOMPARE(tabs->currentIndex(), 0);
    Q_EMIT settings->aboutToShow();
    // An empty filter has nothing to save.
    QVERIFY(!action(u"saveViewCommand"_s)->isEnabled());
    QVERIFY(action(u"manageViewsCommand"_s)->isEnabled());
    action(u"manageViewsCommand"_s)->trigger();
    auto* manage = tabs->widget(0)->findChild<ManageViewsDialog*>();
    QVERIFY(manage && manage->isVisible());
    manage->close();

    // Assignments have views of their own.
    tabs->setCurrentIndex(2);
    QTest::keyClicks(widget<QLineEdit>(tabs->widget(2), u"filterField"_s), u"is:issue"_s);
    Q_EMIT settings->aboutToShow();
    QVERIFY(action(u"saveViewCommand"_s)->isEnabled());
    action(u"saveViewCommand"_s)->trigger();
    auto* save = tabs->widget(2)->findChild<SaveViewDialog*>();
    QVERIFY(save && save->isVisible());
    save->close();

    // Favorites have no filter.
    tabs->setCurrentIndex(1);
    Q_EMIT settings->aboutToShow();
    QVERIFY(!action(u"saveViewCommand"_s)->isEnabled());
    QVERIFY(!action(u"manageViewsCommand"_s)->isEnabled());
}

void TestTidewhelkApp::debugLogsOpenInOneFreshWindow()
{
    action(u"showDebugLogs"_s)->trigger();
    DebugLogWindow* window = m_app->debugWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), u"Debug Logs"_s);
    QCOMPARE(window->size(), QSize(800, 600));
    widget<QComboBox>(window, u"levelFilter"_s)->setCurrentText(u"ERROR"_s);
    const QPointer<DebugLogWindow> first(window);

    action(u"showDebugLogs"_s)->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    int windows = 0;
    for (QWidget* topLevel : QApplication::topLevelWidgets())
        windows += qobject_cast<DebugLogWindow*>(topLevel) ? 1 : 0;
    QCOMPARE(windows, 1);
    DebugLogWindow* second = m_app->debugWindow();
    QVERIFY(second->isVisible());
    QCOMPARE(widget<QComboBox>(second, u"levelFilter"_s)->currentText(), u"All"_s);

    // Closing only hides it.
    second->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_app->debugWindow(), second);
    QVERIFY(!second->isVisible());
}

// With an account directory the Settings menu offers "Accounts…", one dialog at a time;
// "Reset All Data" closes the further accounts' feeds and forgets those accounts.
void TestTidewhelkApp::accountsCommandAndResetWithSeveralAccounts()
{
    QVERIFY(!m_app->window().findChild<QAction*>(u"accountsCommand"_s));
    m_app.reset();
    TestAccountDirectory directory(*m_world);
    const Account mona = directory.addAccount(u"mona"_s, u"ghp_monaResetToken0000000000000000000000"_s);
    m_app = std::make_unique<TidewhelkApp>(m_world->environment(), DesktopSetup {}, &directory);
    m_app->show();
    QCOMPARE(m_app->sessions().sessions().size(), 2);
    action(u"accountsCommand"_s)->trigger();
    action(u"accountsCommand"_s)->trigger();
    QCOMPARE(m_app->window().findChildren<AccountsDialog*>().size(), 1);

    action(u"resetAllData"_s)->trigger();
    QCOMPARE(m_app->sessions().sessions().size(), 1);
    QCOMPARE(directory.accounts().size(), 1);
    QVERIFY(!SecureStorage(directory.environmentOf(mona)).hasToken());
    delete alert();
}

QTEST_MAIN(TestTidewhelkApp)
#include "tst_tidewhelkapp.moc"
