#include "FeedSteps.h"
#include "GitHubTestEnvironment.h"
#include "TestAccountDirectory.h"
#include "Widgets.h"
#include "assignments/AssignmentsViewModel.h"
#include "desktop/AccountSessions.h"
#include "notifications/NotificationsViewModel.h"
#include "views/AssignmentListModel.h"
#include "views/AssignmentsTab.h"
#include "views/FavoritesTab.h"
#include "views/FeedTableView.h"
#include "views/NotificationListModel.h"
#include "views/NotificationsTab.h"
#include "views/RowActions.h"
#include "views/StatusLine.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kOctocatToken = u"gho_octocatWindowToken000000000000000000"_s;
const QString kMonaToken = u"ghp_monaEnterpriseWindowToken00000000000"_s;

QString minutesAgo(int minutes)
{
    return VirtualScheduler::defaultStart().addSecs(-60 * minutes).toString(Qt::ISODate);
}

void addThread(FakeGitHub& server, const QString& id, const QString& repository, int minutes)
{
    const GitHubPayloads payloads = server.payloads();
    server.addNotification(payloads.thread({.id = id,
        .repository = repository,
        .number = id.toInt(),
        .title = u"Thread "_s + id,
        .updatedAt = minutesAgo(minutes)}));
    server.setResource(u"/repos/"_s + repository + u"/issues/"_s + id,
        payloads.issue({.repository = repository, .number = id.toInt(), .title = u"Thread "_s + id}));
}

} // namespace

// One window over two accounts, each on a fake GitHub of its own (the second under
// "/api/v3", as an Enterprise Server serves): the lists merge newest first with each
// row's account, the account picker filters, a row's action goes to its own server with
// its own token, and one account's failure leaves the other syncing.
class TestAccountWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void listsMergeAndThePickerFilters();
    void actionsGoToTheRowsOwnServer();
    void aRefusedTokenStopsOnlyItsAccount();
    void addressesGoToTheAccountOfTheirServer_data();
    void addressesGoToTheAccountOfTheirServer();
    void aRemovedAccountLeavesTheWindow();

private:
    // Two accounts with threads 1 and 3 on the first server and 2 on the second, synced.
    void start();
    FakeGitHub& mona() { return m_directory->serverOf(m_mona); }
    QStringList rowIds() const;
    QStringList statusLines() const;

    std::unique_ptr<GitHubTestEnvironment> m_world;
    std::unique_ptr<TestAccountDirectory> m_directory;
    Account m_mona;
    std::unique_ptr<AccountSessions> m_sessions;
    std::unique_ptr<NotificationsTab> m_tab;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestAccountWindow::init()
{
    m_world = std::make_unique<GitHubTestEnvironment>();
    m_world->signIn(kOctocatToken);
    m_directory = std::make_unique<TestAccountDirectory>(*m_world);
    m_mona = m_directory->addAccount(u"mona"_s, kMonaToken);
}

void TestAccountWindow::cleanup()
{
    m_tester.reset();
    m_tab.reset();
    m_sessions.reset();
    m_directory.reset();
    m_world.reset();
}

void TestAccountWindow::start()
{
    addThread(m_world->server(), u"1"_s, u"octocat/Hello-World"_s, 30);
    addThread(mona(), u"2"_s, u"harbourworks/billing-api"_s, 20);
    addThread(m_world->server(), u"3"_s, u"octocat/Hello-World"_s, 10);
    m_sessions
        = std::make_unique<AccountSessions>(m_world->environment(), FeedController::StartUp::Now, m_directory.get());
    m_tab = std::make_unique<NotificationsTab>(*m_sessions);
    m_tester = std::make_unique<QAbstractItemModelTester>(m_tab->model());
    m_tab->resize(1300, 700);
    m_tab->show();
    for (AccountSession* session : m_sessions->sessions()) {
        if (session->notifications().isLoading())
            QVERIFY(FeedSteps::waitForSync(session->notifications()) == SyncOutcome::Succeeded);
    }
    QTRY_COMPARE(m_tab->model()->rowCount(), 3);
}

QStringList TestAccountWindow::rowIds() const
{
    QStringList ids;
    for (int row = 0; row < m_tab->model()->rowCount(); ++row)
        ids << m_tab->model()->index(row, 0).data(FeedCells::RecordIdRole).toString();
    return ids;
}

QStringList TestAccountWindow::statusLines() const
{
    QStringList lines;
    for (const StatusLine* line : m_tab->findChildren<StatusLine*>())
        lines << line->text();
    return lines;
}

void TestAccountWindow::listsMergeAndThePickerFilters()
{
    start();
    NotificationListModel* model = m_tab->model();
    // Newest first across the accounts; the further account's ids carry its group.
    QCOMPARE(rowIds(), (QStringList {u"3"_s, m_mona.group + u":2"_s, u"1"_s}));
    const QModelIndex monaCell = model->index(1, NotificationListModel::AccountColumn);
    QCOMPARE(monaCell.data(Qt::DisplayRole).toString(), u"mona"_s);
    const QString monaLabel = u"mona · "_s + m_mona.host();
    QCOMPARE(monaCell.data(Qt::ToolTipRole).toString(), monaLabel);
    QCOMPARE(monaCell.data(Qt::AccessibleTextRole).toString(), monaLabel);
    QVERIFY(!m_tab->table()->isColumnHidden(NotificationListModel::AccountColumn));
    // Each row links to its own server's page.
    QCOMPARE(model->index(1, NotificationListModel::TitleColumn).data(FeedCells::LinkRole).toUrl().host(),
        QUrl(m_mona.endpoints.webBase()).host());
    QCOMPARE(model->index(1, NotificationListModel::TitleColumn).data(FeedCells::LinkRole).toUrl().port(),
        QUrl(m_mona.endpoints.webBase()).port());

    auto* picker = widget<QComboBox>(m_tab.get(), u"accountPicker"_s);
    QVERIFY(picker->isVisible());
    QCOMPARE(picker->accessibleName(), u"Account"_s);
    QCOMPARE(picker->count(), 3);
    QCOMPARE(picker->itemText(0), u"All Accounts"_s);
    QCOMPARE(picker->itemText(2), monaLabel);
    picker->setCurrentIndex(2);
    Q_EMIT picker->activated(2);
    QCOMPARE(rowIds(), QStringList {m_mona.group + u":2"_s});
    QCOMPARE(widget<QLabel>(m_tab.get(), u"notificationCount"_s)->text(), u"Total Notifications: 1"_s);

    // Every account's repositories, each once; the filter applies to every account.
    picker->setCurrentIndex(0);
    Q_EMIT picker->activated(0);
    auto* repositories = widget<QComboBox>(m_tab.get(), u"repositoryPicker"_s);
    QCOMPARE(repositories->count(), 3);
    QCOMPARE(repositories->itemData(1).toString(), u"harbourworks/billing-api"_s);
    QTest::keyClicks(widget<QLineEdit>(m_tab.get(), u"filterField"_s), u"Thread 2"_s);
    QCOMPARE(rowIds(), QStringList {m_mona.group + u":2"_s});
    for (AccountSession* session : m_sessions->sessions())
        QCOMPARE(session->notifications().textFilter(), u"Thread 2"_s);

    // With several accounts each status line says whose it is.
    const QStringList lines = statusLines();
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].contains(u" for "_s + m_sessions->first().label() + u" at "_s), qPrintable(lines[0]));
    QVERIFY2(lines[1].contains(u" for "_s + monaLabel + u" at "_s), qPrintable(lines[1]));
}

void TestAccountWindow::actionsGoToTheRowsOwnServer()
{
    start();
    m_world->server().clearRequests();
    mona().clearRequests();
    const RowAction* markAsRead = m_tab->model()->rowActions().find(u"markAsRead"_s);
    markAsRead->runOnRows({0, 1, 2});
    QTRY_COMPARE(m_tab->model()->rowCount(), 0);

    // Each server sees only its own account's token, whatever the request.
    const auto threadsMarked = [](FakeGitHub& server, const QString& token) {
        QStringList paths;
        for (const RecordedRequest& record : server.requests()) {
            if (record.request.header("Authorization") != "token " + token.toUtf8())
                return QStringList {u"a request without the account's token: "_s + record.path};
            if (record.path.startsWith(u"/notifications/threads/"_s))
                paths << record.path;
        }
        return paths;
    };
    QStringList firstPaths = threadsMarked(m_world->server(), kOctocatToken);
    const QStringList monaPaths = threadsMarked(mona(), kMonaToken);
    firstPaths.sort();
    QCOMPARE(firstPaths, (QStringList {u"/notifications/threads/1"_s, u"/notifications/threads/3"_s}));
    QCOMPARE(monaPaths, QStringList {u"/notifications/threads/2"_s});
}

void TestAccountWindow::aRefusedTokenStopsOnlyItsAccount()
{
    start();
    QSignalSpy signIn(m_sessions.get(), &AccountSessions::signInNeeded);
    mona().setToken(u"ghp_someoneElsesToken0000000000000000000"_s);
    m_world->scheduler().advance(60s);
    for (AccountSession* session : m_sessions->sessions())
        session->notifications().syncNotifications();
    NotificationsViewModel& monaFeed = m_sessions->sessions().at(1)->notifications();
    QVERIFY(FeedSteps::waitForSync(monaFeed) == SyncOutcome::NeedsSignIn);
    QTRY_VERIFY(!m_sessions->first().notifications().isLoading());

    QCOMPARE(signIn.size(), 1);
    QCOMPARE(signIn.first().first().value<AccountSession*>(), m_sessions->sessions().at(1));
    QVERIFY(!m_sessions->first().notifications().needsToken());
    // The other account's rows stay, and so do the refused account's cached ones.
    QCOMPARE(m_tab->model()->rowCount(), 3);
    const QString failed = u"Sync failed for mona · "_s + m_mona.host() + u" at "_s;
    QVERIFY2(statusLines().at(1).startsWith(failed), qPrintable(statusLines().at(1)));
    QVERIFY(!statusLines().at(0).startsWith(u"Sync failed"_s));
    // The debug log names the account too.
    const QList<LogEntry>& logs = m_world->logger().logs();
    QTRY_VERIFY(std::any_of(
        logs.begin(), logs.end(), [&failed](const LogEntry& entry) { return entry.message.startsWith(failed); }));
}

void TestAccountWindow::addressesGoToTheAccountOfTheirServer_data()
{
    QTest::addColumn<bool>("onMonasServer");
    QTest::addColumn<bool>("known");
    QTest::newRow("an item on the second account's server") << true << true;
    QTest::newRow("an item on the first account's server") << false << true;
    QTest::newRow("no account's server") << false << false;
}

void TestAccountWindow::addressesGoToTheAccountOfTheirServer()
{
    QFETCH(bool, onMonasServer);
    QFETCH(bool, known);
    FakeGitHub& target = onMonasServer ? mona() : m_world->server();
    const GitHubPayloads payloads = target.payloads();
    target.setResource(u"/repos/harbourworks/billing-api/issues/7"_s,
        payloads.issue({.id = 7, .repository = u"harbourworks/billing-api"_s, .number = 7, .title = u"Added"_s}));
    m_sessions
        = std::make_unique<AccountSessions>(m_world->environment(), FeedController::StartUp::Now, m_directory.get());
    AssignmentsTab tab(*m_sessions);
    tab.show();
    for (AccountSession* session : m_sessions->sessions()) {
        if (session->assignments().isLoading())
            QVERIFY(FeedSteps::waitForSync(session->assignments()));
    }
    const QString web = known
        ? (onMonasServer ? m_mona.endpoints.webBase() : m_world->environment().endpoints.webBase())
        : u"https://github.invalid"_s;
    AccountSession& owner = *m_sessions->sessions().at(onMonasServer ? 1 : 0);
    QSignalSpy finished(&owner.assignments(), &AssignmentsViewModel::addAssignmentFinished);
    QTest::keyClicks(widget<QLineEdit>(&tab, u"assignmentUrl"_s), web + u"/harbourworks/billing-api/issues/7"_s);
    QTest::mouseClick(widget<QPushButton>(&tab, u"addAssignment"_s), Qt::LeftButton);
    QTRY_COMPARE(finished.size(), 1);
    if (!known) {
        QCOMPARE(owner.assignments().toastMessage(), u"Invalid URL"_s);
        return;
    }
    QCOMPARE(finished.first().at(1).value<AddAssignmentOutcome>(), AddAssignmentOutcome::Added);
    QCOMPARE(owner.assignments().issues().size(), 1);
    QCOMPARE(tab.model()->rowCount(), 1);
}

void TestAccountWindow::aRemovedAccountLeavesTheWindow()
{
    start();
    FavoritesTab favorites(*m_sessions);
    NotificationsViewModel& monaFeed = m_sessions->sessions().at(1)->notifications();
    monaFeed.toggleFavorite(monaFeed.notifications().first());
    QCOMPARE(favorites.model()->rowCount(), 1);
    auto* picker = widget<QComboBox>(m_tab.get(), u"accountPicker"_s);
    picker->setCurrentIndex(2);
    Q_EMIT picker->activated(2);

    m_sessions->remove(m_sessions->sessions().at(1));
    // Every account's rows show again, those of the removed one are gone.
    QCOMPARE(rowIds(), (QStringList {u"3"_s, u"1"_s}));
    QCOMPARE(favorites.model()->rowCount(), 0);
    QVERIFY(m_tab->table()->isColumnHidden(NotificationListModel::AccountColumn));
    QVERIFY(!picker->isVisible());
    QCOMPARE(statusLines().size(), 1);
    // The first account names itself no more.
    m_world->scheduler().advance(60s);
    m_sessions->first().notifications().syncNotifications();
    QVERIFY(FeedSteps::waitForSync(m_sessions->first().notifications()));
    QVERIFY2(statusLines().first().startsWith(u"Synced "_s) && !statusLines().first().contains(u" for "_s),
        qPrintable(statusLines().first()));
    QCOMPARE(m_directory->accounts().size(), 1);
}

QTEST_MAIN(TestAccountWindow)
#include "tst_accountwindow.moc"
