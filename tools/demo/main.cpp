// tovana-demo [--] PROGRAM [ARGUMENTS...]
//
// Runs PROGRAM (the Tovana window) against a demo: when no panel is
// configured, starts the demo's peers (demopeers.h), prints the demo account,
// and runs PROGRAM with the TOVANA_* variables pointing at them. SIGINT,
// SIGTERM and SIGHUP are passed on to PROGRAM; when it exits, however it
// exits, the peers are stopped and its exit status is this one's. With a
// panel configured, PROGRAM runs alone.
#include "demopeers.h"

#include "frame/shutdownlimit.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int signal)
{
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

void say(const QString &line)
{
    std::fprintf(stderr, "\033[1m[tovana demo]\033[0m %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

int usage()
{
    std::fprintf(stderr, "usage: tovana-demo [--] PROGRAM [ARGUMENTS...]\n");
    return 2;
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && args.first() == QLatin1String("--"))
        args.removeFirst();
    if (args.isEmpty() || args.first().startsWith(QLatin1Char('-')))
        return usage();
    const QString program = args.takeFirst();

    if (tovanademo::panelConfigured()) {
        say(QStringLiteral("a panel is configured: starting the program without the demo"));
        std::vector<QByteArray> storage;
        std::vector<char *> argvOut;
        storage.push_back(program.toLocal8Bit());
        for (const QString &a : args)
            storage.push_back(a.toLocal8Bit());
        for (QByteArray &s : storage)
            argvOut.push_back(s.data());
        argvOut.push_back(nullptr);
        ::execvp(argvOut[0], argvOut.data());
        say(QStringLiteral("cannot start %1: %2").arg(program, QString::fromLocal8Bit(std::strerror(errno))));
        return 127;
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return 1;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        action.sa_handler = onSignal;
        action.sa_flags = SA_RESTART;
        ::sigaction(sig, &action, nullptr);
    }

    tovanademo::DemoPeers peers;
    say(QStringLiteral("no panel configured: starting the demo (panel simulator and tovana-peer on 127.0.0.1)"));
    if (!peers.start()) {
        say(QStringLiteral("the demo could not start: ") + peers.error());
        say(QStringLiteral("run `scripts/run --no-demo` to start the program alone"));
        return 1;
    }
    say(QStringLiteral("panel:    ") + peers.panelUrl());
    say(QStringLiteral("servers:  ") + peers.serverNames().join(QStringLiteral(", ")));
    QStringList ports;
    for (int port : peers.ports())
        ports << QString::number(port);
    say(QStringLiteral("ports:    ") + ports.join(QLatin1Char(' ')));
    say(QStringLiteral("sign in with  e-mail: %1   password: %2  (already filled in)")
            .arg(QString::fromLatin1(tovanademo::DemoPeers::email), QString::fromLatin1(tovanademo::DemoPeers::password)));

    QProcess child;
    child.setProgram(program);
    child.setArguments(args);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.setInputChannelMode(QProcess::ForwardedInputChannel);
    child.setProcessEnvironment(peers.programEnvironment(QProcessEnvironment::systemEnvironment()));
#ifdef Q_OS_LINUX
    // Should this process be killed outright, the program still quits
    // cleanly; had it died before the child got here, the signal would never
    // come, so the child checks that its parent is still this process.
    const pid_t parent = ::getpid();
    child.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::raise(SIGTERM);
    });
#endif

    int exitCode = 0;
    QObject::connect(&child, &QProcess::finished, &app, [&](int code, QProcess::ExitStatus status) {
        exitCode = status == QProcess::NormalExit ? code : 128 + SIGTERM;
        peers.stop();
        say(QStringLiteral("the program ended: the demo's servers are stopped"));
        app.exit(exitCode);
    });
    QObject::connect(&child, &QProcess::errorOccurred, &app, [&](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        say(QStringLiteral("cannot start %1: %2").arg(program, child.errorString()));
        peers.stop();
        app.exit(127);
    });

    QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
    QTimer killTimer;
    killTimer.setSingleShot(true);
    // The program's own quit gets all of its time, and some to spare.
    killTimer.setInterval(tovana::kProgramShutdownLimit + std::chrono::seconds(10));
    QObject::connect(&killTimer, &QTimer::timeout, &child, &QProcess::kill);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        char byte = 0;
        if (::read(g_signalPipe[0], &byte, 1) != 1)
            return;
        if (child.state() == QProcess::NotRunning) {
            peers.stop();
            app.exit(128 + byte);
            return;
        }
        ::kill(pid_t(child.processId()), byte);
        if (!killTimer.isActive())
            killTimer.start();
    });

    child.start();
    return app.exec();
}
