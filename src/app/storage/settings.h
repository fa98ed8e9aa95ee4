#pragma once

#include "storage/keys.h"
#include "storage/server.h"
#include "storage/webhelper.h"

#include <QString>
#include <QtGlobal>

#include <QCoroTask>

#include <optional>
#include <vector>

// Typed accessors of every persisted setting. `Utils` is shared with other
// subsystems, which add their own helpers to it.
namespace tovana::Utils {

// Limits and defaults.
inline constexpr qint64 kDefaultIndex = -1;
inline constexpr int kLoadBalancingProfileCount = 3;   // 0 to 2
inline constexpr int kDnsPresetCount = 4;              // 0 to 3
inline constexpr qint64 kDefaultUpdateMinutes = 660;
inline constexpr qint64 kMinUpdateMinutes = 1;
inline constexpr qint64 kMaxUpdateMinutes = 99999;
inline constexpr qint64 kDefaultPingUsed = 1;

// Server list (DATA_LIST), parsed once and kept in memory until setListData.
// A stored list that cannot be read gives an empty list (and is left as stored).
std::vector<Server> getListData();
QCoro::Task<bool> setListData(std::vector<Server> list);
// Drops the in-memory list so that the next read parses the store again.
void clearListDataCache();

qint64 getIndex();
QCoro::Task<bool> setIndex(qint64 n);

int getLoadBalancingProfileIndex();
QCoro::Task<bool> setLoadBalancingProfileIndex(qint64 n);

int selectedDnsCustom();
QCoro::Task<bool> setSelectedDnsCustom(qint64 n);

qint64 getTimeUpdateServerInt();
QCoro::Task<bool> setTimeUpdateServerInt(qint64 n);

std::optional<qint64> getTimeUpdateServer();
QCoro::Task<bool> setTimeUpdateServer(qint64 ms);

// True while a download time is stored and the refresh period has not run out.
bool isShouldNotUpdateServer();
bool isShouldNotUpdateServer(qint64 nowMs);

qint64 getPingUsed();
QCoro::Task<bool> setPingUsed();

bool getIsAutoConnect();
QCoro::Task<bool> setIsAutoConnect(bool b);
// Keep running in the tray when the window is closed (default off).
bool getKeepInTray();
// TUN mode's kill switch ("Chặn Internet khi VPN mất kết nối"); off by default.
bool getKillSwitch();
QCoro::Task<bool> setKillSwitch(bool b);
// Seconds between health probes of a connection while all is well
// (HEALTH_INTERVAL, default 120; kept within 10 s and one hour).
inline constexpr int kDefaultHealthIntervalSeconds = 120;
int getHealthIntervalSeconds();
QCoro::Task<bool> setHealthIntervalSeconds(int seconds);
// Whether a connection whose server stops carrying traffic moves to the
// fastest reachable server by itself (AUTO_FAILOVER, default off).
bool getAutoFailover();
QCoro::Task<bool> setAutoFailover(bool b);
QCoro::Task<bool> setKeepInTray(bool b);
// The server list in order of latency (default off: stored order).
bool getSortByLatency();
QCoro::Task<bool> setSortByLatency(bool b);
// Started with the system, start in the tray without the window (default off).
bool getStartHidden();
QCoro::Task<bool> setStartHidden(bool b);
bool getIsAutoUpdateServer();
QCoro::Task<bool> setIsAutoUpdateServer(bool b);
bool getIsLoadBalanced();
QCoro::Task<bool> setIsLoadBalanced(bool b);
bool getIsOptimizeRouting();
QCoro::Task<bool> setIsOptimizeRouting(bool b);

std::optional<QString> getSubscribeInfo();
QCoro::Task<bool> setSubscribeInfo(QString text);

QCoro::Task<bool> setTimeLogin(qint64 ms);
QCoro::Task<bool> setTimeConnection(qint64 ms);

// Stored names matched against their allowed values, for the owners of these
// keys: CONNECTION_TYPE gives "proxy", "systemProxy" or "vpn" (default
// "systemProxy"); KEY_THEME "system", "light" or "dark" (default "system");
// KEY_LOCALE "en", "vi" or "zh", or nothing.
QString storedConnectionTypeName();
QString storedThemeName();
std::optional<QString> storedLocaleCode();

}
