/*
 * Runs the command-line program's connect command in proxy mode against the shared VMess peer as a
 * child process. It reads standard output until the program reports its SOCKS port, then fetches a
 * payload through that port. It then sends SIGINT and checks that the program exits normally with
 * code 0, reports the disconnect, logs its stop last and frees the port.
 */
#include "peerfixture.h"

#include "engine/libcoredesktopservice.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>

using enginetest::SharedPeers;

namespace {

TEST(ConnectCommand, ServesCurlThroughItsSocksPortAndStopsOnSigint)
{
    SharedPeers &peers = SharedPeers::instance();
    ASSERT_TRUE(peers.error().isEmpty()) << peers.error().toStdString();
    ASSERT_TRUE(QFile::exists(enginetest::cliPath()));

    QProcess cli;
    cli.setProgram(enginetest::cliPath());
    cli.setArguments({QStringLiteral("connect"), QStringLiteral("--mode"), QStringLiteral("proxy"), peers.vmessLink()});
    cli.setProcessChannelMode(QProcess::SeparateChannels);
    cli.start();
    ASSERT_TRUE(cli.waitForStarted(5000));

    // Read until the command says where it listens.
    QByteArray output;
    // Stays 0 if the process exits or 30 s pass before the line appears, so the ASSERT_GT below
    // fails and prints everything read so far.
    int socksPort = 0;
    const QRegularExpression listening(QStringLiteral("^listening: socks5://127\\.0\\.0\\.1:(\\d+) "),
                                       QRegularExpression::MultilineOption);
    QDeadlineTimer deadline(std::chrono::seconds(30));
    while (!deadline.hasExpired() && cli.state() == QProcess::Running) {
        cli.waitForReadyRead(200);
        output += cli.readAllStandardOutput();
        // Matching the whole accumulated output rather than the latest chunk catches a line split
        // across two reads; MultilineOption lets ^ anchor at each line start.
        const auto match = listening.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            socksPort = match.captured(1).toInt();
            break;
        }
    }
    ASSERT_GT(socksPort, 0) << output.toStdString() << cli.readAllStandardError().toStdString();
    EXPECT_TRUE(output.contains("status: V2rayStatus(duration: 0:00:00.000000, state: ConnectionState.connected"));

    constexpr int kBytes = 64 * 1024;
    EXPECT_EQ(enginetest::fetchThrough(QStringLiteral("socks5h://127.0.0.1:%1").arg(socksPort), peers.payloadUrl(kBytes)), kBytes);

    ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
    const bool finished = cli.waitForFinished(20000);
    // A program that ignores the interrupt is killed, so no child outlives the test before the
    // assertion fails.
    if (!finished) {
        cli.kill();
        cli.waitForFinished(3000);
    }
    ASSERT_TRUE(finished);
    // Picks up what the program printed while shutting down, which the disconnect and final-log
    // checks read.
    output += cli.readAllStandardOutput();
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    EXPECT_TRUE(output.contains("state: ConnectionState.disconnected")) << output.toStdString();
    EXPECT_TRUE(output.trimmed().endsWith("log: VPN stopped")) << output.toStdString();
    EXPECT_TRUE(tovana::LibcoreDesktopService::_isPortAvailable(socksPort));
}

}
