#include "plugins.h"
#include "ui/appentry.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QTimer>
#include <QWindow>

#include <QCoroTask>

#ifdef TOVANA_HAVE_WEBENGINE
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#endif

namespace {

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
#ifdef TOVANA_HAVE_WEBENGINE
    QtWebEngineQuick::initialize();
#endif
    QGuiApplication::setApplicationName(QStringLiteral("Tovana"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tovana"));
    QGuiApplication::setOrganizationName(QStringLiteral("Tovana"));
    QGuiApplication::setOrganizationDomain(QStringLiteral("tovana.app"));
    QGuiApplication::setApplicationVersion(QStringLiteral(TOVANA_VERSION));
    QGuiApplication app(argc, argv);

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
        QCoro::connect(tovana::startApp(engine), &engine, [closeAfterMs](bool shown) {
            if (!shown)
                QCoreApplication::exit(1);
            else if (closeAfterMs >= 0)
                closeWindowsAfter(closeAfterMs);
        });
    });
    return app.exec();
}
