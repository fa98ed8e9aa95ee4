#include "links/wireguardurl.h"

#include "links/errors.h"
#include "links/textcodec.h"

namespace tovana {

using nlohmann::ordered_json;

WireGuardURL::WireGuardURL(const std::string &url)
    : UriLinkURL(url, "wireguard://")
{
    // The private key is the percent-decoded user-info part; an empty user-info leaves it unset,
    // so the check at the end rejects the link.
    if (!uri().userInfo().empty())
        _privateKey = textcodec::percentDecode(uri().userInfo());

    const auto query = uri().queryParameters();
    if (const auto v = param(query, "address"))
        _addressWg = textcodec::percentDecode(*v);
    if (const auto v = param(query, "publickey"))
        _publicKey = textcodec::percentDecode(*v);
    // An empty presharedkey leaves the field unset, so outbound1() writes no preSharedKey.
    if (const auto v = param(query, "presharedkey"); v && !v->empty())
        _presharedKey = textcodec::percentDecode(*v);
    // Reserved is replaced only when the value holds a comma: "1,2,3" gives [1,2,3], while a bare
    // "5" keeps the default [0,0,0]. A piece that is not a number becomes 0.
    if (const auto v = param(query, "reserved"); v && v->find(',') != std::string::npos) {
        _reserved.clear();
        for (const auto &piece : textcodec::split(*v, ','))
            _reserved.push_back(textcodec::parseInt(piece).value_or(0));
    }
    // The MTU stays text here; outbound1() writes it only if it parses as an integer.
    if (const auto v = param(query, "mtu"))
        _mtu = *v;
    if (const auto v = param(query, "allowedips"))
        _allowedIPs = textcodec::split(textcodec::percentDecode(*v), ',');
    if (const auto v = param(query, "keepalive"))
        _keepAlive = textcodec::parseInt(*v).value_or(0);

    // Keys made only of whitespace count as missing.
    const bool hasPrivate = _privateKey && !textcodec::trim(*_privateKey).empty();
    const bool hasPublic = _publicKey && !textcodec::trim(*_publicKey).empty();
    if (uri().host().empty() || !hasPrivate || !hasPublic)
        throw InvalidArgument("url is invalid: wireguard missing host/private/public key");
}

ordered_json WireGuardURL::outbound1() const
{
    const std::string host = address();
    // An IPv6 host keeps its brackets in the endpoint so that the port stays separate.
    const std::string endpointHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;

    ordered_json peer = jsonObject(5);
    peer["endpoint"] = endpointHost + ":" + std::to_string(port());
    peer["publicKey"] = _publicKey.value_or("");
    if (_presharedKey && !_presharedKey->empty())
        peer["preSharedKey"] = *_presharedKey;
    peer["allowedIPs"] = _allowedIPs;
    if (_keepAlive > 0)
        peer["keepAlive"] = _keepAlive;

    ordered_json settings = jsonObject(5);
    // Dual-stack peers list both interface addresses separated by ","; the core
    // wants one array item per address.
    ordered_json interfaceAddresses = ordered_json::array();
    for (const auto &piece : textcodec::split(_addressWg, ',')) {
        std::string trimmed = textcodec::trim(piece);
        if (!trimmed.empty())
            interfaceAddresses.push_back(std::move(trimmed));
    }
    // When every piece is empty, the raw value is kept as the single item.
    if (interfaceAddresses.empty())
        interfaceAddresses.push_back(_addressWg);
    settings["address"] = std::move(interfaceAddresses);
    if (const auto mtu = textcodec::parseInt(_mtu))
        settings["mtu"] = *mtu;
    settings["peers"] = ordered_json::array({std::move(peer)});
    settings["reserved"] = _reserved;
    settings["secretKey"] = _privateKey.value_or("");

    ordered_json outbound = jsonObject(3);
    outbound["protocol"] = "wireguard";
    outbound["settings"] = std::move(settings);
    outbound["tag"] = "proxy";
    return outbound;
}

}
