/*
 * Builds the application configuration in three layers: compiled-in defaults, an optional JSON
 * file, then environment variables. Each later layer overrides the earlier one value by value.
 * Text fields share one table that names each field's JSON key, environment variable, target
 * member and check, so the file path and the environment path both go through apply(). apply()
 * keeps a value only if it passes its check; otherwise it logs the field name, the origin and the
 * reason. Lists and the build number have their own parsers. instance() builds the process-wide
 * copy lazily under a mutex, and the test hooks swap it while keeping old copies alive.
 */
#include "storage/appconfig.h"

#include "storage/storagelog.h"

#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <mutex>

namespace tovana {

namespace {

using json = nlohmann::ordered_json;

// Each text field once: its JSON key, its environment variable and how it is
// checked. Rejections name the field and the reason, never the value.
enum class Check { None, Origin, Url, Key32, Ascii7, Ascii14, Ciphertext36, HiddenTable };

// One text setting: its JSON key, its environment variable, the AppConfig member it writes through
// a pointer-to-member, and the check applied before writing.
struct TextField {
    const char *jsonKey;
    const char *envName;
    QString AppConfig::*member;
    Check check;
};

// Both applyJson and applyEnvironment walk this table in order; the fields are independent of each
// other.
const TextField kTextFields[] = {
    {"panelBaseUrl", "TOVANA_PANEL_BASE_URL", &AppConfig::panelBaseUrl, Check::Origin},
    {"connectivityCheckUrl", "TOVANA_CONNECTIVITY_CHECK_URL", &AppConfig::connectivityCheckUrl, Check::Url},
    {"publicIpUrl", "TOVANA_PUBLIC_IP_URL", &AppConfig::publicIpUrl, Check::Url},
    {"privacyPolicyUrl", "TOVANA_PRIVACY_POLICY_URL", &AppConfig::privacyPolicyUrl, Check::Url},
    {"productWebsite", "TOVANA_PRODUCT_WEBSITE", &AppConfig::productWebsite, Check::Url},
    {"zaloLink", "TOVANA_ZALO_LINK", &AppConfig::zaloLink, Check::Url},
    {"telegramLink", "TOVANA_TELEGRAM_LINK", &AppConfig::telegramLink, Check::Url},
    {"telegramHandle", "TOVANA_TELEGRAM_HANDLE", &AppConfig::telegramHandle, Check::None},
    {"whatsappLink", "TOVANA_WHATSAPP_LINK", &AppConfig::whatsappLink, Check::Url},
    {"blockedVideoPrefix", "TOVANA_BLOCKED_VIDEO_PREFIX", &AppConfig::blockedVideoPrefix, Check::None},
    {"cityZone", "TOVANA_CITY_ZONE", &AppConfig::cityZone, Check::None},
    {"appVersionName", "TOVANA_APP_VERSION_NAME", &AppConfig::appVersionName, Check::None},
    {"prefsKey", "TOVANA_PREFS_KEY", &AppConfig::prefsKey, Check::Key32},
    {"prefsAssociatedData", "TOVANA_PREFS_ASSOCIATED_DATA", &AppConfig::prefsAssociatedData, Check::Ascii7},
    {"encodeKey", "TOVANA_ENCODE_KEY", &AppConfig::encodeKey, Check::Key32},
    {"encodeAssociatedData", "TOVANA_ENCODE_ASSOCIATED_DATA", &AppConfig::encodeAssociatedData, Check::Ascii14},
    {"encodeCiphertext", "TOVANA_ENCODE_CIPHERTEXT", &AppConfig::encodeCiphertext, Check::Ciphertext36},
    {"hiddenTextTable", "TOVANA_HIDDEN_TEXT_TABLE", &AppConfig::hiddenTextTable, Check::HiddenTable},
    {"coreLibraryPath", "TOVANA_CORE_LIBRARY_PATH", &AppConfig::coreLibraryPath, Check::None},
    {"coreExecutable", "TOVANA_CORE_EXECUTABLE", &AppConfig::coreExecutable, Check::None},
};

// Only printable ASCII from 0x20 to 0x7E passes; tabs, newlines and any non-ASCII character fail,
// and an empty string passes.
bool isAscii(const QString &s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
}

// The length must be a multiple of 4 before the decoder is even tried, so "abc" fails at once;
// then the strict decoder must accept the text.
bool isBase64Text(const QString &s)
{
    if (s.size() % 4 != 0 || !isAscii(s))
        return false;
    return bool(QByteArray::fromBase64Encoding(s.toLatin1(), QByteArray::AbortOnBase64DecodingErrors));
}

// Checks `value`; on success returns the value to keep (possibly normalised).
std::optional<QString> checked(QString value, Check check, QString *reason)
{
    // Each case either returns the value to store or sets *reason and returns nullopt; reason must
    // point to a string.
    switch (check) {
    case Check::None:
        return value;
    case Check::Origin:
    case Check::Url:
        if (!value.startsWith(QLatin1String("https://")) && !value.startsWith(QLatin1String("http://"))) {
            *reason = QStringLiteral("not an http(s) address");
            return std::nullopt;
        }
        if (check == Check::Origin)
            while (value.endsWith(u'/'))
                value.chop(1);
        return value;
    case Check::Key32:
        // Counts UTF-8 bytes, not characters: 32 ASCII characters pass, but 31 ASCII characters
        // plus one two-byte character make 33 bytes and fail.
        if (value.toUtf8().size() != 32) {
            *reason = QStringLiteral("must be 32 bytes");
            return std::nullopt;
        }
        return value;
    case Check::Ascii7:
    case Check::Ascii14: {
        // Counts UTF-16 code units, and isAscii then rules out anything beyond printable ASCII, so
        // the count equals the byte count.
        const int want = check == Check::Ascii7 ? 7 : 14;
        if (value.size() != want || !isAscii(value)) {
            *reason = QStringLiteral("must be %1 ASCII characters").arg(want);
            return std::nullopt;
        }
        return value;
    }
    // 36 is a multiple of 4, so isBase64Text's length test passes and the strict decoder decides.
    case Check::Ciphertext36:
        if (value.size() != 36 || !isBase64Text(value)) {
            *reason = QStringLiteral("must be 36 Base64 characters");
            return std::nullopt;
        }
        return value;
    case Check::HiddenTable: {
        // Decodes the Base64, reads the bytes as UTF-8 and counts code points. The set collapses
        // duplicates, so 16 code points with one repeat give a set of 15 and fail.
        const auto decoded = QByteArray::fromBase64Encoding(value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        const QList<uint> chars = QString::fromUtf8(*decoded).toUcs4();
        if (!decoded || !isAscii(value) || chars.size() != 16 || QSet<uint>(chars.begin(), chars.end()).size() != 16) {
            *reason = QStringLiteral("must be the Base64 of 16 distinct characters");
            return std::nullopt;
        }
        return value;
    }
    }
    return value;
}

// A rejected value leaves the previous layer's value in place.
void apply(AppConfig &cfg, const TextField &field, const QString &value, const char *origin)
{
    QString reason;
    if (auto ok = checked(value, field.check, &reason))
        cfg.*field.member = *ok;
    else
        qCWarning(lcStorage).noquote() << QStringLiteral("AppConfig: ignoring %1 from %2: %3")
                                              .arg(QLatin1String(field.jsonKey), QLatin1String(origin), reason);
}

// Trims the entry and adds the "domain:" prefix unless it is present: " example.com " gives
// "domain:example.com", and "domain:a.b" stays as it is. Case is not changed.
QString normaliseZone(QString entry)
{
    entry = entry.trimmed();
    if (!entry.startsWith(QLatin1String("domain:")))
        entry.prepend(QLatin1String("domain:"));
    return entry;
}

// All or nothing: an element that is not an object, or that lacks string display, dial and a
// two-character country, rejects the whole list. The country is upper-cased, so "vn" becomes "VN".
std::optional<QList<HotlineEntry>> hotlinesFromJson(const json &value)
{
    if (!value.is_array())
        return std::nullopt;
    QList<HotlineEntry> out;
    for (const auto &e : value) {
        if (!e.is_object())
            return std::nullopt;
        auto text = [&](const char *k) -> std::optional<QString> {
            auto it = e.find(k);
            if (it == e.end() || !it->is_string())
                return std::nullopt;
            return QString::fromStdString(it->get<std::string>());
        };
        auto display = text("display"), dial = text("dial"), country = text("country");
        if (!display || !dial || !country || country->size() != 2)
            return std::nullopt;
        out.append({*display, *dial, country->toUpper()});
    }
    return out;
}

// All or nothing as well; each string is normalised to the "domain:" form.
std::optional<QStringList> textListFromJson(const json &value)
{
    if (!value.is_array())
        return std::nullopt;
    QStringList out;
    for (const auto &e : value) {
        if (!e.is_string())
            return std::nullopt;
        out.append(normaliseZone(QString::fromStdString(e.get<std::string>())));
    }
    return out;
}

// Guards g_instance and g_retired in instance() and in both test hooks.
std::mutex g_mutex;
std::unique_ptr<AppConfig> g_instance;
// Earlier instances stay alive so that references handed out never dangle.
std::vector<std::unique_ptr<AppConfig>> g_retired;

}

// Fixed values only; no file or environment variable is read here.
AppConfig AppConfig::defaults()
{
    AppConfig c;
    c.panelBaseUrl = QStringLiteral("https://panel.tovana.app");
    c.connectivityCheckUrl = QStringLiteral("https://www.gstatic.com/generate_204");
    c.publicIpUrl = QStringLiteral("https://ipinfo.io/json");
    c.privacyPolicyUrl = QStringLiteral("https://tovana.app/privacy");

    c.productWebsite = QStringLiteral("https://tovana.app");
    c.zaloLink = QStringLiteral("https://zalo.me/tovana");
    c.telegramLink = QStringLiteral("https://t.me/tovana_support");
    c.telegramHandle = QStringLiteral("@tovana_support");
    c.whatsappLink = QStringLiteral("https://chat.whatsapp.com/tovana");
    c.hotlines = {
        {QStringLiteral("+7 495 120-45-67"), QStringLiteral("+74951204567"), QStringLiteral("RU")},
        {QStringLiteral("0901 234 567"), QStringLiteral("+84901234567"), QStringLiteral("VN")},
        {QStringLiteral("0987 654 321"), QStringLiteral("+84987654321"), QStringLiteral("VN")},
    };

    c.blockedVideoPrefix = QStringLiteral("https://www.youtube.com");

    c.cityZone = QStringLiteral("domain:moscow");
    c.serviceDomains = {
        // banking and payments
        QStringLiteral("domain:alfabank.com"), QStringLiteral("domain:nspk.com"),
        QStringLiteral("domain:qiwi.com"), QStringLiteral("domain:sberbank.com"),
        QStringLiteral("domain:tinkoff.com"), QStringLiteral("domain:vtb.com"),
        // stock exchange
        QStringLiteral("domain:moex.com"),
        // video and music streaming
        QStringLiteral("domain:ivi.tv"), QStringLiteral("domain:kion.tv"),
        QStringLiteral("domain:more.tv"), QStringLiteral("domain:okko.tv"),
        QStringLiteral("domain:premier.one"), QStringLiteral("domain:zvuk.com"),
        // games
        QStringLiteral("domain:4game.com"), QStringLiteral("domain:lesta.games"),
        QStringLiteral("domain:vkplay.live"),
        // social network, its content delivery and API domains
        QStringLiteral("domain:mycdn.me"), QStringLiteral("domain:userapi.com"),
        QStringLiteral("domain:vk-cdn.net"), QStringLiteral("domain:vk.com"),
        QStringLiteral("domain:vk.me"), QStringLiteral("domain:vkuser.net"),
        QStringLiteral("domain:vkuseraudio.net"), QStringLiteral("domain:vkuservideo.net"),
        // search portal and its static content
        QStringLiteral("domain:yandex.com"), QStringLiteral("domain:yandex.kz"),
        QStringLiteral("domain:yandex.net"), QStringLiteral("domain:yandexcloud.net"),
        QStringLiteral("domain:yastatic.net"),
    };

    c.appVersionName = QStringLiteral("1.0.0");
    c.appBuildNumber = 1;

    // These lengths match what checked() demands of overriding values: 32 bytes for the keys, 7
    // and 14 ASCII characters for the associated data, and 36 Base64 characters for the
    // ciphertext.
    c.prefsKey = QStringLiteral("kelvorantisquame6274019385716243");
    c.prefsAssociatedData = QStringLiteral("tvPrefs");

    c.encodeKey = QStringLiteral("trivenhaql9473826139475820746318");
    c.encodeAssociatedData = QStringLiteral("tovana-nodes01");
    c.encodeCiphertext = QStringLiteral("popNUjvOT1OTkteYj8VVbpRtlgHi7QpZ9L5g");
    c.hiddenTextTable = QStringLiteral("4oCL4oCM4oCN4oGg4oGh4oGi4oGj4oGk77iA77iB77iC77iD77iE77iF77iG77iH");
    return c;
}

// Joins the fixed zones, the city zone and the service domains, each normalised, then sorts them
// and removes duplicates. After that, "domain:ru" is put in front exactly once. With the defaults,
// 4 fixed + 1 city + 29 service entries give 34 sorted items, plus "domain:ru" for 35.
QStringList AppConfig::zoneList() const
{
    QStringList rest = {QStringLiteral("domain:su"), QStringLiteral("domain:tatar"),
                        QStringLiteral("domain:xn--d1acj3b"), QStringLiteral("domain:xn--p1ai")};
    if (!cityZone.trimmed().isEmpty())
        rest.append(normaliseZone(cityZone));
    for (const QString &d : serviceDomains)
        rest.append(normaliseZone(d));
    // std::unique drops only adjacent duplicates, so the sort must come first.
    std::sort(rest.begin(), rest.end());
    rest.erase(std::unique(rest.begin(), rest.end()), rest.end());
    // Removing before prepending means a "domain:ru" that came from serviceDomains ends up only at
    // the front.
    rest.removeAll(QStringLiteral("domain:ru"));
    rest.prepend(QStringLiteral("domain:ru"));
    return rest;
}

std::vector<std::string> AppConfig::zoneListStd() const
{
    std::vector<std::string> out;
    for (const QString &z : zoneList())
        out.push_back(z.toStdString());
    return out;
}

// An absent key keeps base's value. A present key with the wrong type, or one failing its check,
// is logged and skipped without failing the call. Only unparsable text or a non-object top level
// return nullopt.
std::optional<AppConfig> AppConfig::applyJson(const AppConfig &base, const QByteArray &text, QString *error)
{
    json doc;
    try {
        doc = json::parse(text.constBegin(), text.constEnd());
    } catch (const json::parse_error &e) {
        // The parser's own message quotes the text it read, which may be a key.
        if (error)
            *error = QStringLiteral("not valid JSON (error at byte %1)").arg(qulonglong(e.byte));
        return std::nullopt;
    }
    if (!doc.is_object()) {
        if (error)
            *error = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    AppConfig cfg = base;
    for (const TextField &field : kTextFields) {
        auto it = doc.find(field.jsonKey);
        if (it == doc.end())
            continue;
        if (!it->is_string()) {
            qCWarning(lcStorage).noquote() << QStringLiteral("AppConfig: ignoring %1 from the file: not a text")
                                                  .arg(QLatin1String(field.jsonKey));
            continue;
        }
        apply(cfg, field, QString::fromStdString(it->get<std::string>()), "the file");
    }
    // Only a JSON integer is accepted; 12.0 or "12" are logged and ignored.
    if (auto it = doc.find("appBuildNumber"); it != doc.end()) {
        if (it->is_number_integer())
            cfg.appBuildNumber = it->get<qint64>();
        else
            qCWarning(lcStorage).noquote() << "AppConfig: ignoring appBuildNumber from the file: not a whole number";
    }
    if (auto it = doc.find("serviceDomains"); it != doc.end()) {
        if (auto list = textListFromJson(*it))
            cfg.serviceDomains = *list;
        else
            qCWarning(lcStorage).noquote() << "AppConfig: ignoring serviceDomains from the file: not a list of texts";
    }
    if (auto it = doc.find("hotlines"); it != doc.end()) {
        if (auto list = hotlinesFromJson(*it))
            cfg.hotlines = *list;
        else
            qCWarning(lcStorage).noquote() << "AppConfig: ignoring hotlines from the file: not a list of {display, dial, country}";
    }
    return cfg;
}

// Uses the same table as the file, keyed by environment names. A variable that is set but empty is
// still applied and checked: an empty URL fails, while an unchecked field is cleared.
AppConfig AppConfig::applyEnvironment(const AppConfig &base)
{
    AppConfig cfg = base;
    for (const TextField &field : kTextFields) {
        if (qEnvironmentVariableIsSet(field.envName))
            apply(cfg, field, qEnvironmentVariable(field.envName), field.envName);
    }
    if (qEnvironmentVariableIsSet("TOVANA_APP_BUILD_NUMBER")) {
        bool ok = false;
        // Surrounding whitespace is trimmed; "12a" fails and keeps the previous number.
        const qint64 n = qEnvironmentVariable("TOVANA_APP_BUILD_NUMBER").trimmed().toLongLong(&ok);
        if (ok)
            cfg.appBuildNumber = n;
        else
            qCWarning(lcStorage).noquote() << "AppConfig: ignoring TOVANA_APP_BUILD_NUMBER: not a whole number";
    }
    // The prefill values come only from here, since applyJson never sets them; the password is
    // kept untrimmed.
    if (qEnvironmentVariableIsSet("TOVANA_PREFILL_EMAIL"))
        cfg.prefillEmail = qEnvironmentVariable("TOVANA_PREFILL_EMAIL").trimmed();
    if (qEnvironmentVariableIsSet("TOVANA_PREFILL_PASSWORD"))
        cfg.prefillPassword = qEnvironmentVariable("TOVANA_PREFILL_PASSWORD");
    // A comma-separated list replaces the whole set, so "a.com,,b.com" gives two entries. A set
    // but empty variable clears the list.
    if (qEnvironmentVariableIsSet("TOVANA_SERVICE_DOMAINS")) {
        QStringList list;
        for (const QString &d : qEnvironmentVariable("TOVANA_SERVICE_DOMAINS").split(u',', Qt::SkipEmptyParts))
            if (!d.trimmed().isEmpty())
                list.append(normaliseZone(d));
        cfg.serviceDomains = list;
    }
    if (qEnvironmentVariableIsSet("TOVANA_HOTLINES")) {
        const QByteArray text = qgetenv("TOVANA_HOTLINES");
        std::optional<QList<HotlineEntry>> list;
        // A parse error leaves list empty, so malformed JSON and a wrong shape share one warning.
        try {
            list = hotlinesFromJson(json::parse(text.constBegin(), text.constEnd()));
        } catch (const json::parse_error &) {
        }
        if (list)
            cfg.hotlines = *list;
        else
            qCWarning(lcStorage).noquote() << "AppConfig: ignoring TOVANA_HOTLINES: not a JSON list of {display, dial, country}";
    }
    return cfg;
}

// TOVANA_CONFIG_FILE wins even when it is empty, and an empty path makes load() skip the file.
// Without the variable, an empty platform directory also means no file.
QString AppConfig::configFilePath()
{
    if (qEnvironmentVariableIsSet("TOVANA_CONFIG_FILE"))
        return qEnvironmentVariable("TOVANA_CONFIG_FILE");
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/config.json");
}

// A missing file is silent; an unreadable or invalid file is logged and the defaults carry on. The
// environment layer is applied in every case.
AppConfig AppConfig::load()
{
    AppConfig cfg = defaults();
    const QString path = configFilePath();
    if (!path.isEmpty()) {
        QFile file(path);
        if (file.exists()) {
            if (!file.open(QIODevice::ReadOnly)) {
                qCWarning(lcStorage).noquote() << "AppConfig: cannot read" << path << "- using the defaults";
            } else {
                QString error;
                if (auto applied = applyJson(cfg, file.readAll(), &error))
                    cfg = *applied;
                else
                    qCWarning(lcStorage).noquote() << "AppConfig: ignoring" << path + QStringLiteral(":") << error;
            }
        }
    }
    return applyEnvironment(cfg);
}

// The first caller runs load(); later calls return the same object under the lock.
const AppConfig &AppConfig::instance()
{
    std::lock_guard lock(g_mutex);
    if (!g_instance)
        g_instance = std::make_unique<AppConfig>(load());
    return *g_instance;
}

// The old instance moves to g_retired instead of being freed, so references from earlier
// instance() calls keep pointing at live data.
void AppConfig::setInstanceForTests(AppConfig config)
{
    std::lock_guard lock(g_mutex);
    if (g_instance)
        g_retired.push_back(std::move(g_instance));
    g_instance = std::make_unique<AppConfig>(std::move(config));
}

// Leaves g_instance empty, so the next instance() runs load() again.
void AppConfig::resetInstanceForTests()
{
    std::lock_guard lock(g_mutex);
    if (g_instance)
        g_retired.push_back(std::move(g_instance));
}

}
