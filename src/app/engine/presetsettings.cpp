/*
 * Joins the stored DNS preset value and balancing profile index to the config catalogues, reading
 * the stored choice on each call. The no-argument overloads forward to the ones that take the
 * choice explicitly, and xrayBuildSettings fills the builder settings from AppConfig.
 */
#include "engine/presetsettings.h"

#include "config/configutils.h"
#include "config/dnspreset.h"
#include "storage/appconfig.h"
#include "storage/settings.h"

#include <QCoreApplication>

namespace tovana {

nlohmann::ordered_json Utils::dnsCustom()
{
    return dnsCustom(selectedDnsCustom());
}

QString Utils::selectedDnsLabel()
{
    return QString::fromStdString(DnsPreset::fromValue(selectedDnsCustom()).label);
}

QString Utils::selectedDnsNote()
{
    // The note is looked up in the "Tovana" translation context; without a translation Qt returns
    // the text as it stands.
    return QCoreApplication::translate("Tovana", DnsPreset::fromValue(selectedDnsCustom()).note.c_str());
}

const LoadBalancingProfile &Utils::selectedLoadBalancingProfile()
{
    return LoadBalancingProfile::fromIndex(getLoadBalancingProfileIndex());
}

QCoro::Task<std::string> Utils::parseConfigV2Ray(std::string data)
{
    return parseConfigV2Ray(std::move(data), selectedDnsCustom());
}

XrayBuildSettings Utils::xrayBuildSettings(const AppConfig &config, std::int64_t dnsPreset)
{
    XrayBuildSettings settings;
    settings.dnsPreset = dnsPreset;
    // A blank URL or an empty zone list leaves that field of XrayBuildSettings at its default
    // instead of writing an empty value.
    if (!config.connectivityCheckUrl.trimmed().isEmpty())
        settings.connectivityCheckUrl = config.connectivityCheckUrl.trimmed().toStdString();
    auto zones = config.zoneListStd();
    if (!zones.empty())
        settings.zoneList = std::move(zones);
    return settings;
}

XrayBuildSettings Utils::xrayBuildSettings()
{
    return xrayBuildSettings(AppConfig::instance(), selectedDnsCustom());
}

}
