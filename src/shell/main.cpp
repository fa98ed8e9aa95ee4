#include "plugins.h"
#include "ui/appentry.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QTimer>
#include <QWindow>

#include <QCoroTask>


#ifdef Q_OS_LINUX
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>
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

// Stops what the application holds, then leaves the event loop; once only.
void quitCleanly()
{
    static bool quitting = false;
    if (quitting)
        return;
    quitting = true;
    QCoro::connect(tovana::stopApp(), qApp, [] { QCoreApplication::quit(); });
}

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
    QGuiApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("tovana"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/tovana/app-icon.svg")));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tovana VPN client"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption closeAfter(QStringLiteral("close-after-ms"),
                                        QStringLiteral("Close the window after <ms> milliseconds."),
                                        QStringLiteral("ms"));
    parser.addOption(closeAfter);
    parser.process(app);

    tovana::shell::registerGeneratedPlugins();

    QQmlApplicationEngine engine;
    // Closing the window or choosing Quit ends the connection first, then the program.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QObject::disconnect(&engine, SIGNAL(quit()), &app, nullptr);
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, quitCleanly);
    QObject::connect(&engine, &QQmlEngine::quit, &app, quitCleanly);

    const int closeAfterMs = parser.isSet(closeAfter) ? parser.value(closeAfter).toInt() : -1;
    // Start inside the event loop, so that a failure can end it.
    QTimer::singleShot(0, &app, [&engine, closeAfterMs] {
        QCoro::connect(tovana::startApp(engine), &engine, [&engine, closeAfterMs](bool shown) {
            if (shown)
                reportFirstFrame(engine);
            if (!shown)
                QCoreApplication::exit(1);
            else if (closeAfterMs >= 0)
                closeWindowsAfter(closeAfterMs);
        });
    });
    return app.exec();
}
