#include "BrowserCapture.h"
#include "GitHubTestEnvironment.h"
#include "SessionToken.h"
#include "Widgets.h"
#include "signin/GitHubOAuthService.h"
#include "storage/SecureStorage.h"
#include "views/ManualTokenInputView.h"
#include "views/OAuthAuthenticationView.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kUserCode = u"WDJB-MJHT"_s;
const QString kToken = u"gho_16C7e42F292c6912E7710c838347Ae178B4a"_s;

// Receives the URLs the views hand to the desktop's browser.
bool shown(const QWidget* parent, const QString& name)
{
    return widget(parent, name)->isVisibleTo(const_cast<QWidget*>(parent));
}

} // namespace

// The sign-in sheet in each state of its device flow, and the manual token sheet.
class TestSignInViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void notAuthenticating_data();
    void notAuthenticating();
    void requestingShowsProgressAndTheFlowsStep();
    void theCodeCanBeCopiedAndEnteredAtGitHub();
    void closesHalfASecondAfterSigningIn();
    void manualTokenButtonRules_data();
    void manualTokenButtonRules();
    void savingTakesItsTimeAndClosesBothSheets();

private:
    std::unique_ptr<OAuthAuthenticationView> openSheet();

    std::unique_ptr<GitHubTestEnvironment> m_world;
    std::unique_ptr<BrowserCapture> m_browser;
};

void TestSignInViews::init()
{
    if (!SessionToken::inKeyringTestSession())
        QSKIP("Writes the token item of the keyring: run it through scripts/with-test-session");
    m_world = std::make_unique<GitHubTestEnvironment>();
    m_world->signOut();
    m_world->server().setDeviceCodeReply(
        OAuthReply::deviceCode(m_world->server().webBaseUrl().toString() + u"/login/device"_s));
    m_browser = std::make_unique<BrowserCapture>();
}

void TestSignInViews::cleanup()
{
    m_browser.reset();
    if (m_world)
        m_world->signOut();
    m_world.reset();
}

std::unique_ptr<OAuthAuthenticationView> TestSignInViews::openSheet()
{
    auto sheet = std::make_unique<OAuthAuthenticationView>(m_world->environment());
    sheet->show();
    return sheet;
}

void TestSignInViews::notAuthenticating_data()
{
    QTest::addColumn<bool>("failing");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("debug");

    QTest::newRow("before a flow") << false << QString() << QString();
    QTest::newRow("after a failed flow") << true << u"Authentication failed: GitHub returned HTTP 404"_s
                                         << u"Debug: GitHub returned HTTP 404"_s;
}

void TestSignInViews::notAuthenticating()
{
    QFETCH(bool, failing);
    QFETCH(QString, error);
    QFETCH(QString, debug);
    auto sheet = openSheet();
    if (failing) {
        m_world->server().setDeviceCodeReply(OAuthReply::raw(404, R"({"message":"Not Found"})"));
        QTest::mouseClick(widget<QPushButton>(sheet.get(), u"signInWithGitHub"_s), Qt::LeftButton);
        QTRY_COMPARE(sheet->service().state(), GitHubOAuthService::State::Failed);
    }
    QVERIFY(shown(sheet.get(), u"signInWithGitHub"_s));
    QVERIFY(!shown(sheet.get(), u"codeBox"_s));
    QCOMPARE(shown(sheet.get(), u"authenticationError"_s), failing);
    QCOMPARE(shown(sheet.get(), u"debugInfo"_s), failing);
    if (failing) {
        QCOMPARE(widget<QLabel>(sheet.get(), u"authenticationError"_s)->text(), error);
        QCOMPARE(widget<QLabel>(sheet.get(), u"debugInfo"_s)->text(), debug);
    }
}

void TestSignInViews::requestingShowsProgressAndTheFlowsStep()
{
    m_world->server().injectFault(FaultTarget::path(u"/login/device/code"_s), Fault::neverAnswer());
    auto sheet = openSheet();
    QTest::mouseClick(widget<QPushButton>(sheet.get(), u"signInWithGitHub"_s), Qt::LeftButton);
    QVERIFY(shown(sheet.get(), u"requestingCode"_s));
    QVERIFY(!shown(sheet.get(), u"signInWithGitHub"_s));
    QCOMPARE(widget<QLabel>(sheet.get(), u"debugInfo"_s)->text(), u"Debug: Requesting device code from GitHub..."_s);
}

void TestSignInViews::theCodeCanBeCopiedAndEnteredAtGitHub()
{
    auto sheet = openSheet();
    QTest::mouseClick(widget<QPushButton>(sheet.get(), u"signInWithGitHub"_s), Qt::LeftButton);
    QTRY_COMPARE(sheet->service().state(), GitHubOAuthService::State::Polling);
    QVERIFY(shown(sheet.get(), u"codeBox"_s));
    QVERIFY(!shown(sheet.get(), u"debugInfo"_s));
    QCOMPARE(widget<QLabel>(sheet.get(), u"userCode"_s)->text(), kUserCode);

    QGuiApplication::clipboard()->setText(u"something else"_s);
    QTest::mouseClick(widget<QToolButton>(sheet.get(), u"copyCode"_s), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), kUserCode);

    QTest::mouseClick(widget<QPushButton>(sheet.get(), u"openGitHub"_s), Qt::LeftButton);
    QCOMPARE(m_browser->opened, QList<QUrl> {QUrl(m_world->server().webBaseUrl().toString() + u"/login/device"_s)});
}

void TestSignInViews::closesHalfASecondAfterSigningIn()
{
    m_world->server().queueTokenReply(OAuthReply::success(kToken));
    auto sheet = openSheet();
    QSignalSpy closed(sheet.get(), &QDialog::finished);
    QTest::mouseClick(widget<QPushButton>(sheet.get(), u"signInWithGitHub"_s), Qt::LeftButton);
    QTRY_COMPARE(sheet->service().state(), GitHubOAuthService::State::Polling);
    m_world->scheduler().advance(5s);
    QTRY_VERIFY(sheet->service().isAuthenticated());
    m_world->scheduler().advance(499ms);
    QCOMPARE(closed.count(), 0);
    m_world->scheduler().advance(1ms);
    QCOMPARE(closed.count(), 1);
}

void TestSignInViews::manualTokenButtonRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("saveEnabled");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<bool>("fineGrained");

    const QString fineGrained = u"github_pat_11ABCDEFG0123456789_abcdefghijklmnopqrstuvwxyz"_s;
    QTest::newRow("empty") << QString() << false << false << false;
    QTest::newRow("a single space") << u" "_s << true << true << false;
    QTest::newRow("a token") << kToken << true << false << false;
    QTest::newRow("a token with a trailing space") << kToken + u' ' << true << true << false;
    QTest::newRow("a fine-grained token") << fineGrained << true << false << true;
    QTest::newRow("a fine-grained token after a space") << u' ' + fineGrained << true << true << true;
}

void TestSignInViews::manualTokenButtonRules()
{
    QFETCH(QString, typed);
    QFETCH(bool, saveEnabled);
    QFETCH(bool, warning);
    QFETCH(bool, fineGrained);
    ManualTokenInputView sheet(m_world->environment());
    sheet.show();
    QTest::keyClicks(widget<QLineEdit>(&sheet, u"tokenField"_s), typed);
    QCOMPARE(widget<QPushButton>(&sheet, u"saveToken"_s)->isEnabled(), saveEnabled);
    QVERIFY(widget<QPushButton>(&sheet, u"cancelToken"_s)->isEnabled());
    QCOMPARE(shown(&sheet, u"tokenWhitespaceWarning"_s), warning);
    QCOMPARE(shown(&sheet, u"fineGrainedTokenWarning"_s), fineGrained);
    const QString explanation
        = u"Fine-grained tokens cannot read notifications; use a classic token with the notifications and repo scopes"_s;
    QCOMPARE(widget<QLabel>(&sheet, u"fineGrainedTokenWarning"_s)->text(), explanation);
    QCOMPARE(widget<QLabel>(&sheet, u"fineGrainedTokenWarning"_s)->accessibleName(), explanation);
    // Return in the field presses nothing.
    QTest::keyClick(widget<QLineEdit>(&sheet, u"tokenField"_s), Qt::Key_Return);
    QVERIFY(sheet.isVisible() && !sheet.isSaving());
}

// Stored 0.1 s after "Save Token" exactly as it is then (a space included), the token
// sheet closes 0.2 s later and the sign-in sheet 0.1 s after that.
void TestSignInViews::savingTakesItsTimeAndClosesBothSheets()
{
    auto sheet = openSheet();
    QSignalSpy signInClosed(sheet.get(), &QDialog::finished);
    QTest::mouseClick(widget<QPushButton>(sheet.get(), u"enterTokenManually"_s), Qt::LeftButton);
    ManualTokenInputView* manual = sheet->manualTokenInput();
    QSignalSpy manualClosed(manual, &QDialog::finished);
    auto* field = widget<QLineEdit>(manual, u"tokenField"_s);
    auto* save = widget<QPushButton>(manual, u"saveToken"_s);
    QTest::keyClicks(field, u"ghp_first"_s);
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(save->text(), u"Saving..."_s);
    QVERIFY(!save->isEnabled() && !widget<QPushButton>(manual, u"cancelToken"_s)->isEnabled());

    QTest::keyClicks(field, u"Part "_s);
    m_world->scheduler().advance(100ms);
    QCOMPARE(SessionToken::stored(), std::optional(u"ghp_firstPart "_s));
    m_world->scheduler().advance(199ms);
    QCOMPARE(manualClosed.count(), 0);
    m_world->scheduler().advance(1ms);
    QCOMPARE(manualClosed.count(), 1);
    m_world->scheduler().advance(99ms);
    QCOMPARE(signInClosed.count(), 0);
    m_world->scheduler().advance(1ms);
    QCOMPARE(signInClosed.count(), 1);
}

QTEST_MAIN(TestSignInViews)
#include "tst_signinviews.moc"
