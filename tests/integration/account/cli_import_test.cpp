/*
 * Runs the built tovana-cli import command as a child process and checks its exit codes and the
 * JSON it prints for the account fixtures. The run helper gives each child a controlled
 * environment: any inherited import password is removed and set again only when a test asks, the
 * hidden-text table is loaded from a fixture file, and the config file points at a path that does
 * not exist. Every test is skipped when the binary has not been built.
 */
#include "support/testsupport.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

// The defaults, exit code -1 and empty output, are what run returns for a process that timed out
// and was killed.
struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class CliImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With TOVANA_BINARY_DIR unset the path becomes "/bin/tovana-cli".
        cli = qEnvironmentVariable("TOVANA_BINARY_DIR") + QStringLiteral("/bin/tovana-cli");
        if (!QFile::exists(cli))
            GTEST_SKIP() << "tovana-cli is not built";
    }

    CliRun run(const QStringList &args, const QByteArray &input = {}, const QString &passwordVariable = {})
    {
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        // Removed first so a password in the test runner's environment cannot make a case without
        // one succeed.
        env.remove(QStringLiteral("TOVANA_IMPORT_PASSWORD"));
        if (!passwordVariable.isEmpty())
            env.insert(QStringLiteral("TOVANA_IMPORT_PASSWORD"), passwordVariable);
        // The table file is read as Latin-1 text; if it cannot be opened the variable is set to an
        // empty string.
        QFile table(data(QStringLiteral("hidden-table.b64")));
        table.open(QIODevice::ReadOnly);
        env.insert(QStringLiteral("TOVANA_HIDDEN_TEXT_TABLE"), QString::fromLatin1(table.readAll()));
        // A config path that cannot exist keeps any configuration file on the test machine out of
        // the results.
        env.insert(QStringLiteral("TOVANA_CONFIG_FILE"), QStringLiteral("/nonexistent/tovana-config.json"));
        p.setProcessEnvironment(env);
        p.start(cli, QStringList{QStringLiteral("import")} + args);
        // Input is written and the channel closed before waiting, so a CLI reading standard input
        // sees end of file.
        p.write(input);
        p.closeWriteChannel();
        // After 20 s the process is killed, given 2 s to exit, and the run reported as a default
        // CliRun.
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished(2000);
            return {};
        }
        return {p.exitCode(), p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
    }

    static QString data(const QString &name) { return testsupport::sourceDir() + QStringLiteral("/tests/data/account/") + name; }

    QString cli;
};

}

TEST_F(CliImport, PrintsTheServersOfEachLayer)
{
    // The plain, encrypted and hidden fixtures must all yield seven servers; the first is compared
    // after reparsing both sides through ordered_json, so key order counts as well as values.
    for (const char *file : {"nodes.txt", "nodes.encrypted.txt", "nodes.hidden.txt"}) {
        const CliRun r = run({QStringLiteral("--password"), QStringLiteral("fixture-payload-password"), data(QString::fromLatin1(file))});
        ASSERT_EQ(r.exitCode, 0) << file;
        const auto servers = nlohmann::ordered_json::parse(r.out);
        ASSERT_EQ(servers.size(), 7u) << file;
        EXPECT_EQ(servers[0].dump(), nlohmann::ordered_json::parse(R"({"name":"🇯🇵 Tokyo 01","info":null,"data":"vless://b831381d-6324-4d53-ad4f-8cda48b30811@203.0.113.10:443?encryption=none&security=tls&sni=jp.example.com&type=ws&path=%2Fws#%F0%9F%87%AF%F0%9F%87%B5%20Tokyo%2001","flag":"JP","ping":null})").dump());
    }
}

TEST_F(CliImport, ThePasswordStaysOffTheProcessList)
{
    const QString file = data(QStringLiteral("nodes.hidden.txt"));
    const struct {
        const char *how;
        QStringList args;
        QByteArray input;
        QString variable;
        bool warned;
    } cases[] = {
        {"standard input", {QStringLiteral("--password-stdin"), file}, "fixture-payload-password\n", {}, false},
        {"the environment", {file}, {}, QStringLiteral("fixture-payload-password"), false},
        {"the command line, still taken but warned about", {QStringLiteral("--password"), QStringLiteral("fixture-payload-password"), file},
         {}, {}, true},
    };
    // Each way of passing the password must decode the hidden fixture, and only the command-line
    // case may print "warning:" on standard error.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        const CliRun r = run(c.args, c.input, c.variable);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(nlohmann::ordered_json::parse(r.out).size(), 7u);
        EXPECT_EQ(r.err.find("warning:") != std::string::npos, c.warned) << r.err;
    }
    // Both from standard input cannot be.
    EXPECT_EQ(run({QStringLiteral("--password-stdin"), QStringLiteral("-")}, "x\n").exitCode, 2);
}

TEST_F(CliImport, WrongPasswordOrBadInputGivesAnEmptyArray)
{
    // A wrong password is not an error: exit code 0 and an empty JSON array.
    const CliRun wrong = run({QStringLiteral("--password"), QStringLiteral("nope"), data(QStringLiteral("nodes.hidden.txt"))});
    EXPECT_EQ(wrong.exitCode, 0);
    EXPECT_EQ(nlohmann::ordered_json::parse(wrong.out), nlohmann::ordered_json::array());

    QTemporaryFile html;
    ASSERT_TRUE(html.open());
    // An HTML page with a trailing 0xFF byte, which is not valid UTF-8, also gives exit code 0 and
    // an empty array.
    html.write("<html><body>502</body></html>\xff");
    html.close();
    const CliRun page = run({html.fileName()});
    EXPECT_EQ(page.exitCode, 0);
    EXPECT_EQ(nlohmann::ordered_json::parse(page.out), nlohmann::ordered_json::array());
}

TEST_F(CliImport, UsageAndReadErrors)
{
    // Exit code 2 covers no file argument, a file that cannot be read, --password without its
    // value, and two file arguments.
    EXPECT_EQ(run({}).exitCode, 2);
    EXPECT_EQ(run({QStringLiteral("/nonexistent/payload.txt")}).exitCode, 2);
    EXPECT_EQ(run({QStringLiteral("--password")}).exitCode, 2);
    EXPECT_EQ(run({QStringLiteral("a"), QStringLiteral("b")}).exitCode, 2);
}
