/*
 * Keeps one process-wide Registry of platform facilities, filled by the register calls and read by
 * the accessors. Each register call overwrites the previous value. Accessors check that a function
 * was set before calling it, so an unregistered facility yields a default-constructed value, a
 * null store or false. reset puts back a fresh Registry.
 */
#include "frame/platformservices.h"

#include "storage/preferencebackend.h"
#include "storage/securestore.h"

namespace tovana {

namespace {

struct Registry {
    std::function<DeviceInfo()> deviceInfo;
    PlatformServices::SecureStoreFactory secureStore;
    PlatformServices::PreferenceStoreFactory preferenceStore;
    PackageInfo packageInfo;
    StandardDirectories standardPaths;
    PlatformServices::UrlLauncher urlLauncher;
    bool webView = false;
};

Registry &registry()
{
    // A function-local static is built on the first call, so registration works no matter when it
    // happens relative to other static initialisation.
    static Registry instance;
    return instance;
}

}

void PlatformServices::registerDeviceInfo(std::function<DeviceInfo()> provider)
{
    registry().deviceInfo = std::move(provider);
}

void PlatformServices::registerSecureStore(SecureStoreFactory factory)
{
    registry().secureStore = std::move(factory);
}

void PlatformServices::registerPreferenceStore(PreferenceStoreFactory factory)
{
    registry().preferenceStore = std::move(factory);
}

void PlatformServices::registerPackageInfo(PackageInfo info)
{
    registry().packageInfo = std::move(info);
}

void PlatformServices::registerStandardPaths(StandardDirectories directories)
{
    registry().standardPaths = std::move(directories);
}

void PlatformServices::registerUrlLauncher(UrlLauncher launcher)
{
    registry().urlLauncher = std::move(launcher);
}

void PlatformServices::registerWebView(bool available)
{
    registry().webView = available;
}

DeviceInfo PlatformServices::deviceInfo()
{
    // The provider runs on every call; nothing is cached here.
    return registry().deviceInfo ? registry().deviceInfo() : DeviceInfo{};
}

std::shared_ptr<SecureStore> PlatformServices::createSecureStore()
{
    // The factory runs on each call, so two calls may return two different store objects.
    return registry().secureStore ? registry().secureStore() : nullptr;
}

std::shared_ptr<PreferenceBackend> PlatformServices::createPreferenceStore()
{
    return registry().preferenceStore ? registry().preferenceStore() : nullptr;
}

PackageInfo PlatformServices::packageInfo()
{
    return registry().packageInfo;
}

StandardDirectories PlatformServices::standardPaths()
{
    return registry().standardPaths;
}

bool PlatformServices::launchUrl(const QUrl &url)
{
    // False both when no launcher is registered and when the launcher itself returns false.
    return registry().urlLauncher && registry().urlLauncher(url);
}

bool PlatformServices::webViewAvailable()
{
    return registry().webView;
}

void PlatformServices::reset()
{
    // Assigning a fresh Registry drops every stored function and value in one step, and webView
    // goes back to false.
    registry() = Registry{};
}

}
