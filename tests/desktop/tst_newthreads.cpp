#include "FakeNotificationService.h"
#include "FeedSteps.h"
#include "GitHubTestEnvironment.h"
#include "SessionToken.h"
#include "TestAccountDirectory.h"
#include "TestData.h"
#include "Wait.h"
#include "assignments/AssignmentsViewModel.h"
#include "desktop/AccountSessions.h"
#include "desktop/NewThreadAnnouncer.h"
#include "desktop/NewThreadWatcher.h"
#include "desktop/TrayStatus.h"
#include "notifications/NotificationsViewModel.h"
#include "storage/PersistenceService.h"
#include "storage/PreferenceKeys.h"

#include <QDBusConnectionInterface>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace FeedSteps;

namespace {

const QString kToken = u"ghp_desktop"_s;

QStringList toldIds(const QSignalSpy& spy)
{
    QStringList told;
    for (const QList<QVariant>& arguments : spy)
        told += TestData::ids(arguments.first().value<QList<NotificationPtr>>());
    return told;
}

// Lets the replies to what `bus` sent so far arrive: the bus answers in order, so once a
// later call returns, earlier replies wait in the event loop.
void settle(const QDBusConnection& bus)
{
    if (bus.isConnected())
        bus.interface()->isServiceRegistered(u"org.freedesktop.DBus"_s);
    QCoreApplication::processEvents();
}

} // namespace

// New threads on the desktop: which a sync brought, their desktop notification through
// a fake notification service on the test session bus, and what the status-area icon
// makes of the two controllers' lists.
class TestNewThreads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void arrivalsOfTwoSyncs_data();
    void arrivalsOfTwoSyncs();
    void threadsGitHubReportsReadAreNotNew_data();
    void threadsGitHubReportsReadAreNotNew();
    void notifyCall_data();
    void notifyCall();
    void click_data();
    void click();
    void withoutAServiceOneDebugLineOnly_data();
    void withoutAServiceOneDebugLineOnly();
    void trayToolTip_data();
    void trayToolTip();
    void trayStateFollowsArrivalsAndTheWindow();
    void severalAccountsAreNamed();

private:
    // A thread of the fake GitHub, an hour later for each id so that every sync fetches it.
    QJsonObject thread(const QString& id, const QString& type = u"Issue"_s) const
    {
        const QDateTime updated = VirtualScheduler::defaultStart().addSecs(3600 * id.toInt());
        return m_world->server().payloads().thread({.id = id,
            .type = type,
            .number = id.toInt(),
            .title = u"Thread "_s + id,
            .updatedAt = updated.toString(Qt::ISODate)});
    }
    QList<NotificationPtr> records(const QJsonArray& threads) const
    {
        return TestData::decodedOrFatal(Notification::decodeList(TestData::compact(threads)));
    }
    void addThreads(const QStringList& ids)
    {
        for (const QString& id : ids)
            m_world->server().addNotification(thread(id));
    }
    // Syncs a minute later, past the HTTP cache's lifetime of the last list, and returns
    // the ids told newly arrived.
    QStringList sync(NotificationsViewModel& viewModel, NewThreadWatcher& watcher)
    {
        m_world->scheduler().advance(std::chrono::seconds(61));
        QSignalSpy arrived(&watcher, &NewThreadWatcher::arrived);
        viewModel.syncNotifications();
        if (waitForSync(viewModel) != SyncOutcome::Succeeded)
            qFatal("the sync failed");
        return toldIds(arrived);
    }
    void useBus(const QDBusConnection& bus)
    {
        m_announcer.reset();
        m_notifications = std::make_unique<DesktopNotifications>(m_world->logger(), bus);
        m_announcer = std::make_unique<NewThreadAnnouncer>(*m_notifications, m_world->environment().endpoints);
    }

    std::unique_ptr<GitHubTestEnvironment> m_world;
    std::unique_ptr<DesktopNotifications> m_notifications;
    std::unique_ptr<NewThreadAnnouncer> m_announcer;
};

void TestNewThreads::init()
{
    if (!SessionToken::inKeyringTestSession())
        QSKIP("Uses the keyring and the session bus: run it through scripts/with-test-session");
    m_world = std::make_unique<GitHubTestEnvironment>();
    m_world->signIn(kToken);
    useBus(QDBusConnection::sessionBus());
}

void TestNewThreads::cleanup()
{
    m_announcer.reset();
    m_notifications.reset();
    m_world.reset();
}

void TestNewThreads::arrivalsOfTwoSyncs_data()
{
    QTest::addColumn<QStringList>("cached");
    QTest::addColumn<QStringList>("readHere");
    QTest::addColumn<QStringList>("stoppedWatching");
    QTest::addColumn<QStringList>("onGitHub");
    QTest::addColumn<QStringList>("addedLater");
    QTest::addColumn<QStringList>("toldFirst");
    QTest::addColumn<QStringList>("toldSecond");

    const QStringList none;
    const QStringList one {u"1"_s};
    QTest::newRow("an empty cache's first sync lists the inbox untold")
        << none << none << none << QStringList {u"1"_s, u"2"_s} << QStringList {u"3"_s, u"4"_s} << none
        << QStringList {u"4"_s, u"3"_s};
    QTest::newRow("a cached list's first sync tells what is new")
        << one << none << none << QStringList {u"1"_s, u"2"_s} << none << QStringList {u"2"_s} << none;
    QTest::newRow("a thread read here is not new")
        << one << QStringList {u"3"_s} << none << one << QStringList {u"3"_s, u"4"_s} << none << QStringList {u"4"_s};
    QTest::newRow("a thread whose subject the user stopped watching is not new")
        << one << none << QStringList {u"3"_s} << one << QStringList {u"3"_s} << none << none;
}

void TestNewThreads::arrivalsOfTwoSyncs()
{
    QFETCH(QStringList, cached);
    QFETCH(QStringList, readHere);
    QFETCH(QStringList, stoppedWatching);
    QFETCH(QStringList, onGitHub);
    QFETCH(QStringList, addedLater);
    QFETCH(QStringList, toldFirst);
    QFETCH(QStringList, toldSecond);

    PersistenceService persistence(m_world->environment());
    QJsonArray cache;
    for (const QString& id : cached)
        cache.append(thread(id));
    persistence.save(records(cache), PreferenceKeys::notificationsCacheKey);
    persistence.save(QSet<QString>(readHere.begin(), readHere.end()), PreferenceKeys::readNotificationsKey);
    NotificationsViewModel::StoppedWatching marks;
    for (const QString& id : stoppedWatching)
        marks.insert(thread(id)[u"subject"_s][u"url"_s].toString(), m_world->scheduler().now());
    persistence.save(marks, PreferenceKeys::stoppedWatchingKey);
    addThreads(onGitHub);

    auto viewModel = NotificationsViewModel::create(m_world->environment(), FeedController::StartUp::OnStart);
    NewThreadWatcher watcher(*viewModel);
    QSignalSpy arrived(&watcher, &NewThreadWatcher::arrived);
    viewModel->start();
    QCOMPARE(waitForSync(*viewModel), SyncOutcome::Succeeded);
    QCOMPARE(toldIds(arrived), toldFirst);

    addThreads(addedLater);
    QCOMPARE(sync(*viewModel, watcher), toldSecond);
}

void TestNewThreads::threadsGitHubReportsReadAreNotNew_data()
{
    QTest::addColumn<QJsonValue>("unread");
    QTest::addColumn<bool>("told");
    QTest::newRow("unread") << QJsonValue(true) << true;
    QTest::newRow("read on GitHub") << QJsonValue(false) << false;
    QTest::newRow("no flag (a cached record)") << QJsonValue(QJsonValue::Undefined) << true;
    QTest::newRow("a flag of another type is no flag") << QJsonValue(u"false"_s) << true;
}

void TestNewThreads::threadsGitHubReportsReadAreNotNew()
{
    QFETCH(QJsonValue, unread);
    QFETCH(bool, told);
    QJsonObject payload = thread(u"1"_s);
    payload.remove(u"unread"_s);
    if (!unread.isUndefined())
        payload.insert(u"unread"_s, unread);
    const QList<NotificationPtr> arrivals
        = NewThreadWatcher::arrivals(records({payload}), {u"1"_s}, [](const Notification&) { return false; });
    QCOMPARE(arrivals.size(), told ? 1 : 0);
}

void TestNewThreads::notifyCall_data()
{
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("title"); // empty: "Thread " and the id
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("action");

    const QStringList plain {u"actions"_s, u"body"_s};
    const QStringList markup {u"actions"_s, u"body"_s, u"body-markup"_s};
    const QStringList one {u"1"_s};
    const QString repository = u"octocat/Hello-World"_s;
    const QString tricky = u"Use <T> & \"friends\""_s;
    QTest::newRow("one thread") << plain << one << u"Issue"_s << QString() << repository << u"Thread 1"_s
                                << u"Open in Browser"_s;
    QTest::newRow("one thread without a page of its own")
        << plain << one << u"CheckSuite"_s << QString() << repository << u"Thread 1"_s << u"Show Tidewhelk"_s;
    QTest::newRow("four threads: their count and the first three titles")
        << plain << QStringList {u"4"_s, u"3"_s, u"2"_s, u"1"_s} << u"Issue"_s << QString() << u"4 new notifications"_s
        << u"Thread 4\nThread 3\nThread 2"_s << u"Show Tidewhelk"_s;
    QTest::newRow("a service that reads markup gets the title escaped")
        << markup << one << u"Issue"_s << tricky << repository << u"Use &lt;T&gt; &amp; &quot;friends&quot;"_s
        << u"Open in Browser"_s;
    QTest::newRow("a service that does not gets it as it is")
        << plain << one << u"Issue"_s << tricky << repository << tricky << u"Open in Browser"_s;
}

void TestNewThreads::notifyCall()
{
    QFETCH(QStringList, capabilities);
    QFETCH(QStringList, ids);
    QFETCH(QString, type);
    QFETCH(QString, title);
    QFETCH(QString, summary);
    QFETCH(QString, body);
    QFETCH(QString, action);
    FakeNotificationService service(capabilities);
    if (!service.start())
        QSKIP("The session bus has a notification service of its own");
    QJsonArray threads;
    for (const QString& id : ids) {
        QJsonObject payload = thread(id, type);
        QJsonObject subject = payload[u"subject"_s].toObject();
        if (!title.isEmpty())
            subject[u"title"_s] = title;
        payload[u"subject"_s] = subject;
        threads.append(payload);
    }

    m_announcer->announce(records(threads));
    QVERIFY(waitUntil([&] { return !service.calls().isEmpty(); }));
    const FakeNotificationService::Call call = service.calls().first();
    QCOMPARE(call.appName, u"Tidewhelk"_s);
    QCOMPARE(call.replacesId, 0u);
    QCOMPARE(call.appIcon, QStringLiteral(TIDEWHELK_APP_ID));
    QCOMPARE(call.summary, summary);
    QCOMPARE(call.body, body);
    QCOMPARE(call.actions, (QStringList {u"default"_s, action}));
    QCOMPARE(call.hints, (QVariantMap {{u"desktop-entry"_s, QStringLiteral(TIDEWHELK_APP_ID)}}));
    QCOMPARE(call.expireTimeout, -1);
}

void TestNewThreads::click_data()
{
    QTest::addColumn<int>("threadCount");
    QTest::addColumn<QString>("actionKey");
    QTest::addColumn<bool>("ours");
    QTest::addColumn<bool>("closedFirst");
    QTest::addColumn<int>("pagesOpened");
    QTest::addColumn<int>("windowShown");
    QTest::newRow("one thread opens its page") << 1 << u"default"_s << true << false << 1 << 0;
    QTest::newRow("several show the window") << 2 << u"default"_s << true << false << 0 << 1;
    QTest::newRow("another action does nothing") << 1 << u"other"_s << true << false << 0 << 0;
    QTest::newRow("another application's notification") << 1 << u"default"_s << false << false << 0 << 0;
    QTest::newRow("a notification closed before") << 1 << u"default"_s << true << true << 0 << 0;
}

void TestNewThreads::click()
{
    QFETCH(int, threadCount);
    QFETCH(QString, actionKey);
    QFETCH(bool, ours);
    QFETCH(bool, closedFirst);
    QFETCH(int, pagesOpened);
    QFETCH(int, windowShown);
    FakeNotificationService service;
    if (!service.start())
        QSKIP("The session bus has a notification service of its own");
    QSignalSpy openRequested(m_announcer.get(), &NewThreadAnnouncer::openRequested);
    QSignalSpy showWindowRequested(m_announcer.get(), &NewThreadAnnouncer::showWindowRequested);

    m_announcer->announce(
        records(threadCount == 1 ? QJsonArray {thread(u"1"_s)} : QJsonArray {thread(u"2"_s), thread(u"1"_s)}));
    QVERIFY(waitUntil([&] { return !service.calls().isEmpty(); }));
    settle(QDBusConnection::sessionBus());
    const uint id = service.calls().first().id;
    if (closedFirst)
        service.close(id);
    // A second click of the same notification is one too many.
    service.click(ours ? id : id + 100, actionKey);
    service.click(ours ? id : id + 100, actionKey);
    settle(QDBusConnection::sessionBus());
    QCOMPARE(openRequested.size(), pagesOpened);
    if (pagesOpened)
        QCOMPARE(openRequested.first().first().toUrl(),
            QUrl(m_world->server().webBaseUrl().toString() + u"/octocat/Hello-World/issues/1"_s));
    QCOMPARE(showWindowRequested.size(), windowShown);
}

void TestNewThreads::withoutAServiceOneDebugLineOnly_data()
{
    QTest::addColumn<bool>("sessionBus");
    // The bus daemon's words follow on the bus.
    QTest::addColumn<QString>("message");
    QTest::newRow("no session bus") << false << u"No desktop notifications: no session bus"_s;
    QTest::newRow("no service on the bus") << true << u"No desktop notifications: "_s;
}

void TestNewThreads::withoutAServiceOneDebugLineOnly()
{
    QFETCH(bool, sessionBus);
    QFETCH(QString, message);
    const QDBusConnection bus = sessionBus ? QDBusConnection::sessionBus()
                                           : QDBusConnection::connectToBus(u"unix:path=/nonexistent"_s, u"none"_s);
    if (sessionBus
        && bus.interface()->activatableServiceNames().value().contains(
            QLatin1String(DesktopNotifications::serviceName)))
        QSKIP("The session bus can start a notification service");
    useBus(bus);
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_announcer->announce(records({thread(u"1"_s)}));
        settle(bus);
    }
    QVERIFY(waitUntil([&] { return !m_world->logger().logs().isEmpty(); }));
    settle(bus);
    QCOMPARE(m_world->logger().logs().size(), 1);
    QCOMPARE(m_world->logger().logs().first().level, LogLevel::Debug);
    QVERIFY(m_world->logger().logs().first().message.startsWith(message));
}

void TestNewThreads::trayToolTip_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("assigned");
    QTest::addColumn<int>("archived");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("nothing") << 0 << 0 << 0 << true << u"Tidewhelk — 0 notifications, 0 assignments"_s;
    QTest::newRow("one of each") << 1 << 1 << 0 << true << u"Tidewhelk — 1 notification, 1 assignment"_s;
    QTest::newRow("archived items are not counted")
        << 12 << 4 << 1 << true << u"Tidewhelk — 12 notifications, 3 assignments"_s;
    QTest::newRow("not signed in") << 0 << 0 << 0 << false << u"Tidewhelk — not signed in to GitHub"_s;
}

void TestNewThreads::trayToolTip()
{
    QFETCH(int, threads);
    QFETCH(int, assigned);
    QFETCH(int, archived);
    QFETCH(bool, signedIn);
    QFETCH(QString, toolTip);
    for (int id = 1; id <= threads; ++id)
        addThreads({QString::number(id)});
    QJsonArray archivedIssues;
    for (int id = 1; id <= assigned; ++id) {
        const QJsonObject issue
            = m_world->server().payloads().issue({.id = id, .number = id, .updatedAt = u"2026-12-01T10:00:00Z"_s});
        m_world->server().addAssignedIssue(issue);
        if (id <= archived)
            archivedIssues.append(issue);
    }
    PersistenceService(m_world->environment())
        .save(TestData::decodedOrFatal(Issue::decodeList(TestData::compact(archivedIssues))),
            PreferenceKeys::archivedIssuesKey);
    if (!signedIn)
        m_world->signOut();

    AccountSessions sessions(m_world->environment(), FeedController::StartUp::Now);
    NotificationsViewModel* notifications = &sessions.first().notifications();
    AssignmentsViewModel* assignments = &sessions.first().assignments();
    TrayStatus status(sessions);
    QVERIFY(waitForSync(*notifications));
    if (assignments->isLoading())
        QVERIFY(waitForSync(*assignments));
    QCOMPARE(status.toolTip(), toolTip);
}

void TestNewThreads::trayStateFollowsArrivalsAndTheWindow()
{
    AccountSessions sessions(m_world->environment(), FeedController::StartUp::OnStart);
    NotificationsViewModel* notifications = &sessions.first().notifications();
    NewThreadWatcher watcher(*notifications);
    TrayStatus status(sessions);
    connect(&watcher, &NewThreadWatcher::arrived, &status, &TrayStatus::noteArrival);
    QSignalSpy changed(&status, &TrayStatus::changed);
    QCOMPARE(status.state(), TrayStatus::State::Quiet);

    addThreads({u"1"_s});
    notifications->start();
    QVERIFY(waitForSync(*notifications));
    QCOMPARE(status.state(), TrayStatus::State::Unread);

    // The window has not been in sight since.
    addThreads({u"2"_s});
    QCOMPARE(sync(*notifications, watcher), QStringList {u"2"_s});
    QCOMPARE(status.state(), TrayStatus::State::NewArrivals);

    changed.clear();
    status.setWindowInSight(true);
    QCOMPARE(status.state(), TrayStatus::State::Unread);
    QCOMPARE(changed.size(), 1);
    addThreads({u"3"_s});
    QCOMPARE(sync(*notifications, watcher), QStringList {u"3"_s});
    QCOMPARE(status.state(), TrayStatus::State::Unread);

    status.setWindowInSight(false);
    for (const NotificationPtr& read : QList<NotificationPtr>(notifications->notifications()))
        notifications->removeReadNotification(read);
    QCOMPARE(status.state(), TrayStatus::State::Quiet);
}

// With several accounts the tool tip has a line for each, and a notification's title says
// whose threads arrived.
void TestNewThreads::severalAccountsAreNamed()
{
    addThreads({u"1"_s});
    TestAccountDirectory directory(*m_world);
    const Account mona = directory.addAccount(u"mona"_s, u"ghp_monaTrayToken00000000000000000000000"_s);
    directory.serverOf(mona).setToken(u"ghp_someoneElse000000000000000000000000"_s);
    AccountSessions sessions(m_world->environment(), FeedController::StartUp::Now, &directory);
    TrayStatus status(sessions);
    QVERIFY(waitForSync(sessions.first().notifications()) == SyncOutcome::Succeeded);
    QTRY_VERIFY(sessions.sessions().at(1)->notifications().needsToken());
    QTRY_VERIFY(!sessions.first().assignments().isLoading());
    const QString monaLabel = u"mona · "_s + mona.host();
    QCOMPARE(status.toolTip(),
        u"Tidewhelk\n"_s + sessions.first().label() + u" — 1 notification, 0 assignments\n"_s + monaLabel
            + u" — not signed in to GitHub"_s);

    m_announcer->setAccountName(monaLabel);
    const QList<NotificationPtr> one = records({thread(u"2"_s)});
    QCOMPARE(m_announcer->message(one).summary, u"octocat/Hello-World ("_s + monaLabel + u")"_s);
    const QList<NotificationPtr> two = records({thread(u"3"_s), thread(u"2"_s)});
    QCOMPARE(m_announcer->message(two).summary, u"2 new notifications ("_s + monaLabel + u")"_s);
}

QTEST_MAIN(TestNewThreads)
#include "tst_newthreads.moc"
