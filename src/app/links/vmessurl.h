#pragma once

#include "links/v2rayurl.h"

namespace tovana {

// "vmess://" + Base64 of a JSON object describing the node.
class VmessURL : public V2RayURL {
public:
    explicit VmessURL(const std::string &url);

    std::string remark() const override;
    std::string address() const override;
    int port() const override;
    nlohmann::ordered_json outbound1() const override;
    nlohmann::ordered_json takeOutbound1() override;

    // The decoded JSON object of the link.
    const nlohmann::json &rawConfig() const { return _rawConfig; }

    // Text form of a JSON value: null gives the default, an array its items
    // joined with ",", a number its decimal form; an empty result the default.
    static std::string _stringValue(const nlohmann::json &value, const std::string &defaultValue = std::string());

private:
    // The outbound around the given stream settings.
    nlohmann::ordered_json proxyOutbound(nlohmann::ordered_json streamSettings) const;

    std::string field(const char *key, const std::string &defaultValue = std::string()) const;

    nlohmann::json _rawConfig;
};

}
