// The QML tests run offscreen with the software renderer, against the App
// library's module and the singletons of one application context over an
// in-memory store. Any QML warning (binding loop, TypeError, ReferenceError,
// failed assignment, missing file...) fails the run, even when every test
// passed: the warnings are listed at the end and the exit code is 1.
#include "fixtures.h"
#include "inputready_qml.h"
#include "panelsim_qml.h"
#include "home_fixture.h"
#include "teststore.h"

#include "storage/cacheutil.h"
#include "ui/appcontext.h"
#include "ui/fontloader.h"
#include "ui/iconimageprovider.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickStyle>
#include <QStringList>
#include <QtQuickTest/quicktest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

QMutex g_warningsMutex;
QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;

void recordWarning(const QString &text)
{
    QMutexLocker lock(&g_warningsMutex);
    if (!g_warnings.contains(text))
        g_warnings.append(text);
}

bool isQmlWarning(const QString &text)
{
    static const char *const markers[] = {".qml:", "QML", "Binding loop", "ReferenceError", "TypeError",
                                          "Unable to assign"};
    for (const char *marker : markers) {
        if (text.contains(QLatin1String(marker)))
            return true;
    }
    return false;
}

// Outside the test functions (loading a file, tearing down); while they run,
// QtTest's own handler takes the messages and the engine's warnings() signal
// below records the QML ones.
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if ((type == QtWarningMsg || type == QtCriticalMsg) && isQmlWarning(message))
        recordWarning(message);
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

}

class Setup : public QObject {
    Q_OBJECT

public:
    Setup()
    {
        // Before the application object exists.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
    }

    ~Setup() override
    {
        m_context.reset();
        QMutexLocker lock(&g_warningsMutex);
        if (g_warnings.isEmpty())
            return;
        std::fprintf(stderr, "\nFAIL: %lld QML warning(s) during the run:\n", qlonglong(g_warnings.size()));
        for (const QString &warning : std::as_const(g_warnings))
            std::fprintf(stderr, "  %s\n", qPrintable(warning));
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(1);
    }

public slots:
    void applicationAvailable()
    {
        g_previousHandler = qInstallMessageHandler(messageHandler);
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        tovana::CacheUtil::useInMemoryForTests();
        tovana::FontLoader::loadBundledFonts();
        m_context = std::make_unique<tovana::AppContext>();
        m_context->registerForQml();
        m_context->loadMessages();
        qmlRegisterSingletonType<TestStore>("Tovana", 1, 0, "TestStore",
                                            [](QQmlEngine *, QJSEngine *) -> QObject * { return new TestStore; });
        qmlRegisterSingletonType<HomeFixture>("Tovana", 1, 0, "HomeFixture",
                                              [](QQmlEngine *, QJSEngine *) -> QObject * { return new HomeFixture; });
        qmlRegisterSingletonType<InputReadyQml>("Tovana", 1, 0, "InputReady",
                                                [](QQmlEngine *, QJSEngine *) -> QObject * { return new InputReadyQml; });
        qmlRegisterSingletonType<PanelSimQml>("Tovana", 1, 0, "PanelSim",
                                              [](QQmlEngine *, QJSEngine *) -> QObject * { return new PanelSimQml; });
        registerSettingsFixtures();
        registerAccountFixtures();
        registerAboutFixtures();
        registerLogsFixtures();
        registerServersFixtures();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        tovana::installImageProviders(*engine);
        // The screens' texts follow the language the tests choose.
        m_context->setEngine(engine);
        connect(engine, &QQmlEngine::warnings, this, &Setup::recordEngineWarnings, Qt::UniqueConnection);
    }

    void recordEngineWarnings(const QList<QQmlError> &warnings)
    {
        for (const QQmlError &warning : warnings)
            recordWarning(warning.toString());
    }

private:
    std::unique_ptr<tovana::AppContext> m_context;
};

QUICK_TEST_MAIN_WITH_SETUP(tovana_qml, Setup)

#include "qmltestmain.moc"
#include "moc_home_fixture.cpp"
#include "moc_panelsim_qml.cpp"
