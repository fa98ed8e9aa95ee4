/*
 * Declares the wireguard link type, a URI link whose constructor fills the fields below and whose
 * outbound1() reads them back into an outbound. The getters expose those parsed fields read-only,
 * with the defaults shown standing in for any parameter the link omits.
 */
#pragma once

#include "links/urilinkurl.h"

#include <cstdint>
#include <vector>

namespace tovana {

// "wireguard://PRIVATEKEY@host:port?publickey=...&address=...&reserved=...#remark"
class WireGuardURL : public UriLinkURL {
public:
    explicit WireGuardURL(const std::string &url);

    nlohmann::ordered_json outbound1() const override;

    const std::optional<std::string> &privateKey() const { return _privateKey; }
    const std::optional<std::string> &publicKey() const { return _publicKey; }
    const std::optional<std::string> &presharedKey() const { return _presharedKey; }
    const std::string &mtu() const { return _mtu; }
    const std::string &addressWg() const { return _addressWg; }
    const std::vector<std::int64_t> &reserved() const { return _reserved; }
    const std::vector<std::string> &allowedIPs() const { return _allowedIPs; }
    std::int64_t keepAlive() const { return _keepAlive; }

private:
    std::optional<std::string> _privateKey;
    std::optional<std::string> _publicKey;
    // Kept as text; outbound1() leaves the MTU out when this does not parse as an integer.
    std::string _mtu = "1420";
    std::string _addressWg = "172.16.0.2/32";
    std::optional<std::string> _presharedKey;
    // Replaced only by a comma-separated reserved parameter; otherwise three zeros are written.
    std::vector<std::int64_t> _reserved{0, 0, 0};
    std::vector<std::string> _allowedIPs{"0.0.0.0/0", "::/0"};
    // A value of 0 or less leaves keepAlive out of the peer.
    std::int64_t _keepAlive = 0;
};

}
