#pragma once

#include "links/urilinkurl.h"

namespace tovana {

// Shared body of the SOCKS and HTTP proxy links: "scheme://[USER:PASS@]host:port",
// the credentials percent-encoded or in Base64.
class PlainProxyURL : public UriLinkURL {
public:
    nlohmann::ordered_json outbound1() const override;
    nlohmann::ordered_json takeOutbound1() override;

    const std::string &username() const { return _username; }
    const std::string &password() const { return _password; }

protected:
    PlainProxyURL(const std::string &url, std::string_view prefix, const char *credentialsError,
                  std::string protocol);

private:
    // The outbound around the given stream settings.
    nlohmann::ordered_json proxyOutbound(nlohmann::ordered_json streamSettings) const;

    std::string _protocol;
    std::string _username;
    std::string _password;
};

}
