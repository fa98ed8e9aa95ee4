/*
 * Runs the command-line binary's plan subcommand as a separate process and checks what it prints.
 * The first test gives four platform and mode combinations and compares standard output byte for
 * byte with golden JSONL files from the test data directory. The second test checks two kinds of
 * failure. Bad arguments must exit with 2. A Linux TUN plan with no default gateway must exit with
 * 1 and print nothing on standard output. Both tests reach the binary only through runPlan.
 */
#include "platformtestsupport.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

// exitCode stays -1 when the process did not exit normally, so a crash can never be read as a
// success code.
struct PlanRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the binary with "plan" placed before the given arguments and waits up to 20 seconds. It
// returns the exit code together with everything read from both output streams.
PlanRun runPlan(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // TMPDIR is fixed in the child's environment only, so the child's temporary directory does not
    // depend on what the host running the tests has set.
    environment.insert("TMPDIR", "/tmp");
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TOVANA_CLI_PATH), QStringList{"plan"} + arguments);
    process.waitForFinished(20000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

}

TEST(PlanCommandTest, PrintsTheApplyAndUndoSequencesOfEachMode)
{
    const struct {
        QStringList arguments;
        QString golden;
    } cases[] = {
        {{"--platform", "macos", "--mode", "vpn", "--dns-routes", "--kill-switch", "--gateway", "192.168.1.1", "--arch",
          "arm64", "--socks", "socks5://127.0.0.1:10809", "203.0.113.10", "203.0.113.10", "8.8.8.8", "198.51.100.7"},
         "plan-macos-vpn-guarded.jsonl"},
        {{"--platform", "macos", "--mode", "systemProxy", "--service", "Wi-Fi", "--service", "Ethernet"},
         "plan-macos-systemproxy.jsonl"},
        {{"--platform", "linux", "--mode", "vpn", "--dns-routes", "--gateway", "192.168.1.1", "--socks",
          "socks5://127.0.0.1:10809", "203.0.113.10", "203.0.113.10", "8.8.8.8", "198.51.100.7"},
         "plan-linux-vpn.jsonl"},
        {{"--platform", "linux", "--mode", "systemProxy", "--http", "http://127.0.0.1:10810", "--socks",
          "socks5://127.0.0.1:10809"},
         "plan-linux-systemproxy.jsonl"},
    };
    // Each case must exit 0 and print exactly its golden file. On failure, the child's standard
    // error or the golden file's name is added to the message. readData returns empty bytes for a
    // missing file, so a missing golden file also fails unless the output is empty too.
    for (const auto &c : cases) {
        const PlanRun run = runPlan(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, platformtest::readData(c.golden)) << c.golden.toStdString();
        EXPECT_FALSE(run.out.contains("placeholder"));
    }
}

TEST(PlanCommandTest, RefusesWhatItCannotPlan)
{
    // The cases are an unknown mode, an unsupported platform, an unknown architecture, and --mode
    // with no value; each one must exit 2.
    const QStringList cases[] = {
        {"--mode", "proxy"},
        {"--platform", "windows", "--mode", "vpn"},
        {"--mode", "vpn", "--arch", "mips"},
        {"--mode"},
    };
    for (const auto &arguments : cases)
        EXPECT_EQ(runPlan(arguments).exitCode, 2) << arguments.join(' ').toStdString();

    // On Linux TUN mode needs a default gateway to keep the servers on.
    const PlanRun linuxTun = runPlan({"--platform", "linux", "--mode", "vpn", "203.0.113.10"});
    // Exit 1 rather than 2, because the arguments parse but the planning fails. Standard output
    // stays empty, so no partial plan is printed.
    EXPECT_EQ(linuxTun.exitCode, 1);
    EXPECT_TRUE(linuxTun.out.isEmpty());
    EXPECT_TRUE(linuxTun.err.contains("no IPv4 default gateway")) << linuxTun.err.toStdString();
}
