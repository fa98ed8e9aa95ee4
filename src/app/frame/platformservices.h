#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace tovana {

class PreferenceBackend;
class SecureStore;

struct PackageInfo {
    QString appName;
    QString packageName;
    QString version;
    QString buildNumber;
};

struct DeviceInfo {
    QString model;
    QString systemName;
    QString systemVersion;
    // Identifies this machine. Never logged or shown.
    QByteArray machineId;
};

struct StandardDirectories {
    QString appData;
    QString appConfig;
    QString cache;
    QString temp;
};

// The platform facilities the window program hands to the application
// before its first frame. Each is registered once; a facility that was never
// registered answers with a neutral value (no store, empty information, a
// launcher that opens nothing), which is what unit tests get.
class PlatformServices {
public:
    using PreferenceStoreFactory = std::function<std::shared_ptr<PreferenceBackend>()>;
    using SecureStoreFactory = std::function<std::shared_ptr<SecureStore>()>;
    using UrlLauncher = std::function<bool(const QUrl &)>;

    static void registerDeviceInfo(std::function<DeviceInfo()> provider);
    static void registerSecureStore(SecureStoreFactory factory);
    static void registerPreferenceStore(PreferenceStoreFactory factory);
    static void registerPackageInfo(PackageInfo info);
    static void registerStandardPaths(StandardDirectories directories);
    static void registerUrlLauncher(UrlLauncher launcher);
    static void registerWebView(bool available);

    static DeviceInfo deviceInfo();
    // Null when no store was registered.
    static std::shared_ptr<SecureStore> createSecureStore();
    static std::shared_ptr<PreferenceBackend> createPreferenceStore();
    static PackageInfo packageInfo();
    static StandardDirectories standardPaths();
    static bool launchUrl(const QUrl &url);
    static bool webViewAvailable();

    // Forgets every registration.
    static void reset();
};

}
