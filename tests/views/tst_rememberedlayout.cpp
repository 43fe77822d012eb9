#include "GitHubTestEnvironment.h"
#include "SessionToken.h"
#include "Widgets.h"
#include "desktop/AccountSessions.h"
#include "views/ContentView.h"
#include "views/DebugLogWindow.h"
#include "views/FeedTableView.h"
#include "views/MainWindow.h"
#include "views/NotificationListModel.h"
#include "views/RememberedLayout.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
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
// dragged column widths across a restart, a file of the earlier form read on upgrade,
// and windows brought back onto a screen. The desk has two screens: 1920 × 1080 and a
// 1280 × 1024 one to its right.
class TestRememberedLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void layoutSurvivesARestart();
    void earlierFileIsReadOnUpgrade_data();
    void earlierFileIsReadOnUpgrade();
    void columnsDraggedBeforeTheAccountColumnAreKept();
    void maximisedWindowKeepsTheGeometryItGoesBackTo();
    void groupingByRepositorySurvivesARestart();

private:
    // A window as the application opens one, its layout restored from a store read
    // afresh from the preference file.
    void reopen();

    std::unique_ptr<GitHubTestEnvironment> m_world;
    std::unique_ptr<PreferenceStore> m_store;
    std::unique_ptr<RememberedLayout> m_layout;
    std::unique_ptr<AccountSessions> m_session;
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
    m_session = std::make_unique<AccountSessions>(m_world->environment(), FeedController::StartUp::OnStart);
    m_window = std::make_unique<MainWindow>(*m_session);
    m_layout->attachMainWindow(m_window.get());
    m_window->show();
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
    QVERIFY(!m_store->object(LayoutKeys::favoritesHeaderState).isValid());
    debug = std::make_unique<DebugLogWindow>(*m_world->environment().logger, m_world->scheduler());
    QVERIFY(m_layout->attachDebugWindow(debug.get()));
    QCOMPARE(debug->geometry(), QRect(300, 200, 640, 480));
}

// A header saved when the tables had no account column.
void TestRememberedLayout::columnsDraggedBeforeTheAccountColumnAreKept()
{
    QStandardItemModel sixColumns(0, NotificationListModel::AccountColumn);
    QTableView earlier;
    earlier.setModel(&sixColumns);
    earlier.horizontalHeader()->resizeSection(NotificationListModel::RepositoryColumn, 260);
    m_store->setData(LayoutKeys::notificationsHeaderState, earlier.horizontalHeader()->saveState());
    m_store->flush();

    reopen();
    auto* table = widget<FeedTableView>(m_window.get(), u"notificationsTable"_s);
    QCOMPARE(table->horizontalHeader()->sectionSize(NotificationListModel::RepositoryColumn), 260);
    QCOMPARE(table->model()->columnCount(), int(NotificationListModel::ColumnCount));
    // One account: its column stays hidden.
    QVERIFY(table->isColumnHidden(NotificationListModel::AccountColumn));
}

void TestRememberedLayout::earlierFileIsReadOnUpgrade_data()
{
    QTest::addColumn<QString>("geometry");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<QRect>("placed");

    QTest::newRow("a window in place") << u"120,90,1100,720"_s << false << QRect(120, 90, 1100, 720);
    QTest::newRow("a maximised window") << u"120,90,1100,720"_s << true << QRect(120, 90, 1100, 720);
    QTest::newRow("a window on the second screen") << u"2100,50,1000,700"_s << false << QRect(2100, 50, 1000, 700);
    // A monitor unplugged since: the window comes back onto a screen.
    QTest::newRow("a window on a screen gone since") << u"9000,7000,1000,600"_s << false << QRect(920, 480, 1000, 600);
}

void TestRememberedLayout::earlierFileIsReadOnUpgrade()
{
    QFETCH(QString, geometry);
    QFETCH(bool, maximized);
    QFETCH(QRect, placed);
    m_window.reset();
    m_layout.reset();
    m_store.reset();
    // The file as the earlier version wrote it.
    const QString file = RememberedLayout::filePathBeside(m_world->environment().preferences->filePath());
    QFile earlier(file);
    QVERIFY(earlier.open(QIODevice::WriteOnly | QIODevice::Truncate));
    earlier.write(
        u"[General]\n"
        "currentTab=favoritesTab\n"
        "debugWindowGeometry=\"210,160,480,320\"\n"
        "mainWindowGeometry=\"%1\"\n"
        "mainWindowMaximized=%2\n"
        "notificationsColumnWidths=\"150,0,0,260,120,120\"\n"_s.arg(geometry, maximized ? u"true"_s : u"false"_s)
            .toUtf8());
    earlier.close();

    reopen();
    QCOMPARE(m_window->isMaximized(), maximized);
    m_window->showNormal();
    QCOMPARE(m_window->geometry(), placed);
    QCOMPARE(m_window->contentView()->tabs()->currentWidget()->objectName(), u"favoritesTab"_s);
    const auto repositoryWidth = [this] {
        return widget<FeedTableView>(m_window.get(), u"notificationsTable"_s)
            ->horizontalHeader()
            ->sectionSize(NotificationListModel::RepositoryColumn);
    };
    QCOMPARE(repositoryWidth(), 260);
    auto debug = std::make_unique<DebugLogWindow>(*m_world->environment().logger, m_world->scheduler());
    QVERIFY(m_layout->attachDebugWindow(debug.get()));
    QCOMPARE(debug->geometry(), QRect(210, 160, 480, 320));
    debug->show();
    debug.reset();

    // Once a window has moved and a column has been dragged, their new forms replace the
    // earlier ones and keep what the user arranged.
    dragColumn(
        widget<FeedTableView>(m_window.get(), u"notificationsTable"_s), NotificationListModel::RepositoryColumn, -20);
    for (const QLatin1String key : {LayoutKeys::mainWindowGeometry, LayoutKeys::mainWindowMaximized,
             LayoutKeys::debugWindowGeometry, LayoutKeys::notificationsColumnWidths})
        QVERIFY2(!m_store->object(key).isValid(), key.data());
    reopen();
    QVERIFY(!m_window->isMaximized());
    QCOMPARE(m_window->geometry(), placed);
    QCOMPARE(repositoryWidth(), 240);
    debug = std::make_unique<DebugLogWindow>(*m_world->environment().logger, m_world->scheduler());
    QVERIFY(m_layout->attachDebugWindow(debug.get()));
    QCOMPARE(debug->geometry(), QRect(210, 160, 480, 320));
}

void TestRememberedLayout::maximisedWindowKeepsTheGeometryItGoesBackTo()
{
    m_window->setGeometry(150, 100, 1000, 700);
    m_window->showMaximized();
    // The window system's resize to the whole screen comes on a later turn.
    QCoreApplication::processEvents();

    reopen();
    QVERIFY(m_window->isMaximized());
    m_window->showNormal();
    QCOMPARE(m_window->geometry(), QRect(150, 100, 1000, 700));
    reopen();
    QVERIFY(!m_window->isMaximized());
}

// The View menu's switch acts on the tab on screen and shows its state; each tab keeps
// its own.
void TestRememberedLayout::groupingByRepositorySurvivesARestart()
{
    QTabWidget* tabs = m_window->contentView()->tabs();
    QAction* group = m_window->contentView()->groupByRepositoryAction();
    const auto notifications = [&] { return widget<FeedTableView>(m_window.get(), u"notificationsTable"_s); };
    const auto assignments = [&] { return widget<FeedTableView>(m_window.get(), u"assignmentsTable"_s); };
    tabs->setCurrentIndex(0);
    QVERIFY(group->isEnabled());
    QVERIFY(!group->isChecked());
    group->trigger();
    QVERIFY(notifications()->isGroupedByRepository());
    QVERIFY(!assignments()->isGroupedByRepository());
    tabs->setCurrentIndex(1);
    QVERIFY(!group->isEnabled());
    tabs->setCurrentIndex(2);
    QVERIFY(group->isEnabled());
    QVERIFY(!group->isChecked());

    reopen();
    tabs = m_window->contentView()->tabs();
    group = m_window->contentView()->groupByRepositoryAction();
    QVERIFY(notifications()->isGroupedByRepository());
    QVERIFY(!assignments()->isGroupedByRepository());
    QCOMPARE(tabs->currentIndex(), 2);
    QVERIFY(!group->isChecked());
    tabs->setCurrentIndex(0);
    QVERIFY(group->isChecked());
    group->trigger();
    QVERIFY(!notifications()->isGroupedByRepository());
    QCOMPARE(m_store->object(LayoutKeys::notificationsGroupedByRepository).toBool(), false);

    tabs->setCurrentIndex(2);
    group->trigger();
    reopen();
    QVERIFY(!notifications()->isGroupedByRepository());
    QVERIFY(assignments()->isGroupedByRepository());
}

int main(int argc, char* argv[])
{
    QTemporaryDir directory;
    const QString screens = directory.filePath(u"screens.json"_s);
    QFile file(screens);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"screens": [
        {"name": "primary", "x": 0, "y": 0, "width": 1920, "height": 1080},
        {"name": "second", "x": 1920, "y": 0, "width": 1280, "height": 1024}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.toUtf8());
    QApplication app(argc, argv);
    TestRememberedLayout test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_rememberedlayout.moc"
