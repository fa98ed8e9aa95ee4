#pragma once

#include "config/loadbalancingstrategy.h"
#include "config/xraybuildsettings.h"
#include "config/xraybuiltconfig.h"
#include "config/xrayconfigbuildexception.h"

#include <QCoroTask>

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace tovana {

// Turns the data of one server, or of a group of servers, into the one Xray
// configuration the core is started with. Stateless: every call works on its
// own copies, and settings come in through XrayBuildSettings.
class XrayConfigBuilder {
public:
    static inline const std::string nodeTagPrefix = "tovana-node-";
    static inline const std::string balancerTag = "tovana-load-balanced";
    static inline const std::string catchAllPortRange = "0-65535";
    static inline const std::string observationInterval = "30s";

    // `configs` holds each server's data (a share link or a JSON configuration),
    // `names` their display names at the same positions (it may be shorter).
    // One server (loadBalanced false): that server's configuration, with the
    // optimised routing when asked. A group: the proxy outbounds of every server
    // that can be read behind one balancer; the others are skipped and reported.
    // Fails with XrayConfigBuildException.
    static QCoro::Task<XrayBuiltConfig> build(std::vector<std::string> configs,
                                              std::vector<std::string> names, bool loadBalanced,
                                              bool optimizeRouting, LoadBalancingStrategy strategy,
                                              XrayBuildSettings settings = {});

    // The tag of the k-th node of a group: the prefix and k with at least four digits.
    static std::string nodeTag(std::size_t k);

protected:
    // Exactly one of balancerTag and outboundTag is the target of the catch-all rule.
    struct RoutingTarget {
        std::optional<std::string> balancerTag = std::nullopt;
        LoadBalancingStrategy balancingStrategy = LoadBalancingStrategy::leastPing;
        std::optional<std::string> fallbackTag = std::nullopt;
        std::optional<std::string> outboundTag = std::nullopt;
    };

    // Replaces "routing": with optimize, the zones go "direct" first and the
    // SOCKS/TUN inbounds sniff for routing; then the catch-all rule to the target.
    // Throws InvalidArgument unless exactly one target is given.
    static void _applyRouting(nlohmann::ordered_json &config, bool optimize,
                              const std::vector<std::string> &zoneList, const RoutingTarget &target);

    // The first outbound that is neither freedom, blackhole nor dns; nullptr when none.
    static nlohmann::ordered_json *_findProxyOutbound(nlohmann::ordered_json &config);
    static const nlohmann::ordered_json *_findProxyOutbound(const nlohmann::ordered_json &config);

    // Throws FormatError naming what a proxy outbound lacks.
    static void _validateProxyOutbound(const nlohmann::ordered_json &outbound);

    // The server hosts of an outbound: vnext and servers addresses, the settings'
    // own address, then the hosts of the peers' endpoints; trimmed, blanks left out.
    static std::vector<std::string> _extractAddresses(const nlohmann::ordered_json &outbound);

    // The short reason shown for a server that cannot be used.
    static std::string _friendlyError(std::exception_ptr error);

    // The server's trimmed display name (cut at 60 characters), or "Máy chủ " and its position.
    static std::string _sourceName(const std::vector<std::string> &names, std::size_t i);

    // The first two warnings and how many more there are.
    static std::string _warningSummary(const std::vector<std::string> &warnings);
};

}
