#include "ui/appentry.h"

#include "engine/desktopservicehost.h"
#include "engine/macostunhelper.h"
#include "engine/moderecovery.h"
#include "frame/framelog.h"
#include "frame/platformservices.h"
#include "frame/sessionend.h"
#include "storage/cacheutil.h"
#include "storage/keychainsecurestore.h"
#include "storage/qsettingspreferencebackend.h"
#include "ui/appcontext.h"
#include "ui/fontloader.h"
#include "ui/iconimageprovider.h"

#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QUrl>

namespace tovana {

QCoro::Task<bool> startApp(QQmlApplicationEngine &engine)
{
    std::shared_ptr<PreferenceBackend> prefs = PlatformServices::createPreferenceStore();
    if (!prefs)
        prefs = std::make_shared<QSettingsPreferenceBackend>();
    std::shared_ptr<SecureStore> secure = PlatformServices::createSecureStore();
    if (!secure)
        secure = std::make_shared<KeychainSecureStore>();
    co_await CacheUtil::initDataBase(std::move(prefs), std::move(secure));
    // A system proxy or TUN routes left behind by a crash are undone before
    // anything else can touch the network settings.
    co_await ModeRecovery::recoverIfNeeded();
    co_return showRoot(engine);
}

QCoro::Task<void> stopApp()
{
    using namespace std::chrono_literals;
    co_await DesktopServiceHost::shared()->shutdown(5s);
    co_await MacosTunHelper::instance().forgetStoredPassword();
}

bool showRoot(QQmlApplicationEngine &engine)
{
    // The screens draw their own look; the Basic style takes it everywhere.
    // The style is fixed once per process, before the first screen loads.
    static const bool styled = [] {
        if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE"))
            QQuickStyle::setStyle(QStringLiteral("Basic"));
        return true;
    }();
    Q_UNUSED(styled);

    // The typefaces are part of the program; they are known before any text is laid out.
    FontLoader::loadBundledFonts();
    installImageProviders(engine);

    // Signing out, or the panel ending the session, takes the connection
    // down the way quitting does.
    SessionEnd::setConnectionCloser([] {
        using namespace std::chrono_literals;
        return DesktopServiceHost::shared()->shutdown(10s);
    });

    auto *context = new AppContext(&engine);
    context->setEngine(&engine);
    context->registerForQml();
    // The catalogue is compiled in: loading it completes at once.
    context->loadMessages();
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tovana/qml/Main.qml")));
    if (engine.rootObjects().isEmpty()) {
        qCWarning(lcFrame) << "The root screen did not load";
        return false;
    }
    context->showFirstRoute();
    return true;
}

}
