/*
 * Registers each platform facility with PlatformServices: device details as a function that reads
 * QSysInfo when called, package details and the standard directories as values read now, the
 * secure and preference stores as factories that build a new backend on every call, URL opening
 * through the desktop's handler, and whether the embedded web view may be used.
 * registerGeneratedPlugins calls the seven registrations in a fixed order.
 */
#include "plugins.h"

#include "frame/platformservices.h"
#include "storage/keychainsecurestore.h"
#include "storage/qsettingspreferencebackend.h"
#include "ui/webpagestate.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>

namespace tovana::shell {

void registerGeneratedPlugins()
{
    registerDeviceInfo();
    registerSecureStore();
    registerPreferenceStore();
    registerPackageInfo();
    registerStandardPaths();
    registerUrlLauncher();
    registerWebView();
}

void registerDeviceInfo()
{
    PlatformServices::registerDeviceInfo([] {
        return DeviceInfo{QSysInfo::prettyProductName(), QSysInfo::productType(),
                          QSysInfo::productVersion(), QSysInfo::machineUniqueId()};
    });
}

void registerSecureStore()
{
    PlatformServices::registerSecureStore([] { return std::make_shared<KeychainSecureStore>(); });
}

void registerPreferenceStore()
{
    PlatformServices::registerPreferenceStore([] { return std::make_shared<QSettingsPreferenceBackend>(); });
}

void registerPackageInfo()
{
    // The names and version are read from QCoreApplication at this call, so they must already be
    // set on the application; the build number is fixed at compile time by TOVANA_BUILD_NUMBER.
    PlatformServices::registerPackageInfo(PackageInfo{
        QCoreApplication::applicationName(), QCoreApplication::organizationDomain(),
        QCoreApplication::applicationVersion(), QStringLiteral(TOVANA_BUILD_NUMBER)});
}

void registerStandardPaths()
{
    // writableLocation gives an empty string where a location cannot be determined; the temporary
    // directory comes from QDir instead.
    StandardDirectories directories{
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation),
        QDir::tempPath(),
    };
    PlatformServices::registerStandardPaths(directories);
}

void registerUrlLauncher()
{
    PlatformServices::registerUrlLauncher([](const QUrl &url) { return QDesktopServices::openUrl(url); });
}

void registerWebView()
{
#ifdef TOVANA_HAVE_WEBENGINE
    // The engine loads with the web page screen's first page (through its
    // QML import), not at start; never without its sandbox, so not as root.
    const bool allowed = WebPageState::engineAllowedHere();
    if (!allowed)
        qWarning("Web pages open in the browser: the web engine's sandbox cannot run as root");
    // Registers false when the engine is refused here, just as the build without the web engine
    // does.
    PlatformServices::registerWebView(allowed);
#else
    PlatformServices::registerWebView(false);
#endif
}

}
