#include "GitHubTestEnvironment.h"
#include "SessionToken.h"
#include "Widgets.h"
#include "desktop/AccountSessions.h"
#include "views/ColorPalette.h"
#include "views/MainWindow.h"
#include "views/ManualTokenInputView.h"
#include "views/OAuthAuthenticationView.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const QString kToken = u"gho_paletteSwitch000000000000000000000"_s;

QPalette lightPalette()
{
    QPalette palette(QColor(0xec, 0xec, 0xec));
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    return palette;
}

QPalette darkPalette()
{
    QPalette palette(QColor(0x2a, 0x2a, 0x2e));
    palette.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x20));
    palette.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    return palette;
}

// The colour of the most opaque pixel of a tinted drawing, opacity aside.
QColor inkOf(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    QColor ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (!ink.isValid() || pixel.alpha() > ink.alpha())
                ink = pixel;
        }
    }
    ink.setAlpha(255);
    return ink;
}

bool near(const QColor& actual, const QColor& expected)
{
    return qAbs(actual.red() - expected.red()) <= 2 && qAbs(actual.green() - expected.green()) <= 2
        && qAbs(actual.blue() - expected.blue()) <= 2;
}

} // namespace

// Tinted symbols and styled controls take the new colours when the desktop switches
// between light and dark while the window is open.
class TestPaletteSwitch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void followsTheDesktop_data();
    void followsTheDesktop();

private:
    // The colour `part` shows now, and the one it should show in `palette`.
    std::pair<QColor, QColor> colorOf(const QString& part, const QPalette& palette) const;

    std::unique_ptr<GitHubTestEnvironment> m_world;
    std::unique_ptr<AccountSessions> m_session;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<OAuthAuthenticationView> m_sheet;
    QPalette m_original;
};

void TestPaletteSwitch::init()
{
    if (!SessionToken::inKeyringTestSession())
        QSKIP("Writes the token item of the keyring: run it through scripts/with-test-session");
    m_original = QApplication::palette();
    QApplication::setPalette(lightPalette());
    m_world = std::make_unique<GitHubTestEnvironment>();
    m_world->signIn(kToken);
    m_session = std::make_unique<AccountSessions>(m_world->environment(), FeedController::StartUp::OnStart);
    m_window = std::make_unique<MainWindow>(*m_session);
    m_window->show();
    m_sheet = std::make_unique<OAuthAuthenticationView>(m_world->environment());
    m_sheet->show();
    QTest::mouseClick(widget<QPushButton>(m_sheet.get(), u"enterTokenManually"_s), Qt::LeftButton);
}

void TestPaletteSwitch::cleanup()
{
    m_sheet.reset();
    m_window.reset();
    m_session.reset();
    m_world.reset();
    QApplication::setPalette(m_original);
}

std::pair<QColor, QColor> TestPaletteSwitch::colorOf(const QString& part, const QPalette& palette) const
{
    const ColorPalette colors(palette);
    if (part == u"favoritesFilter")
        return {inkOf(widget<QToolButton>(m_window.get(), part)->icon().pixmap(32, 32)),
            colors.color(ColorPalette::Name::Yellow)};
    if (part == u"emptyStar")
        return {inkOf(widget<QLabel>(m_window.get(), part)->pixmap()), colors.color(ColorPalette::Name::Gray)};
    if (part == u"copyCode")
        return {
            inkOf(widget<QToolButton>(m_sheet.get(), part)->icon().pixmap(32, 32)), palette.color(QPalette::Highlight)};
    if (part == u"codeBox") {
        // The border's colour as the style sheet names it.
        const QString style = widget<QFrame>(m_sheet.get(), part)->styleSheet();
        const qsizetype at = style.indexOf(u"solid #"_s);
        return {QColor(style.mid(at + 6, 7)), palette.color(QPalette::Highlight)};
    }
    const QLabel* warning = widget<QLabel>(m_sheet->manualTokenInput(), u"tokenWhitespaceWarning"_s);
    return {warning->palette().color(QPalette::WindowText), colors.color(ColorPalette::Name::Orange)};
}

void TestPaletteSwitch::followsTheDesktop_data()
{
    QTest::addColumn<QString>("part");

    QTest::newRow("the favourites filter's star") << u"favoritesFilter"_s;
    QTest::newRow("the star of the empty Favorites tab") << u"emptyStar"_s;
    QTest::newRow("the copy button of the sign-in code") << u"copyCode"_s;
    QTest::newRow("the border of the sign-in code") << u"codeBox"_s;
    QTest::newRow("the manual token's whitespace warning") << u"tokenWhitespaceWarning"_s;
}

void TestPaletteSwitch::followsTheDesktop()
{
    QFETCH(QString, part);
    for (const QPalette& palette : {lightPalette(), darkPalette(), lightPalette()}) {
        QApplication::setPalette(palette);
        // Widgets take the application's palette as they handle its change.
        QCoreApplication::processEvents();
        const auto [shown, expected] = colorOf(part, palette);
        QVERIFY2(near(shown, expected), qPrintable(shown.name() + u" instead of "_s + expected.name()));
    }
}

QTEST_MAIN(TestPaletteSwitch)
#include "tst_paletteswitch.moc"
