#pragma once

#include "links/urilinkurl.h"

namespace tovana {

// "vless://ID@host:port?type=...&security=...#remark"
class VlessURL : public UriLinkURL {
public:
    explicit VlessURL(const std::string &url);

    nlohmann::ordered_json outbound1() const override;

private:
    std::map<std::string, std::string> _query;
};

}
