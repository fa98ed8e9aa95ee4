#pragma once

#include <string>
#include <vector>

namespace tovana {

// What the configuration builder hands to the VPN service.
struct XrayBuiltConfig {
    // The configuration, JSON indented by two spaces.
    std::string configJson;
    // The distinct server hosts of the proxy outbounds, in order of first appearance.
    std::vector<std::string> serverAddresses;
    bool isLoadBalanced = false;
    // Servers left out of a balanced group (always 0 for one server).
    int skippedCount = 0;
    // One message per skipped server, in input order.
    std::vector<std::string> warnings;
};

}
