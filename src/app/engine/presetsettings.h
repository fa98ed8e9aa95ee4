#pragma once

#include "config/loadbalancingprofile.h"
#include "config/xraybuildsettings.h"

#include <QString>

#include <QCoroTask>

#include <nlohmann/json.hpp>

#include <string>

namespace tovana {
class AppConfig;
}

// The DNS preset and balancing profile as the user chose them: the pure
// catalogues of config/ combined with the stored choices. Read anew at each
// use, so a change applies at the next connect or latency probe.
namespace tovana::Utils {

// {"servers": [...]} of the stored DNS preset.
nlohmann::ordered_json dnsCustom();
// Label and note of the stored DNS preset, for the settings screen.
QString selectedDnsLabel();
QString selectedDnsNote();

// LoadBalancingProfile::fromIndex(getLoadBalancingProfileIndex()).
const LoadBalancingProfile &selectedLoadBalancingProfile();

// One server's configuration with the stored DNS preset.
QCoro::Task<std::string> parseConfigV2Ray(std::string data);

// What the builder needs: the configured connectivity-check URL and zone list
// and the given DNS preset.
XrayBuildSettings xrayBuildSettings(const AppConfig &config, std::int64_t dnsPreset);
// The same from the process-wide AppConfig and the stored DNS preset.
XrayBuildSettings xrayBuildSettings();

}
