/*
 * Implements the typed settings accessors on top of CacheUtil, with one stored key per setting.
 * Reads fall back to a default when the key is missing. Several readers also range-check or clamp
 * the stored number, since the store can hold any value. Setters hand back CacheUtil's write task
 * unchanged. The server list alone is kept in a process-wide cache: getListData parses it once,
 * and setListData or clearListDataCache drop that cache so the next read parses the store again.
 */
#include "storage/settings.h"

#include "storage/cacheutil.h"
#include "storage/storagelog.h"

#include <QDateTime>

#include <algorithm>

namespace tovana::Utils {

namespace {

QString key(const char *name) { return QString::fromLatin1(name); }

std::optional<std::vector<Server>> &listCache()
{
    // A function-local static: one cache for the whole process, shared by every caller and created
    // on first use.
    static std::optional<std::vector<Server>> cache;
    return cache;
}

// One stored element: normally a JSON object text; an object stored as such
// is taken as well.
std::optional<Server> serverFromElement(const nlohmann::ordered_json &element, std::size_t index)
{
    try {
        // An element stored as a string is parsed as JSON first. A parse error or a throw from
        // fromJSON ends in the catch, so a bad entry is logged by its index and skipped rather
        // than failing the whole list.
        if (element.is_string())
            return Server::fromJSON(nlohmann::ordered_json::parse(element.get<std::string>()));
        return Server::fromJSON(element);
    } catch (const std::exception &) {
        qCDebug(lcStorage).noquote() << QStringLiteral("Error Server List: entry %1 is not a server object").arg(index);
        return std::nullopt;
    }
}

}

std::vector<Server> getListData()
{
    auto &cache = listCache();
    // The cached list is returned by value, so callers can change their copy without altering the
    // cache.
    if (cache)
        return *cache;
    nlohmann::ordered_json stored;
    try {
        stored = CacheUtil::getList();
    } catch (const std::exception &e) {
        // The stored text stays as it is; it is only replaced by the next import.
        qCDebug(lcStorage).noquote() << QStringLiteral("Error Server List: ") + QString::fromUtf8(e.what());
        // Nothing is cached after a read failure, so each later call tries the store again.
        return {};
    }
    std::vector<Server> list;
    list.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // Skipped entries leave the rest in order: a stored list of three with a bad second entry
        // yields the first and third servers.
        if (auto server = serverFromElement(stored[i], i))
            list.push_back(std::move(*server));
    }
    // The cache holds the list after bad entries are dropped, so it can be shorter than what is
    // stored.
    cache = list;
    return list;
}

QCoro::Task<bool> setListData(std::vector<Server> list)
{
    // The cache is dropped before the write starts, so the next getListData parses whatever the
    // store holds after this call, whether or not the write succeeds.
    listCache().reset();
    return CacheUtil::setList(list);
}

void clearListDataCache()
{
    listCache().reset();
}

qint64 getIndex()
{
    return CacheUtil::getInt(key(Keys::DATA_INDEX)).value_or(kDefaultIndex);
}

QCoro::Task<bool> setIndex(qint64 n)
{
    return CacheUtil::setInt(key(Keys::DATA_INDEX), n);
}

int getLoadBalancingProfileIndex()
{
    const qint64 n = CacheUtil::getInt(key(Keys::LOAD_BALANCING_PROFILE_INDEX)).value_or(0);
    // A stored value out of range falls back to profile 0 rather than being clamped: 5 and -1 both
    // give 0. The setter below stores n as given, so this check on read is what keeps the range.
    return n >= 0 && n < kLoadBalancingProfileCount ? int(n) : 0;
}

QCoro::Task<bool> setLoadBalancingProfileIndex(qint64 n)
{
    return CacheUtil::setInt(key(Keys::LOAD_BALANCING_PROFILE_INDEX), n);
}

int selectedDnsCustom()
{
    const qint64 n = CacheUtil::getInt(key(Keys::DNS_CUSTOM)).value_or(0);
    return n >= 0 && n < kDnsPresetCount ? int(n) : 0;
}

QCoro::Task<bool> setSelectedDnsCustom(qint64 n)
{
    // Applies the same range rule as the reader before storing, so anything outside 0 to 3 is
    // stored as 0.
    return CacheUtil::setInt(key(Keys::DNS_CUSTOM), n >= 0 && n < kDnsPresetCount ? n : 0);
}

qint64 getTimeUpdateServerInt()
{
    return CacheUtil::getInt(key(Keys::AUTO_UPDATE_MINUTES)).value_or(kDefaultUpdateMinutes);
}

QCoro::Task<bool> setTimeUpdateServerInt(qint64 n)
{
    // Clamps before storing: 0 is stored as 1 and 200000 as 99999.
    return CacheUtil::setInt(key(Keys::AUTO_UPDATE_MINUTES), std::clamp(n, kMinUpdateMinutes, kMaxUpdateMinutes));
}

std::optional<qint64> getTimeUpdateServer()
{
    return CacheUtil::getInt(key(Keys::TIME_SERVER));
}

QCoro::Task<bool> setTimeUpdateServer(qint64 ms)
{
    return CacheUtil::setInt(key(Keys::TIME_SERVER), ms);
}

bool isShouldNotUpdateServer(qint64 nowMs)
{
    const auto last = getTimeUpdateServer();
    if (!last)
        return false;
    // Minutes are converted to milliseconds. With the default 660 minutes, a download stored 30
    // minutes ago gives 1800000 < 39600000, so no update is due. A stored time in the future also
    // gives true, since the difference is negative.
    return nowMs - *last < getTimeUpdateServerInt() * 60000;
}

bool isShouldNotUpdateServer()
{
    return isShouldNotUpdateServer(QDateTime::currentMSecsSinceEpoch());
}

qint64 getPingUsed()
{
    return CacheUtil::getInt(key(Keys::PING_USED_CONNECT)).value_or(kDefaultPingUsed);
}

QCoro::Task<bool> setPingUsed()
{
    // Always stores 1; no other value can be set through this function.
    return CacheUtil::setInt(key(Keys::PING_USED_CONNECT), 1);
}

bool getIsAutoConnect() { return CacheUtil::getBool(key(Keys::IS_AUTO_CONNECT), false); }
QCoro::Task<bool> setIsAutoConnect(bool b) { return CacheUtil::setBool(key(Keys::IS_AUTO_CONNECT), b); }
bool getKeepInTray() { return CacheUtil::getBool(key(Keys::KEEP_IN_TRAY), false); }
bool getKillSwitch() { return CacheUtil::getBool(key(Keys::KILL_SWITCH), false); }
QCoro::Task<bool> setKillSwitch(bool b) { return CacheUtil::setBool(key(Keys::KILL_SWITCH), b); }

int getHealthIntervalSeconds()
{
    const qint64 stored = CacheUtil::getInt(key(Keys::HEALTH_INTERVAL)).value_or(kDefaultHealthIntervalSeconds);
    // Clamped on read as well as on write, so a value stored out of range still yields 10 to 3600:
    // a stored 5 reads as 10, and 7200 reads as 3600.
    return int(std::clamp<qint64>(stored, 10, 3600));
}
QCoro::Task<bool> setHealthIntervalSeconds(int seconds)
{
    return CacheUtil::setInt(key(Keys::HEALTH_INTERVAL), std::clamp(seconds, 10, 3600));
}

bool getAutoFailover() { return CacheUtil::getBool(key(Keys::AUTO_FAILOVER), false); }
QCoro::Task<bool> setAutoFailover(bool b) { return CacheUtil::setBool(key(Keys::AUTO_FAILOVER), b); }
QCoro::Task<bool> setKeepInTray(bool b) { return CacheUtil::setBool(key(Keys::KEEP_IN_TRAY), b); }
bool getSortByLatency() { return CacheUtil::getBool(key(Keys::SORT_BY_LATENCY), false); }
QCoro::Task<bool> setSortByLatency(bool b) { return CacheUtil::setBool(key(Keys::SORT_BY_LATENCY), b); }
bool getStartHidden() { return CacheUtil::getBool(key(Keys::START_HIDDEN), false); }
QCoro::Task<bool> setStartHidden(bool b) { return CacheUtil::setBool(key(Keys::START_HIDDEN), b); }
bool getIsAutoUpdateServer() { return CacheUtil::getBool(key(Keys::IS_AUTO_UPDATE_SERVER), true); }
QCoro::Task<bool> setIsAutoUpdateServer(bool b) { return CacheUtil::setBool(key(Keys::IS_AUTO_UPDATE_SERVER), b); }
bool getIsLoadBalanced() { return CacheUtil::getBool(key(Keys::IS_LOAD_BALANCED), false); }
QCoro::Task<bool> setIsLoadBalanced(bool b) { return CacheUtil::setBool(key(Keys::IS_LOAD_BALANCED), b); }
bool getIsOptimizeRouting() { return CacheUtil::getBool(key(Keys::IS_OPTIMIZE_ROUTING), true); }
QCoro::Task<bool> setIsOptimizeRouting(bool b) { return CacheUtil::setBool(key(Keys::IS_OPTIMIZE_ROUTING), b); }

std::optional<QString> getSubscribeInfo()
{
    return CacheUtil::getString(key(Keys::SUBSCRIBE_INFO));
}

QCoro::Task<bool> setSubscribeInfo(QString text)
{
    return CacheUtil::setString(key(Keys::SUBSCRIBE_INFO), text);
}

QCoro::Task<bool> setTimeLogin(qint64 ms)
{
    return CacheUtil::setInt(key(Keys::TIME_LOGIN), ms);
}

QCoro::Task<bool> setTimeConnection(qint64 ms)
{
    return CacheUtil::setInt(key(Keys::TIME_CONNECTED), ms);
}

namespace {
QString firstMatch(const std::optional<QString> &stored, std::initializer_list<const char *> names, QString fallback)
{
    if (stored) {
        // The stored text must equal an allowed name exactly, case included: "Dark" falls back to
        // "system".
        for (const char *n : names)
            if (*stored == QLatin1String(n))
                return *stored;
    }
    return fallback;
}
}

QString storedConnectionTypeName()
{
    return firstMatch(CacheUtil::getString(key(Keys::CONNECTION_TYPE)), {"proxy", "systemProxy", "vpn"},
                      QStringLiteral("systemProxy"));
}

QString storedThemeName()
{
    return firstMatch(CacheUtil::getString(key(Keys::KEY_THEME)), {"system", "light", "dark"},
                      QStringLiteral("system"));
}

std::optional<QString> storedLocaleCode()
{
    // The empty fallback marks "no match" and becomes nullopt below, so a missing key or an
    // unknown code such as "fr" gives no locale.
    const QString code = firstMatch(CacheUtil::getString(key(Keys::KEY_LOCALE)), {"en", "vi", "zh"}, QString());
    if (code.isEmpty())
        return std::nullopt;
    return code;
}

}
