#include "AppProcess.h"
#include "FeedSteps.h"
#include "SessionToken.h"
#include "Wait.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kFirstToken = u"ghp_first"_s;
const QString kEnterpriseToken = u"ghp_enterprise"_s;
const QString kRepository = u"octocat/Hello-World"_s;

// Every token item of the program, the further accounts' ones included.
void clearTokenItems()
{
    QProcess tool;
    tool.start(
        u"secret-tool"_s, {u"clear"_s, u"service"_s, u"com.marrowfen.tidewhelk"_s, u"account"_s, u"github_token"_s});
    tool.waitForFinished(10000);
}

} // namespace

// Runs tidewhelk with two accounts, each on a fake GitHub of its own: the first one's
// server as the environment names it, the second a GitHub Enterprise under /api/v3.
class TestAccounts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void eachServerSeesOnlyItsOwnToken();
    void headlessExitCodeCoversEveryAccount_data();
    void headlessExitCodeCoversEveryAccount();
    void accountSelection_data();
    void accountSelection();
    void tokenThatDoesNotWorkAddsNoAccount_data();
    void tokenThatDoesNotWorkAddsNoAccount();
    void signInAddsTheAccountOfItsServer();
    void tokenOnTheFirstAccountsServer_data();
    void tokenOnTheFirstAccountsServer();

private:
    struct Run
    {
        int exitCode = -1;
        QStringList output;
        QStringList errors;
    };
    Run run(const QStringList& arguments, const QByteArray& input = {}, const QProcessEnvironment& environment = {});
    // Adds the enterprise account with its token, as `--set-token --server` does.
    void addEnterpriseAccount();
    QString enterpriseHost() const { return u"127.0.0.1:"_s + QString::number(m_enterprise->port()); }
    QString firstHost() const { return u"127.0.0.1:"_s + QString::number(m_app->server().port()); }

    std::unique_ptr<AppProcess> m_app;
    std::unique_ptr<FakeGitHub> m_enterprise;
};

void TestAccounts::init()
{
    if (!SessionToken::inKeyringTestSession())
        QSKIP("Writes the token items of the keyring: run it through scripts/with-test-session");
    clearTokenItems();
    m_app = std::make_unique<AppProcess>(QStringLiteral(TIDEWHELK_EXECUTABLE));
    m_app->server().setToken(kFirstToken);
    m_enterprise = std::make_unique<FakeGitHub>();
    m_enterprise->setApiPrefix(u"/api/v3"_s);
    QVERIFY(m_enterprise->listen());
    m_enterprise->setToken(kEnterpriseToken);
    m_enterprise->setResource(u"/user"_s, m_enterprise->payloads().user(u"mona"_s));
    for (FakeGitHub* server : {&m_app->server(), m_enterprise.get()}) {
        FeedSteps::addPullRequestThread(*server,
            {.id = u"1"_s,
                .number = 7,
                .updatedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate),
                .repository = kRepository,
                .title = u"Teach the parser"_s,
                .reviewState = u"APPROVED"_s,
                .statusState = u"success"_s});
    }
}

void TestAccounts::cleanup()
{
    m_app.reset();
    m_enterprise.reset();
    clearTokenItems();
}

TestAccounts::Run TestAccounts::run(
    const QStringList& arguments, const QByteArray& input, const QProcessEnvironment& environment)
{
    QProcess& process = m_app->process();
    m_app->start(arguments, environment);
    process.write(input);
    process.closeWriteChannel();
    Run result;
    if (!m_app->waitForExit())
        return result;
    result.exitCode = process.exitCode();
    result.output = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    result.errors = QString::fromUtf8(process.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    return result;
}

void TestAccounts::addEnterpriseAccount()
{
    const Run added = run(
        {u"--set-token"_s, u"--server"_s, m_enterprise->apiBaseUrl().toString()}, kEnterpriseToken.toUtf8() + "\n");
    QCOMPARE(added.exitCode, 0);
    QVERIFY2(added.output.contains(u"The token of mona@"_s + enterpriseHost() + u" is stored."_s),
        qPrintable(added.output.join(u'\n')));
}

void TestAccounts::eachServerSeesOnlyItsOwnToken()
{
    SessionToken::store(kFirstToken);
    addEnterpriseAccount();
    QCOMPARE(run({u"--accounts"_s}).output,
        (QStringList {
            u"-\t"_s + firstHost() + u"\ttoken stored"_s, u"mona\t"_s + enterpriseHost() + u"\ttoken stored"_s}));

    const Run headless = run({u"--headless"_s, u"--once"_s});
    QCOMPARE(headless.exitCode, 0);
    // With several accounts every console line says whose it is.
    QCOMPARE(headless.output.count(u"["_s + firstHost() + u"] Processed 1 new notifications"_s), 1);
    QCOMPARE(headless.output.count(u"[mona · "_s + enterpriseHost() + u"] Processed 1 new notifications"_s), 1);
    // An address is added to the account whose server it is on.
    const QString issue = u"/repos/"_s + kRepository + u"/issues/8"_s;
    m_enterprise->setResource(
        issue, m_enterprise->payloads().issue({.id = 8, .repository = kRepository, .number = 8, .title = u"Added"_s}));
    const Run added
        = run({u"--add-assignment"_s, m_enterprise->webBaseUrl().toString() + u"/"_s + kRepository + u"/issues/8"_s});
    QCOMPARE(added.exitCode, 0);
    QCOMPARE(m_enterprise->requestsTo(issue).size(), 1);
    QVERIFY(m_app->server().requestsTo(issue).isEmpty());
    const QList<std::pair<FakeGitHub*, QString>> servers {
        {&m_app->server(), kFirstToken}, {m_enterprise.get(), kEnterpriseToken}};
    for (const auto& [server, token] : servers) {
        QVERIFY(!server->requestsTo(u"/notifications"_s).isEmpty());
        QVERIFY(!server->requestsTo(u"/issues"_s).isEmpty());
        for (const RecordedRequest& record : server->requests())
            QCOMPARE(record.request.header("Authorization"), "token " + token.toUtf8());
    }
}

void TestAccounts::headlessExitCodeCoversEveryAccount_data()
{
    QTest::addColumn<QString>("enterprise"); // what becomes of the enterprise server
    QTest::addColumn<int>("exitCode");
    QTest::newRow("both fine") << u"fine"_s << 0;
    QTest::newRow("token refused: sign in") << u"refuses"_s << 2;
    QTest::newRow("server down") << u"down"_s << 1;
}

void TestAccounts::headlessExitCodeCoversEveryAccount()
{
    QFETCH(QString, enterprise);
    QFETCH(int, exitCode);
    SessionToken::store(kFirstToken);
    addEnterpriseAccount();
    if (enterprise == u"refuses"_s)
        m_enterprise->setToken(u"ghp_other"_s);
    else if (enterprise == u"down"_s)
        m_enterprise.reset();

    const Run headless = run({u"--headless"_s, u"--once"_s});
    QCOMPARE(headless.exitCode, exitCode);
    // The first account syncs whatever becomes of the other.
    QVERIFY(headless.output.contains(u"["_s + firstHost() + u"] Processed 1 new notifications"_s));
    QVERIFY(!m_app->server().requestsTo(u"/issues"_s).isEmpty());
}

void TestAccounts::accountSelection_data()
{
    QTest::addColumn<bool>("secondOnEnterprise"); // hubot added there too
    QTest::addColumn<QString>("selector");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("firstSignedOut");
    QTest::addColumn<bool>("enterpriseSignedOut");

    QTest::newRow("login") << false << u"mona"_s << 0 << QString() << false << true;
    QTest::newRow("login at host") << false << u"mona@HOST2"_s << 0 << QString() << false << true;
    QTest::newRow("host of the first") << false << u"HOST1"_s << 0 << QString() << true << false;
    QTest::newRow("unknown") << false << u"hubot"_s << 1
                             << u"tidewhelk: no account is \"hubot\"; the accounts are HOST1, mona@HOST2"_s << false
                             << false;
    QTest::newRow("two on one server") << true << u"HOST2"_s << 1
                                       << u"tidewhelk: \"HOST2\" names more than one account; give LOGIN@HOST, one "
                                          u"of HOST1, mona@HOST2, hubot@HOST2"_s
                                       << false << false;
}

void TestAccounts::accountSelection()
{
    QFETCH(bool, secondOnEnterprise);
    QFETCH(QString, selector);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    QFETCH(bool, firstSignedOut);
    QFETCH(bool, enterpriseSignedOut);
    const auto withHosts
        = [&](QString text) { return text.replace(u"HOST1"_s, firstHost()).replace(u"HOST2"_s, enterpriseHost()); };
    SessionToken::store(kFirstToken);
    addEnterpriseAccount();
    if (secondOnEnterprise) {
        m_enterprise->addToken(u"ghp_hubot"_s);
        m_enterprise->setResource(u"/user"_s, m_enterprise->payloads().user(u"hubot"_s));
        QCOMPARE(
            run({u"--set-token"_s, u"--server"_s, m_enterprise->apiBaseUrl().toString()}, "ghp_hubot\n").exitCode, 0);
    }

    const Run signOut = run({u"--sign-out"_s, u"--account"_s, withHosts(selector)});
    QCOMPARE(signOut.exitCode, exitCode);
    if (!error.isEmpty())
        QCOMPARE(signOut.errors, QStringList {withHosts(error)});
    const QStringList accounts = run({u"--accounts"_s}).output;
    QCOMPARE(accounts.value(0), u"-\t"_s + firstHost() + (firstSignedOut ? u"\tno token"_s : u"\ttoken stored"_s));
    QCOMPARE(accounts.value(1),
        u"mona\t"_s + enterpriseHost() + (enterpriseSignedOut ? u"\tno token"_s : u"\ttoken stored"_s));
}

void TestAccounts::tokenThatDoesNotWorkAddsNoAccount_data()
{
    QTest::addColumn<bool>("serverDown");
    QTest::addColumn<QString>("error");
    QTest::newRow("refused") << false << u"HOST2 refused the token (401); no account was added."_s;
    QTest::newRow("no answer") << true << u"HOST2 did not answer ("_s;
}

void TestAccounts::tokenThatDoesNotWorkAddsNoAccount()
{
    QFETCH(bool, serverDown);
    QFETCH(QString, error);
    error.replace(u"HOST2"_s, enterpriseHost());
    const QString address = m_enterprise->apiBaseUrl().toString();
    if (serverDown)
        m_enterprise.reset();

    const Run added = run({u"--set-token"_s, u"--server"_s, address}, "ghp_wrong\n");
    QCOMPARE(added.exitCode, 1);
    QCOMPARE(added.errors.size(), 1);
    QVERIFY2(added.errors.first().startsWith(error), qPrintable(added.errors.first()));
    QCOMPARE(run({u"--accounts"_s}).output, QStringList {u"-\t"_s + firstHost() + u"\tno token"_s});
}

void TestAccounts::signInAddsTheAccountOfItsServer()
{
    const QString issued = u"gho_16C7e42F292c6912E7710c838347Ae178B4a"_s;
    m_enterprise->addToken(issued);
    m_enterprise->setDeviceCodeReply(OAuthReply::deviceCode(m_enterprise->url().toString() + u"/login/device"_s,
        u"3584d83530557fdd1f46af8289938c8ef79f9dc5"_s, u"WDJB-MJHT"_s, 900, 0));
    m_enterprise->queueTokenReply(OAuthReply::success(issued));
    // An OAuth app lives on one server: the Enterprise one has a client id of its own.
    QProcessEnvironment environment;
    environment.insert(u"TIDEWHELK_CLIENT_ID"_s, u"Iv1.first"_s);
    environment.insert(u"TIDEWHELK_CLIENT_IDS"_s, enterpriseHost() + u"=Iv1.0a1b2c3d4e5f6a7b"_s);

    const Run signIn = run({u"--sign-in"_s, u"--server"_s, m_enterprise->url().toString()}, {}, environment);
    QCOMPARE(signIn.exitCode, 0);
    QVERIFY2(signIn.output.contains(u"The token of mona@"_s + enterpriseHost() + u" is stored."_s),
        qPrintable(signIn.output.join(u'\n')));
    QVERIFY(!signIn.output.join(u'\n').contains(issued));
    QCOMPARE(m_enterprise->requestsTo(u"/login/oauth/access_token"_s).size(), 1);
    QVERIFY(m_enterprise->requestsTo(u"/login/device/code"_s)
                .first()
                .request.body.contains("client_id=Iv1.0a1b2c3d4e5f6a7b"));
    QVERIFY(m_app->server().requests().isEmpty());
    QCOMPARE(run({u"--accounts"_s}).output,
        (QStringList {u"-\t"_s + firstHost() + u"\tno token"_s, u"mona\t"_s + enterpriseHost() + u"\ttoken stored"_s}));
}

void TestAccounts::tokenOnTheFirstAccountsServer_data()
{
    QTest::addColumn<QString>("login"); // whose the new token is
    QTest::addColumn<QStringList>("accounts");
    QTest::addColumn<QString>("firstToken");
    QTest::newRow("another user's: a further account")
        << u"hubot"_s << QStringList {u"octocat\tHOST1\ttoken stored"_s, u"hubot\tHOST1\ttoken stored"_s}
        << kFirstToken;
    QTest::newRow("the first user's: replaces the first token")
        << u"octocat"_s << QStringList {u"octocat\tHOST1\ttoken stored"_s} << u"ghp_new"_s;
}

void TestAccounts::tokenOnTheFirstAccountsServer()
{
    QFETCH(QString, login);
    QFETCH(QStringList, accounts);
    QFETCH(QString, firstToken);
    // A profile of the time before accounts: a token, no login; its server as an
    // Enterprise one, which --server can name.
    m_app->server().setApiPrefix(u"/api/v3"_s);
    m_app->server().addToken(kFirstToken, u"octocat"_s);
    m_app->server().addToken(u"ghp_new"_s, login);
    SessionToken::store(kFirstToken);

    const Run added = run({u"--set-token"_s, u"--server"_s, m_app->server().apiBaseUrl().toString()}, "ghp_new\n");
    QVERIFY2(added.exitCode == 0, qPrintable(added.errors.join(u'\n')));
    QVERIFY2(added.output.contains(u"The token of "_s + login + u'@' + firstHost() + u" is stored."_s),
        qPrintable(added.output.join(u'\n')));
    QCOMPARE(run({u"--accounts"_s}).output.join(u'\n'), accounts.join(u'\n').replace(u"HOST1"_s, firstHost()));
    QCOMPARE(SessionToken::stored(), firstToken);
}

QTEST_GUILESS_MAIN(TestAccounts)
#include "tst_accounts.moc"
