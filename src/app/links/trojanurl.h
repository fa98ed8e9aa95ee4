#pragma once

#include "links/urilinkurl.h"

namespace tovana {

// "trojan://PASSWORD@host:port?security=...&sni=...#remark"
class TrojanURL : public UriLinkURL {
public:
    explicit TrojanURL(const std::string &url);

    nlohmann::ordered_json outbound1() const override;

    const std::string &flow() const { return _flow; }

private:
    std::map<std::string, std::string> _query;
    std::string _flow;
};

}
