#include "GitHubTestEnvironment.h"
#include "SessionToken.h"
#include "Widgets.h"
#include "desktop/AccountSession.h"
#include "views/ContentView.h"
#include "views/DebugLogWindow.h"
#include "views/FeedTableView.h"
#include "views/MainWindow.h"
#include "views/NotificationListModel.h"
#include "views/RememberedLayout.h"
#include "views/WindowPlacement.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kToken = u"gho_rememberedLayout00000000000000000"_s;

// Drags the right edge of `column`'s header by `dx` pixels, as a user does.
void dragColumn(FeedTableView* table, int column, int dx)
{
    QHeaderView* header = table->horizontalHeader();
    const QPoint edge(header->sectionViewportPosition(column) + header->sectionSize(column) - 1, header->height() / 2);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(header->viewport(), edge + QPoint(dx, 0));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, edge + QPoint(dx, 0));
}

} // namespace

// The windows' layout kept in its file: geometry, maximised state, tab and
// dragged column widths across a restart, and windows brought back onto a screen.
class TestRememberedLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void placement_data();
    void placement();
    void layoutSurvivesARestart();
    void maximisedWindowKeepsTheGeometryItGoesBackTo();

private:
    // A window as the application opens one, its layout restored from a store read
    // afresh from the preference file.
    void reopen();

    std::unique_ptr<GitHubTestEnvironment> m_world;
    std::unique_ptr<PreferenceStore> m_store;
    std::unique_ptr<RememberedLayout> m_layout;
    std::unique_ptr<AccountSession> m_session;
    std::unique_ptr<MainWindow> m_window;
};

void TestRememberedLayout::init()
{
    if (!SessionToken::inKeyringTestSession())
        QSKIP("Writes the token item of the keyring: run it through scripts/with-test-session");
    m_world = std::make_unique<GitHubTestEnvironment>();
    m_world->signIn(kToken);
    reopen();
}

void TestRememberedLayout::cleanup()
{
    m_window.reset();
    m_session.reset();
    m_layout.reset();
    m_store.reset();
    m_world.reset();
}

void TestRememberedLayout::reopen()
{
    m_window.reset();
    m_layout.reset();
    const QString file = RememberedLayout::filePathBeside(m_world->environment().preferences->filePath());
    m_store.reset();
    m_store = std::make_unique<PreferenceStore>(file);
    m_layout = std::make_unique<RememberedLayout>(*m_store);
    m_session = std::make_unique<AccountSession>(m_world->environment(), FeedController::StartUp::OnStart);
    m_window = std::make_unique<MainWindow>(*m_session);
    m_layout->attachMainWindow(m_window.get());
    m_window->show();
}

void TestRememberedLayout::placement_data()
{
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QRect>("placed");

    // A 1920 × 1080 primary screen and a 1280 × 1024 one to its right, each less a panel.
    const QRect inside(100, 80, 1000, 700);
    QTest::newRow("on the primary screen") << inside << inside;
    QTest::newRow("on the second screen") << QRect(2100, 50, 900, 600) << QRect(2100, 50, 900, 600);
    QTest::newRow("on a screen unplugged since") << QRect(3400, 200, 1000, 700) << QRect(460, 206, 1000, 700);
    QTest::newRow("only a sliver of its title bar shows") << QRect(-960, 100, 1000, 700) << QRect(460, 206, 1000, 700);
    QTest::newRow("its title bar above every screen") << QRect(100, -400, 1000, 700) << QRect(460, 206, 1000, 700);
    QTest::newRow("larger than the primary screen") << QRect(5000, 5000, 2400, 1400) << QRect(0, 32, 1920, 1048);
}

void TestRememberedLayout::placement()
{
    QFETCH(QRect, geometry);
    QFETCH(QRect, placed);
    const QRect primary(0, 32, 1920, 1048);
    const QRect second(1920, 0, 1280, 1024);
    QCOMPARE(WindowPlacement::onScreen(geometry, {primary, second}, primary), placed);
}

void TestRememberedLayout::layoutSurvivesARestart()
{
    m_window->setGeometry(120, 90, 1100, 720);
    m_window->contentView()->tabs()->setCurrentIndex(2);
    auto* table = widget<FeedTableView>(m_window.get(), u"notificationsTable"_s);
    const int repository = table->horizontalHeader()->sectionSize(NotificationListModel::RepositoryColumn);
    dragColumn(table, NotificationListModel::RepositoryColumn, 60);
    QCOMPARE(table->horizontalHeader()->sectionSize(NotificationListModel::RepositoryColumn), repository + 60);
    auto debug = std::make_unique<DebugLogWindow>(*m_world->environment().logger, m_world->scheduler());
    QVERIFY(!m_layout->attachDebugWindow(debug.get()));
    debug->show();
    debug->setGeometry(300, 200, 640, 480);
    debug.reset();

    reopen();
    QCOMPARE(m_window->geometry(), QRect(120, 90, 1100, 720));
    QCOMPARE(m_window->contentView()->tabs()->currentWidget()->objectName(), u"assignmentsTab"_s);
    table = widget<FeedTableView>(m_window.get(), u"notificationsTable"_s);
    QCOMPARE(table->horizontalHeader()->sectionSize(NotificationListModel::RepositoryColumn), repository + 60);
    // Only what the user dragged: the other tables keep their own widths.
    QVERIFY(!m_store->object(LayoutKeys::favoritesColumnWidths).isValid());
    debug = std::make_unique<DebugLogWindow>(*m_world->environment().logger, m_world->scheduler());
    QVERIFY(m_layout->attachDebugWindow(debug.get()));
    QCOMPARE(debug->geometry(), QRect(300, 200, 640, 480));

    // A monitor unplugged since: the window comes back on the primary screen.
    m_store->setString(LayoutKeys::mainWindowGeometry, u"9000,7000,1000,600"_s);
    reopen();
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(m_window->geometry().topLeft()));
}

void TestRememberedLayout::maximisedWindowKeepsTheGeometryItGoesBackTo()
{
    m_window->setGeometry(150, 100, 1000, 700);
    m_window->showMaximized();
    // The window system's resize to the whole screen comes on a later turn.
    QCoreApplication::processEvents();
    QVERIFY(m_store->boolValue(LayoutKeys::mainWindowMaximized));

    reopen();
    QVERIFY(m_window->isMaximized());
    m_window->showNormal();
    QCOMPARE(m_window->geometry(), QRect(150, 100, 1000, 700));
    QVERIFY(!m_store->boolValue(LayoutKeys::mainWindowMaximized));
}

QTEST_MAIN(TestRememberedLayout)
#include "tst_rememberedlayout.moc"
