#pragma once

namespace tovana::Keys {

// Every preference key the client persists. Names are case-sensitive and are
// stored (enciphered) exactly as written here.

// Text values.
inline constexpr char AUTH_DATA[] = "AUTH_DATA";              // secure store
inline constexpr char EMAIL[] = "email";
inline constexpr char PASSWORD[] = "password";                // secure store
inline constexpr char SUBSCRIBE_INFO[] = "SUBSCRIBE_INFO";
inline constexpr char ACTIVE_SUB_ID[] = "ACTIVE_SUB_ID";
inline constexpr char DATA_LIST[] = "DATA_LIST";
inline constexpr char CONNECTION_TYPE[] = "CONNECTION_TYPE";
inline constexpr char KEY_THEME[] = "KEY_THEME";
inline constexpr char KEY_LOCALE[] = "KEY_LOCALE";
inline constexpr char MAC_SUDO_PWD[] = "mac_sudo_pwd";        // secure store

// Whole-number values.
inline constexpr char DATA_INDEX[] = "DATA_INDEX";
inline constexpr char LOAD_BALANCING_PROFILE_INDEX[] = "LOAD_BALANCING_PROFILE_INDEX";
inline constexpr char DNS_CUSTOM[] = "DNSCustom";
inline constexpr char AUTO_UPDATE_MINUTES[] = "auto_update_minutes";
inline constexpr char TIME_SERVER[] = "TIME_SERVER";
inline constexpr char PING_USED_CONNECT[] = "ping_used_connect";
inline constexpr char TIME_LOGIN[] = "TIME_LOGIN";
inline constexpr char TIME_CONNECTED[] = "TIME_CONNECTED";

// Boolean values.
inline constexpr char IS_LOGIN_WEB[] = "isLoginWeb";
inline constexpr char ONBOARDED[] = "ONBOARDED";
inline constexpr char IS_AUTO_CONNECT[] = "IS_AUTO_CONNECT";
inline constexpr char IS_AUTO_UPDATE_SERVER[] = "IS_AUTO_UPDATE_SERVER";
inline constexpr char IS_LOAD_BALANCED[] = "IS_LOAD_BALANCED";
inline constexpr char IS_OPTIMIZE_ROUTING[] = "IS_OPTIMIZE_ROUTING";
// Closing the window hides it while a tray icon is shown (off: closing quits).
inline constexpr char KEEP_IN_TRAY[] = "KEEP_IN_TRAY";
inline constexpr char KILL_SWITCH[] = "KILL_SWITCH";
inline constexpr char HEALTH_INTERVAL[] = "HEALTH_INTERVAL";
inline constexpr char AUTO_FAILOVER[] = "AUTO_FAILOVER";
// The server list orders its servers by their last measured latency (off: stored order).
inline constexpr char SORT_BY_LATENCY[] = "SORT_BY_LATENCY";
// Started with the system: start without the window while a tray icon is shown.
inline constexpr char START_HIDDEN[] = "START_HIDDEN";

}
