#include "plugins.h"
#include "frame/logring.h"
#include "frame/shutdownlimit.h"
#include "trayicon.h"
#include "storage/settings.h"
#include "ui/appentry.h"
#include "ui/singleinstance.h"
#include "ui/traymodel.h"
#ifdef TOVANA_UI_DRIVER
#include "uidriver.h"
#endif

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QQmlApplicationEngine>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <QCoroTask>


#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

#ifdef Q_OS_LINUX
#include <ctime>
#include <fstream>
#include <string>
#endif

Q_LOGGING_CATEGORY(lcStartup, "tovana.startup", QtWarningMsg)

namespace {

QElapsedTimer g_sinceMain;

// Milliseconds since the process was started (since main() where the
// system does not tell).
qint64 msSinceProcessStart()
{
#ifdef Q_OS_LINUX
    std::ifstream stat("/proc/self/stat");
    std::string line;
    if (std::getline(stat, line)) {
        // Field 22 (start time in clock ticks since boot) counts from after the command name.
        const auto close = line.rfind(')');
        if (close != std::string::npos) {
            std::string rest = line.substr(close + 2);
            unsigned long long value = 0;
            int field = 3;
            std::size_t pos = 0;
            while (field < 22 && pos != std::string::npos) {
                pos = rest.find(' ', pos);
                if (pos != std::string::npos)
                    ++pos;
                ++field;
            }
            timespec now{};
            if (pos != std::string::npos && std::sscanf(rest.c_str() + pos, "%llu", &value) == 1
                && clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
                const double startedMs = double(value) * 1000.0 / double(sysconf(_SC_CLK_TCK));
                const double nowMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
                return qint64(nowMs - startedMs);
            }
        }
    }
#endif
    return g_sinceMain.elapsed();
}

// One info line when the window has drawn its first frame.
void reportFirstFrame(QQmlApplicationEngine &engine)
{
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [connection] {
        QObject::disconnect(*connection);
        qCInfo(lcStartup, "first frame after %lld ms", static_cast<long long>(msSinceProcessStart()));
    }, Qt::DirectConnection);
}

// Closes every window after `ms` (test runs: the program must end with it).
void closeWindowsAfter(int ms)
{
    QTimer::singleShot(ms, [] {
        for (QWindow *window : QGuiApplication::topLevelWindows())
            window->close();
    });
}

// The one way out, whatever asked for it (the window, the menu's or the
// tray's Quit, the session ending, SIGTERM/SIGINT/SIGHUP): stop the core, undo
// the system proxy or TUN mode, forget the stored administrator password,
// then leave the event loop. Once only, and bounded: should the stop hang,
// the program leaves anyway.

void quitCleanly()
{
    static bool quitting = false;
    if (quitting)
        return;
    quitting = true;
    QTimer::singleShot(tovana::kProgramShutdownLimit, qApp, [] {
        std::fprintf(stderr, "Tovana: the shutdown did not finish in time; leaving\n");
        QCoreApplication::exit(1);
    });
    QCoro::connect(tovana::stopApp(), qApp, [] { QCoreApplication::quit(); });
}

// SIGTERM, SIGINT and SIGHUP take the same way out, from the event loop.
int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

void quitOnSignals(QObject *owner)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
        quitCleanly();
    });
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction action {};
        action.sa_handler = onSignal;
        // SA_ONSTACK: the signal may land on one of the core library's Go threads,
        // whose own stacks are small; there the handler runs on the signal stack.
        action.sa_flags = SA_RESTART | SA_ONSTACK;
        ::sigaction(sig, &action, nullptr);
    }
}

QQuickWindow *mainWindow(QQmlApplicationEngine &engine)
{
    return qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
}

void bringToFront(QQmlApplicationEngine &engine)
{
    if (QQuickWindow *window = mainWindow(engine)) {
        window->show();
        if (window->windowStates() & Qt::WindowMinimized)
            window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
        window->raise();
        window->requestActivate();
    }
}

// With a tray icon and the setting on, closing the window hides it; the
// program goes on in the tray until its Quit.
class KeepInTray : public QObject {
public:
    KeepInTray(QWindow *window, QObject *parent)
        : QObject(parent)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Close || !tovana::Utils::getKeepInTray())
            return false;
        event->ignore();
        static_cast<QWindow *>(watched)->hide();
        return true;
    }
};

}

int main(int argc, char *argv[])
{
    g_sinceMain.start();
    // The web page screen loads the web engine when it first opens; with a
    // GPU scene graph the engine needs contexts shared from the start (what
    // its initialize() would set), without loading its libraries now. The
    // software scene graph draws without OpenGL: no shared context, and no
    // OpenGL driver loaded at start.
    if (qEnvironmentVariable("QT_QUICK_BACKEND") != QLatin1String("software"))
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication::setApplicationName(QStringLiteral("Tovana"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tovana"));
    QGuiApplication::setOrganizationName(QStringLiteral("Tovana"));
    QGuiApplication::setOrganizationDomain(QStringLiteral("tovana.app"));
    QGuiApplication::setApplicationVersion(QStringLiteral(TOVANA_VERSION));
    // QApplication for the tray icon's menu.
    QApplication app(argc, argv);
    // Every diagnostic line is masked and kept for the log screen from here on.
    tovana::LogRing::installMessageHandler();
    QGuiApplication::setDesktopFileName(QStringLiteral("tovana"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/tovana/app-icon.svg")));

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("Tovana", "Tovana VPN client"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption closeAfter(QStringLiteral("close-after-ms"),
                                        QCoreApplication::translate("Tovana", "Close the window after <ms> milliseconds."),
                                        QStringLiteral("ms"));
    parser.addOption(closeAfter);
    // Started with the system (the autostart entry may add it).
    const QCommandLineOption startHidden(QStringLiteral("hidden"),
                                         QCoreApplication::translate(
                                             "Tovana", "Start in the tray without the window, where a tray icon is shown."));
    parser.addOption(startHidden);
    parser.process(app);

    // One copy per user: a second one raises the first one's window and
    // leaves before touching anything (no crash recovery while the first runs).
    tovana::SingleInstance instance;
    if (const auto outcome = instance.acquire(); outcome != tovana::SingleInstance::Outcome::Primary) {
        std::fprintf(stderr, "%s\n", qPrintable(tovana::SingleInstance::message(outcome, instance.error())));
        return outcome == tovana::SingleInstance::Outcome::ShownOther ? 0 : 1;
    }
    quitOnSignals(&app);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [](QSessionManager &) { quitCleanly(); });

    tovana::shell::registerGeneratedPlugins();

    QQmlApplicationEngine engine;
    // Closing the window or choosing Quit ends the connection first, then the program.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QObject::disconnect(&engine, SIGNAL(quit()), &app, nullptr);
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, quitCleanly);
    QObject::connect(&engine, &QQmlEngine::quit, &app, quitCleanly);

    QObject::connect(&instance, &tovana::SingleInstance::showRequested, &app, [&engine] { bringToFront(engine); });

    // The tray, where the desktop has one.
    tovana::TrayModel trayModel;
    std::unique_ptr<tovana::shell::TrayIcon> tray;
    if (tovana::shell::TrayIcon::available()) {
        tovana::TrayModel::setCurrent(&trayModel);
        tray = std::make_unique<tovana::shell::TrayIcon>(&trayModel);
        QObject::connect(&trayModel, &tovana::TrayModel::openRequested, &app, [&engine] { bringToFront(engine); });
        QObject::connect(&trayModel, &tovana::TrayModel::quitRequested, &app, quitCleanly);
        // The window stays hidden until the tray's Open (or a second copy) asks for it.
        if (parser.isSet(startHidden))
            engine.setInitialProperties({{QStringLiteral("visible"), false}});
    }

#ifdef TOVANA_UI_DRIVER
    // Test builds: a test drives this window from its own process.
    tovana::shell::UiDriver driver(engine, trayModel);
    if (!qEnvironmentVariableIsEmpty("TOVANA_UI_DRIVER") && !driver.listen(qEnvironmentVariable("TOVANA_UI_DRIVER")))
        std::fprintf(stderr, "Tovana: the UI driver cannot listen\n");
    if (!tray)
        QObject::connect(&trayModel, &tovana::TrayModel::quitRequested, &app, quitCleanly);
#endif

    const int closeAfterMs = parser.isSet(closeAfter) ? parser.value(closeAfter).toInt() : -1;
    // Start inside the event loop, so that a failure can end it.
    QTimer::singleShot(0, &app, [&engine, &tray, &trayModel, closeAfterMs] {
        QCoro::connect(tovana::startApp(engine), &engine, [&engine, &tray, &trayModel, closeAfterMs](bool shown) {
            if (shown) {
                reportFirstFrame(engine);
                // Qt.quit() from the screens (the menu's Quit) takes the same way
                // out; whatever else the engine connected to it must not end the
                // loop before the stop is done.
                QObject::disconnect(&engine, &QQmlEngine::quit, nullptr, nullptr);
                QObject::connect(&engine, &QQmlEngine::quit, qApp, quitCleanly);
                if (tray && mainWindow(engine)) {
                    new KeepInTray(mainWindow(engine), &engine);
                    // Notifications only while the user does not look at the window.
                    trayModel.setWindow(mainWindow(engine));
                }
            }
            if (!shown)
                QCoreApplication::exit(1);
            else if (closeAfterMs >= 0)
                closeWindowsAfter(closeAfterMs);
        });
    });
    const int code = app.exec();
    tovana::TrayModel::setCurrent(nullptr);
    return code;
}
