// tovana-screenshots: renders the application's screens offscreen, with the
// real root and a fresh in-memory store per grab, into PNG files for review.
// Exits non-zero when a scene failed or QML reported a warning.
#include "atspicheck.h"
#include "scene.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QMutex>
#include <QStringList>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer: the web page scene runs the web engine, whose own
// code (Chromium inside libQt6WebEngineCore, built without the sanitizer)
// frees some of its objects with a sized delete whose size is not the
// allocated one; every frame of those reports lies inside
// libQt6WebEngineCore. That one check is off for this program only (as for
// the web page tests); every other check stays on, and the environment's
// ASAN_OPTIONS still apply on top.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

namespace {

QMutex g_mutex;
QStringList g_qmlWarnings;       // of the scene being rendered
int g_qmlWarningCount = 0;
bool g_verbose = false;
QString g_current = QStringLiteral("start-up");   // "<scene> <theme> <language>"

// A warning that comes from QML: its own categories, or a message naming a QML file.
bool isQmlWarning(const QMessageLogContext &context, const QString &message)
{
    const QLatin1String category(context.category ? context.category : "");
    return category.startsWith(QLatin1String("qml")) || category.startsWith(QLatin1String("js"))
        || category.startsWith(QLatin1String("qt.qml")) || category.startsWith(QLatin1String("qt.quick"))
        || message.contains(QLatin1String("qrc:/")) || message.contains(QLatin1String("file:/"))
        || message.contains(QLatin1String(".qml:"));
}

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QMutexLocker lock(&g_mutex);
    if (type == QtDebugMsg || type == QtInfoMsg) {
        if (g_verbose)
            std::fprintf(stderr, "  %s\n", qPrintable(message));
        return;
    }
    if (type != QtFatalMsg && !isQmlWarning(context, message)) {
        std::fprintf(stderr, "  note (%s): %s\n", qPrintable(g_current), qPrintable(message));
        return;
    }
    ++g_qmlWarningCount;
    g_qmlWarnings << message;
    std::fprintf(stderr, "  QML WARNING (%s): %s\n", qPrintable(g_current), qPrintable(message));
    if (type == QtFatalMsg)
        std::abort();
}

}

int main(int argc, char *argv[])
{
    // Offscreen and drawn by the CPU, the same on every machine.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    // The web page scene renders a local page; on machines that run this as
    // root (containers), the engine may run without its sandbox for that.
    if (qEnvironmentVariableIsEmpty("TOVANA_TEST_WEB_WITHOUT_SANDBOX"))
        qputenv("TOVANA_TEST_WEB_WITHOUT_SANDBOX", "1");
    qInstallMessageHandler(handleMessage);
    QGuiApplication::setApplicationName(QStringLiteral("tovana-screenshots"));
    QGuiApplication::setOrganizationName(QStringLiteral("Tovana"));
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Renders the screens of Tovana to PNG files, in light and dark, Vietnamese, English and Chinese."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder for the PNG files."),
                                       QStringLiteral("dir"), QStringLiteral("build/screenshots"));
    const QCommandLineOption sceneOption(QStringLiteral("scene"),
                                         QStringLiteral("Only the scenes whose name contains <name> (repeatable)."),
                                         QStringLiteral("name"));
    const QCommandLineOption listOption(QStringLiteral("list"), QStringLiteral("List the scenes and exit."));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"), QStringLiteral("Print the program's log too."));
    const QCommandLineOption themeOption(QStringLiteral("theme"), QStringLiteral("Only this theme (light or dark)."),
                                         QStringLiteral("theme"));
    const QCommandLineOption languageOption(QStringLiteral("language"),
                                            QStringLiteral("Only this language (vi, en or zh; repeatable)."),
                                            QStringLiteral("language"));
    const QCommandLineOption checkOption(
        QStringLiteral("check-language"),
        QStringLiteral("Fail a scene whose screen shows text of another language than its own, "
                       "or a control without an accessible name."));
    const QCommandLineOption keysOption(QStringLiteral("check-keyboard"),
                                        QStringLiteral("Fail a scene where Tab does not reach every control that takes the keyboard "
                                                       "(an open sheet or dialog: its own; a list: the list)."));
    const QCommandLineOption busOption(
        QStringLiteral("check-accessibility-bus"),
        QStringLiteral("Read every scene over the session's AT-SPI bus, as a screen reader does, and fail a scene with a "
                       "control that has no name in the scene's language or that Tab never focuses. Needs a display "
                       "platform with the accessibility bridge (xcb) and an accessibility bus (scripts/with-accessibility-bus)."));
    parser.addOptions({outOption, sceneOption, listOption, verboseOption, themeOption, languageOption, checkOption, keysOption,
                       busOption});
    parser.process(app);
    g_verbose = parser.isSet(verboseOption);
    tovana::screenshots::Stage::checkLanguage = parser.isSet(checkOption);
    tovana::screenshots::Stage::checkKeyboard = parser.isSet(keysOption);
    tovana::screenshots::Stage::checkAccessibilityBus = parser.isSet(busOption);
    if (parser.isSet(busOption)) {
        QString why;
        if (!tovana::screenshots::AtspiCheck::available(&why)) {
            std::fprintf(stderr, "tovana-screenshots: cannot read the screens over the accessibility bus: %s\n", qPrintable(why));
            return 2;
        }
    }
    QStringList themes{QStringLiteral("light"), QStringLiteral("dark")};
    if (parser.isSet(themeOption))
        themes = QStringList{parser.value(themeOption)};
    QStringList languages{QStringLiteral("vi"), QStringLiteral("en"), QStringLiteral("zh")};
    if (parser.isSet(languageOption))
        languages = parser.values(languageOption);

    using tovana::screenshots::Scene;
    const QStringList filters = parser.values(sceneOption);
    std::vector<const Scene *> chosen;
    for (const Scene &scene : tovana::screenshots::allScenes()) {
        const QString name = QString::fromLatin1(scene.name);
        bool wanted = filters.isEmpty();
        for (const QString &filter : filters)
            wanted = wanted || name.contains(filter);
        if (wanted)
            chosen.push_back(&scene);
    }

    if (parser.isSet(listOption)) {
        for (const Scene *scene : chosen)
            std::printf("%-20s %s\n", scene->name, scene->note);
        return 0;
    }
    if (chosen.empty()) {
        std::fprintf(stderr, "tovana-screenshots: no scene matches %s (see --list)\n",
                     qPrintable(filters.join(QLatin1String(", "))));
        return 2;
    }

    const QString outDir = QDir(parser.value(outOption)).absolutePath();
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "tovana-screenshots: cannot create %s\n", qPrintable(outDir));
        return 2;
    }

    int failed = 0;
    int files = 0;
    QStringList warnedScenes;
    for (const Scene *scene : chosen) {
        for (const QString &theme : std::as_const(themes)) {
            for (const QString &language : std::as_const(languages)) {
                {
                    QMutexLocker lock(&g_mutex);
                    g_current = QStringLiteral("%1 %2 %3").arg(QLatin1String(scene->name), theme, language);
                    g_qmlWarnings.clear();
                }
                bool ok = false;
                QString error;
                QStringList saved;
                {
                    tovana::screenshots::Stage stage(*scene, theme, language, outDir);
                    ok = stage.run();
                    error = stage.error();
                    saved = stage.saved();
                }   // the engine goes before the warnings are counted: teardown warnings count too
                files += int(saved.size());
                QMutexLocker lock(&g_mutex);
                if (!g_qmlWarnings.isEmpty())
                    warnedScenes << g_current;
                if (ok) {
                    for (const QString &path : saved)
                        std::printf("ok    %s\n", qPrintable(QDir(outDir).relativeFilePath(path)));
                } else {
                    ++failed;
                    std::printf("FAIL  %s: %s\n", qPrintable(g_current), qPrintable(error));
                }
                std::fflush(stdout);
            }
        }
    }
    qInstallMessageHandler(nullptr);

    std::printf("%d PNG file(s) in %s\n", files, qPrintable(outDir));
    if (failed > 0)
        std::printf("%d rendering(s) failed\n", failed);
    if (g_qmlWarningCount > 0) {
        std::printf("%d QML warning(s), in: %s\n", g_qmlWarningCount,
                    qPrintable(warnedScenes.join(QLatin1String("; "))));
    }
    return failed > 0 || g_qmlWarningCount > 0 ? 1 : 0;
}
