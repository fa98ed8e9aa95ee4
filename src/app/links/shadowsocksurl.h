#pragma once

#include "links/urilinkurl.h"

namespace tovana {

// "ss://METHOD:PASSWORD@host:port" with the credentials percent-encoded or in
// Base64 (SIP002), optionally with transport parameters in the query.
class ShadowSocksURL : public UriLinkURL {
public:
    explicit ShadowSocksURL(const std::string &url);

    nlohmann::ordered_json outbound1() const override;
    nlohmann::ordered_json takeOutbound1() override;

    const std::string &method() const { return _method; }
    const std::string &password() const { return _password; }

    // One of the cipher names the core accepts (exact, case-sensitive).
    static bool _isValidMethod(const std::string &method);

private:
    // The outbound around the given stream settings.
    nlohmann::ordered_json proxyOutbound(nlohmann::ordered_json streamSettings) const;

    std::string _method = "none";
    std::string _password;
};

}
