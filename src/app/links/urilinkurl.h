#pragma once

#include "links/shareuri.h"
#include "links/v2rayurl.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tovana {

// Base of the kinds that read their link as a URI (all but VMess): host,
// port (443 when none) and remark come from the URI.
class UriLinkURL : public V2RayURL {
public:
    std::string remark() const override;
    std::string address() const override;
    int port() const override;

    const ShareUri &uri() const { return _uri; }

protected:
    // Checks the prefix (e.g. "vless://") and parses the link; InvalidArgument
    // "url is invalid" otherwise.
    UriLinkURL(const std::string &url, std::string_view prefix);

    // Transport and security from the query parameters shared by VLESS, Trojan
    // and Shadowsocks; securityDefault is used when "security" is missing.
    void populateFromQuery(const std::map<std::string, std::string> &query, const std::string &securityDefault);

    static std::optional<std::string> param(const std::map<std::string, std::string> &query, const char *key);
    static std::string param(const std::map<std::string, std::string> &query, const char *key,
                             const std::string &defaultValue);

private:
    ShareUri _uri;
};

}
