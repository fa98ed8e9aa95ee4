#pragma once

#include "links/urilinkurl.h"

namespace tovana {

// Shared body of "hysteria://" (version 1) and "hysteria2://" (version 2) links:
// "scheme://AUTH[:...]@host:port?sni=...&obfs=...#remark".
class HysteriaURL : public UriLinkURL {
public:
    nlohmann::ordered_json outbound1() const override;
    // The link's query parameters (read by allowInsecure()).
    std::map<std::string, std::string> qMap() const override;

    const std::string &username() const { return _username; }
    int version() const { return _version; }

protected:
    HysteriaURL(const std::string &url, std::string_view prefix, const char *missingHostError, int version);

private:
    nlohmann::ordered_json hysteriaSettings() const;
    nlohmann::ordered_json tlsSettings() const;

    int _version;
    std::string _username;
    std::map<std::string, std::string> _query;
};

}
