#include "links/hysteriaurl.h"

#include "links/errors.h"
#include "links/textcodec.h"

namespace tovana {

using nlohmann::ordered_json;

HysteriaURL::HysteriaURL(const std::string &url, std::string_view prefix, const char *missingHostError,
                         int version)
    : UriLinkURL(url, prefix)
    , _version(version)
{
    // Throws the subclass's message, so each scheme reports its own missing host.
    if (uri().host().empty())
        throw InvalidArgument(missingHostError);
    const std::string &userInfo = uri().userInfo();
    // With no ':', find returns npos and substr keeps the whole user info; for example, "pw:x"
    // gives "pw", and so does "pw".
    _username = userInfo.substr(0, userInfo.find(':'));
    _query = uri().queryParameters();
}

std::map<std::string, std::string> HysteriaURL::qMap() const
{
    return _query;
}

ordered_json HysteriaURL::hysteriaSettings() const
{
    ordered_json s = jsonObject(6);
    s["auth"] = _username;
    s["down"] = param(_query, "down", "");
    s["up"] = param(_query, "up", "");
    const std::string obfs = param(_query, "obfs", "");
    // Version 1 writes obfs as a plain string with its password beside it. Version 2 nests type
    // and password under obfs and is written only when obfs is set.
    if (_version == 1) {
        if (!obfs.empty())
            s["obfs"] = obfs;
        // obfsParam is read only when obfs-password is absent from the query.
        const std::string obfsParam = param(_query, "obfs-password").value_or(param(_query, "obfsParam", ""));
        if (!obfsParam.empty())
            s["obfsParam"] = obfsParam;
    } else if (!obfs.empty()) {
        ordered_json o = jsonObject(2);
        o["type"] = obfs;
        const std::string password = param(_query, "obfs-password", "");
        if (!password.empty())
            o["password"] = password;
        s["obfs"] = std::move(o);
    }
    s["version"] = _version;
    return s;
}

ordered_json HysteriaURL::tlsSettings() const
{
    ordered_json tls = jsonObject(6);
    const std::string pcs = param(_query, "pcs", "");
    // A pinned certificate hash replaces allowInsecure, so the two are never written together.
    if (!pcs.empty())
        tls["pinnedPeerCertSha256"] = pcs;
    else
        tls["allowInsecure"] = allowInsecure();
    tls["fingerprint"] = param(_query, "fp", "chrome");
    ordered_json alpn = ordered_json::array();
    // Example: "h3, ,h2" gives ["h3","h2"], since blank pieces are dropped after trimming; ""
    // gives ["h3"].
    for (const auto &piece : textcodec::split(param(_query, "alpn", ""), ',')) {
        std::string trimmed = textcodec::trim(piece);
        if (!trimmed.empty())
            alpn.push_back(std::move(trimmed));
    }
    // Nothing usable offered: QUIC's own protocol.
    if (alpn.empty())
        alpn.push_back("h3");
    tls["alpn"] = std::move(alpn);
    const std::string sni = param(_query, "sni", "");
    // Without sni, the server name falls back to the link's address.
    tls["serverName"] = sni.empty() ? address() : sni;
    tls["show"] = false;
    return tls;
}

ordered_json HysteriaURL::outbound1() const
{
    ordered_json settings = jsonObject(3);
    settings["address"] = address();
    settings["port"] = port();
    settings["version"] = _version;

    // Fixed connection-racing values, the same for every link.
    ordered_json happyEyeballs = jsonObject(4);
    happyEyeballs["interleave"] = 2;
    happyEyeballs["maxConcurrentTry"] = 4;
    happyEyeballs["prioritizeIPv6"] = false;
    happyEyeballs["tryDelayMs"] = 250;
    ordered_json sockopt = jsonObject(2);
    sockopt["domainStrategy"] = "UseIP";
    sockopt["happyEyeballs"] = std::move(happyEyeballs);

    ordered_json stream = jsonObject(5);
    stream["hysteriaSettings"] = hysteriaSettings();
    stream["network"] = "hysteria";
    stream["security"] = "tls";
    stream["sockopt"] = std::move(sockopt);
    stream["tlsSettings"] = tlsSettings();

    ordered_json outbound = jsonObject(4);
    outbound["protocol"] = "hysteria";
    outbound["settings"] = std::move(settings);
    outbound["streamSettings"] = std::move(stream);
    // The outbound is always tagged "proxy".
    outbound["tag"] = "proxy";
    return outbound;
}

}
