#include "FeedSteps.h"
#include "GitHubTestEnvironment.h"
#include "SessionToken.h"
#include "TestAccountDirectory.h"
#include "TestData.h"
#include "Widgets.h"
#include "assignments/AssignmentsViewModel.h"
#include "desktop/AccountSessions.h"
#include "notifications/NotificationsViewModel.h"
#include "storage/PersistenceService.h"
#include "storage/PreferenceKeys.h"
#include "views/AssignmentListModel.h"
#include "views/AssignmentsTab.h"
#include "views/ContentView.h"
#include "views/FavoritesTab.h"
#include "views/NotificationListModel.h"
#include "views/OAuthAuthenticationView.h"
#include "views/ReceivedURL.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QStringList kSyncLines {u">>> Fetching notifications..."_s, u">>> Fetching assignments..."_s};

} // namespace

// The main window's content: the sign-in sheet that a missing or refused token opens,
// the syncs after it closes, and URLs handed to the window.
class TestContentView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void withoutTokenTheSheetOpensOnceAndAgainAfterClosing();
    void aTokenPastedInTheSheetIsUsedAtOnce();
    void openURL_data();
    void openURL();
    void cachedListsFollowTheFirstPaint();
    void accountsNeedingSignInTakeTurns();

private:
    QStringList syncLines() const { return m_world->console().linesStartingWith(u">>> Fetching "_s); }

    std::unique_ptr<GitHubTestEnvironment> m_world;
};

void TestContentView::init()
{
    if (!SessionToken::inKeyringTestSession())
        QSKIP("Writes the token item of the keyring: run it through scripts/with-test-session");
    m_world = std::make_unique<GitHubTestEnvironment>();
    m_world->signOut();
}

void TestContentView::cleanup()
{
    m_world.reset();
}

void TestContentView::withoutTokenTheSheetOpensOnceAndAgainAfterClosing()
{
    AccountSessions sessions(m_world->environment(), FeedController::StartUp::OnStart);
    AccountSession& session = sessions.first();
    ContentView view(sessions);
    view.show();
    QTRY_VERIFY(session.notifications().needsToken() && session.assignments().needsToken());
    // The first report opened the sheet; the second changed nothing.
    QCOMPARE(view.findChildren<OAuthAuthenticationView*>().size(), 1);
    QVERIFY(view.showAuthenticationView());
    QVERIFY(!view.connectAccountAction()->isEnabled());

    m_world->console().clear();
    QTest::mouseClick(widget<QPushButton>(view.signInSheet(), u"cancelSignIn"_s), Qt::LeftButton);
    QVERIFY(!view.signInSheet() || !view.signInSheet()->isVisible());
    QVERIFY(!session.notifications().needsToken() && !session.assignments().needsToken());
    QVERIFY(view.connectAccountAction()->isEnabled());
    m_world->scheduler().advance(499ms);
    QVERIFY(syncLines().isEmpty());
    m_world->scheduler().advance(1ms);
    QCOMPARE(syncLines(), kSyncLines);
    // Still no token: the syncs report it again and the sheet comes back.
    QTRY_VERIFY(view.signInSheet() && view.signInSheet()->isVisible());
}

// A token saved in the sheet is read at once by both feeds, not after the five minutes
// their token readers cache the old one.
void TestContentView::aTokenPastedInTheSheetIsUsedAtOnce()
{
    m_world->signIn(u"gho_OldTokenOfTheUser00000000000000000000"_s);
    AccountSessions sessions(m_world->environment(), FeedController::StartUp::OnStart);
    AccountSession& session = sessions.first();
    ContentView view(sessions);
    view.show();
    QVERIFY(FeedSteps::waitForSync(session.notifications()) == SyncOutcome::Succeeded);
    QTRY_VERIFY(!session.assignments().isLoading());
    // The first sync's listing of unread threads ends before the user pastes a token.
    QTRY_VERIFY(!session.notifications().hasRequestsInFlight());

    const QString newToken = u"ghp_PastedPersonalAccessToken000000000000"_s;
    m_world->server().setToken(newToken);
    view.connectAccountAction()->trigger();
    QVERIFY(!view.connectAccountAction()->isEnabled());
    OAuthAuthenticationView* sheet = view.signInSheet();
    QTest::mouseClick(widget<QPushButton>(sheet, u"enterTokenManually"_s), Qt::LeftButton);
    QTest::keyClicks(widget<QLineEdit>(sheet->manualTokenInput(), u"tokenField"_s), newToken);
    QTest::mouseClick(widget<QPushButton>(sheet->manualTokenInput(), u"saveToken"_s), Qt::LeftButton);
    m_world->scheduler().advance(400ms);
    QVERIFY(!view.showAuthenticationView());

    m_world->server().clearRequests();
    m_world->scheduler().advance(500ms);
    QVERIFY(FeedSteps::waitForSync(session.notifications()) == SyncOutcome::Succeeded);
    QTRY_VERIFY(!session.assignments().isLoading());
    QVERIFY(!session.notifications().needsToken() && !session.assignments().needsToken());
    const QList<RecordedRequest> requests = m_world->server().requests();
    QVERIFY(!requests.isEmpty());
    for (const RecordedRequest& request : requests)
        QCOMPARE(request.request.header("Authorization"), "token " + newToken.toUtf8());
}

void TestContentView::openURL_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("callback");

    QTest::newRow("OAuth callback") << u"tidewhelk://oauth/callback?code=1&state=2"_s << true;
    QTest::newRow("another host") << u"tidewhelk://settings/open"_s << false;
    QTest::newRow("scheme in capitals") << u"TIDEWHELK://oauth/callback"_s << false;
    QTest::newRow("another scheme") << u"https://github.com/login/device"_s << false;
}

void TestContentView::openURL()
{
    QFETCH(QString, url);
    QFETCH(bool, callback);
    AccountSessions sessions(m_world->environment(), FeedController::StartUp::OnStart);
    ContentView view(sessions);
    QSignalSpy forwarded(&view, &ContentView::callbackURLReceived);
    m_world->console().clear();

    view.handleOpenURL(*ReceivedURL::parse(url));
    QStringList expected {u"🔗 ContentView: Received URL: "_s + url};
    if (callback)
        expected << u"✅ OAuth: Valid callback URL received in ContentView"_s;
    QCOMPARE(m_world->console().take(), expected);
    QCOMPARE(forwarded.count(), callback ? 1 : 0);
    QVERIFY(view.isVisible());
}

// The controllers read their caches once the window has painted; the tabs then show
// what was cached (stars, archive, repositories), before any sync answers.
void TestContentView::cachedListsFollowTheFirstPaint()
{
    const GitHubPayloads payloads = m_world->server().payloads();
    const auto decoded = [](const QJsonArray& array, auto decode) {
        return TestData::decodedOrFatal(decode(TestData::compact(array)));
    };
    const QList<NotificationPtr> threads
        = decoded(QJsonArray {payloads.thread({.id = u"1"_s, .repository = u"marrowfen/shellfish"_s})},
            &Notification::decodeList);
    const QList<IssuePtr> issues
        = decoded(QJsonArray {payloads.issue({.id = 1}), payloads.issue({.id = 2, .number = 2})}, &Issue::decodeList);
    PersistenceService persistence(m_world->environment());
    persistence.save(threads, PreferenceKeys::notificationsCacheKey);
    persistence.save(threads, PreferenceKeys::favoritesKey);
    persistence.save(issues, PreferenceKeys::issuesCacheKey);
    persistence.save(issues.mid(1), PreferenceKeys::archivedIssuesKey);
    m_world->server().injectFault(FaultTarget::prefix(u"/"_s), Fault::neverAnswer(), FakeGitHub::always);

    AccountSessions sessions(m_world->environment(), FeedController::StartUp::OnStart);
    AccountSession& session = sessions.first();
    ContentView view(sessions);
    QCOMPARE(session.notifications().notifications().size(), 0);
    view.show();
    QTRY_COMPARE(session.notifications().notifications().size(), 1);
    QCOMPARE(widget<FavoritesTab>(&view, u"favoritesTab"_s)->model()->rowCount(), 1);
    QCOMPARE(widget<AssignmentsTab>(&view, u"assignmentsTab"_s)->model()->rowCount(), 1);
    QVERIFY(widget<QComboBox>(&view, u"repositoryPicker"_s)->findText(u"marrowfen/shellfish"_s) >= 0);
}

// With two accounts refused, the sheet signs in one at a time, each named; closing it
// resumes that account's feeds only.
void TestContentView::accountsNeedingSignInTakeTurns()
{
    TestAccountDirectory directory(*m_world);
    const Account mona = directory.addAccount(u"mona"_s, u"ghp_monaSheetToken0000000000000000000000"_s);
    directory.serverOf(mona).setToken(u"ghp_someoneElse000000000000000000000000"_s);
    AccountSessions sessions(m_world->environment(), FeedController::StartUp::OnStart, &directory);
    AccountSession& monaSession = *sessions.sessions().at(1);
    ContentView view(sessions);
    view.show();
    QTRY_VERIFY(sessions.first().notifications().needsToken() && monaSession.notifications().needsToken());
    QCOMPARE(view.findChildren<OAuthAuthenticationView*>().size(), 1);
    QCOMPARE(view.signInSheet()->windowTitle(), u"Connect to GitHub — "_s + sessions.first().label());

    QTest::mouseClick(widget<QPushButton>(view.signInSheet(), u"cancelSignIn"_s), Qt::LeftButton);
    QVERIFY(!sessions.first().notifications().needsToken());
    QVERIFY(monaSession.notifications().needsToken());
    QTRY_VERIFY(view.signInSheet() && view.signInSheet()->isVisible());
    QCOMPARE(view.signInSheet()->windowTitle(), u"Connect to GitHub — mona · "_s + mona.host());
    QTest::mouseClick(widget<QPushButton>(view.signInSheet(), u"cancelSignIn"_s), Qt::LeftButton);
    QVERIFY(!monaSession.notifications().needsToken());
}

QTEST_MAIN(TestContentView)
#include "tst_contentview.moc"
