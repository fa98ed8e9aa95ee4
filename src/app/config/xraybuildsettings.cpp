/*
 * Supplies the compiled-in defaults for the build settings and assembles the zone list that
 * optimised routing sends directly, with "domain:ru" always first.
 */
#include "config/xraybuildsettings.h"

#include <algorithm>

namespace tovana {

std::string XrayBuildSettings::defaultConnectivityCheckUrl()
{
    return "https://www.gstatic.com/generate_204";
}

std::string XrayBuildSettings::defaultCityZone()
{
    return "domain:moscow";
}

std::vector<std::string> XrayBuildSettings::defaultServiceDomains()
{
    // The same values as AppConfig's compiled-in defaults.
    return {
        // Banking and payments.
        "domain:alfabank.com", "domain:nspk.com", "domain:qiwi.com", "domain:sberbank.com",
        "domain:tinkoff.com", "domain:vtb.com",
        // Stock exchange.
        "domain:moex.com",
        // Video and music streaming.
        "domain:ivi.tv", "domain:kion.tv", "domain:more.tv", "domain:okko.tv", "domain:premier.one",
        "domain:zvuk.com",
        // Games.
        "domain:4game.com", "domain:lesta.games", "domain:vkplay.live",
        // Social network, its content delivery and API domains.
        "domain:mycdn.me", "domain:userapi.com", "domain:vk-cdn.net", "domain:vk.com", "domain:vk.me",
        "domain:vkuser.net", "domain:vkuseraudio.net", "domain:vkuservideo.net",
        // Search portal and its static content.
        "domain:yandex.com", "domain:yandex.kz", "domain:yandex.net", "domain:yandexcloud.net",
        "domain:yastatic.net",
    };
}

std::vector<std::string> XrayBuildSettings::defaultZoneList()
{
    return composeZoneList(defaultCityZone(), defaultServiceDomains());
}

std::vector<std::string> XrayBuildSettings::composeZoneList(const std::string &cityZone,
                                                            const std::vector<std::string> &serviceDomains)
{
    // The fixed national zones are merged with the city zone and the service domains before
    // sorting.
    std::vector<std::string> rest{"domain:su", "domain:tatar", "domain:xn--d1acj3b", "domain:xn--p1ai"};
    // An empty city zone is skipped rather than added as an empty rule.
    if (!cityZone.empty())
        rest.push_back(cityZone);
    rest.insert(rest.end(), serviceDomains.begin(), serviceDomains.end());
    // Sorting and then unique removes repeats, for example a service domain listed twice or one
    // equal to a fixed zone.
    std::sort(rest.begin(), rest.end());
    rest.erase(std::unique(rest.begin(), rest.end()), rest.end());
    // A caller-supplied "domain:ru" is removed here so that it appears only once, at the front.
    std::erase(rest, std::string("domain:ru"));

    // With the defaults this gives 1 + 4 + 1 + 29 = 35 entries.
    std::vector<std::string> zones{"domain:ru"};
    zones.insert(zones.end(), rest.begin(), rest.end());
    return zones;
}

}
