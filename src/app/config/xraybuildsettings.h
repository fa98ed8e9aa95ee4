#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovana {

// The configured values the configuration builder works with. The builder
// never reads settings itself: callers fill this from AppConfig and the store
// (engine/presetsettings.h); the defaults below are the compiled-in values.
struct XrayBuildSettings {
    // DNS preset value (0 to 3; anything else means the default preset).
    std::int64_t dnsPreset = 0;
    // Probed by the observatory of a balanced group; answers HTTP 204.
    std::string connectivityCheckUrl = defaultConnectivityCheckUrl();
    // Domains routed around the proxy when routing is optimised, in Xray's
    // "domain:" form and in rule order.
    std::vector<std::string> zoneList = defaultZoneList();

    static std::string defaultConnectivityCheckUrl();
    // The city top-level zone of the zone list.
    static std::string defaultCityZone();
    // The 29 service domains of the zone list.
    static std::vector<std::string> defaultServiceDomains();
    // The zone list of the defaults: composeZoneList(defaultCityZone(), defaultServiceDomains()).
    static std::vector<std::string> defaultZoneList();
    // "domain:ru" first, then the fixed zones ("domain:su", "domain:tatar",
    // "domain:xn--d1acj3b", "domain:xn--p1ai"), the city zone and the service
    // domains, sorted together.
    static std::vector<std::string> composeZoneList(const std::string &cityZone,
                                                    const std::vector<std::string> &serviceDomains);
};

}
