#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <string>
#include <vector>

namespace tovana {

// One support hotline: the text shown, the text dialled and a two-letter country code.
struct HotlineEntry {
    QString display;
    QString dial;
    QString country;
    bool operator==(const HotlineEntry &) const = default;
};

// Every value the client leaves as a setting. Compiled-in defaults, then a
// JSON file (`config.json` in the user's configuration directory, or the path
// in TOVANA_CONFIG_FILE), then TOVANA_* environment variables; each layer wins
// over the one before. Keys and secrets are never logged.
class AppConfig {
public:
    // Endpoints.
    QString panelBaseUrl;          // HTTPS origin without a trailing slash
    QString connectivityCheckUrl;  // answers HTTP 204 with an empty body; path "/generate_204"
    QString publicIpUrl;           // answers a JSON object with ip, city, country
    QString privacyPolicyUrl;

    // Support contacts.
    QString productWebsite;
    QString zaloLink;
    QString telegramLink;
    QString telegramHandle;
    QString whatsappLink;
    QList<HotlineEntry> hotlines;  // three entries: RU first, then two VN

    // Web page screen: navigation to addresses beginning with this is refused.
    QString blockedVideoPrefix;

    // Optimize-routing zone list: "domain:ru" first, then the fixed zones, the
    // city zone and the service domains in alphabetical order (see zoneList()).
    QString cityZone;              // e.g. "domain:moscow"
    QStringList serviceDomains;    // 29 entries in Xray's "domain:" form

    // Installed application version, as the update check compares it.
    QString appVersionName;
    qint64 appBuildNumber = 0;

    // Preference store cipher.
    QString prefsKey;              // 32 characters
    QString prefsAssociatedData;   // 7 ASCII characters

    // Node-list payload cipher (EncodeUtil).
    QString encodeKey;             // 32 characters
    QString encodeAssociatedData;  // 14 ASCII characters
    QString encodeCiphertext;      // 36 Base64 characters: the enciphered payload password
    QString hiddenTextTable;       // Base64 of the UTF-8 of 16 distinct invisible characters

    // A demo account's sign-in, filled into the sign-in form when nothing is
    // stored (TOVANA_PREFILL_EMAIL / TOVANA_PREFILL_PASSWORD only; never read
    // from the file, never logged).
    QString prefillEmail;
    QString prefillPassword;

    // Core. Empty path: the default location rule. Empty executable: look
    // for xray, then v2ray, on PATH.
    QString coreLibraryPath;
    QString coreExecutable;

    // The 35 entries of the optimize-routing zone list, in order.
    QStringList zoneList() const;
    std::vector<std::string> zoneListStd() const;

    // The compiled-in defaults alone.
    static AppConfig defaults();
    // Defaults, then the file, then the environment. A file that cannot be
    // parsed is reported in one log line and ignored.
    static AppConfig load();
    // Applies the keys of a JSON object text over `base`; nullopt when the
    // text is not a JSON object (with `error` set).
    static std::optional<AppConfig> applyJson(const AppConfig &base, const QByteArray &json,
                                              QString *error = nullptr);
    // Applies TOVANA_* variables over `base`.
    static AppConfig applyEnvironment(const AppConfig &base);
    // Where the override file is looked for.
    static QString configFilePath();

    // The process-wide configuration, loaded on first use.
    static const AppConfig &instance();
    static void setInstanceForTests(AppConfig config);
    // Forgets a test instance; the next instance() loads again.
    static void resetInstanceForTests();
};

}
