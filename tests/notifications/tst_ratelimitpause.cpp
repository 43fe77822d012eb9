#include "FeedSteps.h"
#include "GitHubTestEnvironment.h"
#include "Wait.h"
#include "notifications/NotificationsViewModel.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kToken = u"ghp_ratelimit000000000000000000000000000"_s;
const QString kRepository = u"octocat/Hello-World"_s;

} // namespace

// A status refresh that GitHub's rate limit holds: what the user reads meanwhile, and
// the refresh ending by itself after the reset.
class TestRateLimitPause : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refreshSaysWhyItPausedAndEndsAfterTheReset();
};

void TestRateLimitPause::refreshSaysWhyItPausedAndEndsAfterTheReset()
{
    GitHubTestEnvironment world;
    world.signIn(kToken);
    FakeGitHub& server = world.server();
    VirtualScheduler& scheduler = world.scheduler();
    server.setRateLimitClock([&scheduler] { return scheduler.now(); });
    for (int number = 1; number <= 3; ++number) {
        FeedSteps::addPullRequestThread(server,
            {.id = QString::number(number),
                .number = number,
                .updatedAt = u"2026-12-01T10:00:00Z"_s,
                .repository = kRepository});
    }
    // The list leaves 9 of 100, below the reserve of a tenth: every status request waits
    // for the reset.
    server.setRateLimit(100, 10);

    const std::shared_ptr<NotificationsViewModel> viewModel = NotificationsViewModel::create(world.environment());
    QCOMPARE(FeedSteps::waitForSync(*viewModel), SyncOutcome::Succeeded);
    scheduler.advance(500ms);
    const QString paused = u"Paused at Dec 5, 2026, 10:16:37\u202fPM: GitHub's rate limit is nearly used up; "
                           "resuming at Dec 5, 2026, 11:16:38\u202fPM"_s;
    QVERIFY(waitUntil([&] { return viewModel->statusMessage() == paused; }));
    QVERIFY(waitUntil([&] { return world.http().requestsWaiting() > 0; }));
    QCOMPARE(viewModel->statusMessage(), paused);

    scheduler.advance(std::chrono::seconds(3601));
    QVERIFY(waitUntil([&] { return !viewModel->hasRequestsInFlight(); }));
    QCOMPARE(viewModel->statusMessage(), u"Refreshed 3 pull request statuses at Dec 5, 2026, 11:16:38\u202fPM"_s);
    for (const NotificationPtr& notification : viewModel->notifications())
        QCOMPARE(notification->subject().reviewStatus(), u"approved"_s);
    QCOMPARE(server.answeredCount(403), 0);
}

QTEST_GUILESS_MAIN(TestRateLimitPause)
#include "tst_ratelimitpause.moc"
