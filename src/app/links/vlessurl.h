/*
 * Declares the VLESS link kind: parsing happens in the constructor, and _query holds the query
 * parameters read there for building the outbound later.
 */
#pragma once

#include "links/urilinkurl.h"

namespace tovana {

// "vless://ID@host:port?type=...&security=...#remark"
class VlessURL : public UriLinkURL {
public:
    explicit VlessURL(const std::string &url);

    nlohmann::ordered_json outbound1() const override;
    nlohmann::ordered_json takeOutbound1() override;

private:
    // The outbound around the given stream settings.
    nlohmann::ordered_json proxyOutbound(nlohmann::ordered_json streamSettings) const;

    std::map<std::string, std::string> _query;
};

}
