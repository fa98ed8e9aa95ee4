#pragma once

#include "links/urilinkurl.h"

namespace tovana {

// "trojan://PASSWORD@host:port?security=...&sni=...#remark"
class TrojanURL : public UriLinkURL {
public:
    explicit TrojanURL(const std::string &url);

    nlohmann::ordered_json outbound1() const override;
    nlohmann::ordered_json takeOutbound1() override;

    const std::string &flow() const { return _flow; }

private:
    // The outbound around the given stream settings.
    nlohmann::ordered_json proxyOutbound(nlohmann::ordered_json streamSettings) const;

    std::map<std::string, std::string> _query;
    std::string _flow;
};

}
