#include "links/v2rayurl.h"

#include "links/textcodec.h"

#include <utility>

namespace tovana {

using nlohmann::ordered_json;

namespace {

ordered_json fixedOutbound(const char *tag, const char *protocol, bool direct)
{
    ordered_json settings = ordered_json::object();
    for (const char *key : {"vnext", "servers", "response", "network", "address", "port", "domainStrategy",
                            "redirect", "userLevel", "inboundTag", "secretKey", "peers"})
        settings[key] = nullptr;
    if (direct)
        settings["domainStrategy"] = "UseIp";
    ordered_json outbound = ordered_json::object();
    outbound["tag"] = tag;
    outbound["protocol"] = protocol;
    outbound["settings"] = std::move(settings);
    outbound["streamSettings"] = nullptr;
    outbound["proxySettings"] = nullptr;
    outbound["sendThrough"] = nullptr;
    outbound["mux"] = nullptr;
    return outbound;
}

ordered_json streamTemplate()
{
    ordered_json s = ordered_json::object();
    s["network"] = "tcp";
    for (const char *key : {"security", "tcpSettings", "kcpSettings", "wsSettings", "httpSettings", "tlsSettings",
                            "quicSettings", "realitySettings", "grpcSettings", "httpupgradeSettings",
                            "splithttpSettings", "xhttpSettings", "dsSettings", "sockopt"})
        s[key] = nullptr;
    return s;
}

ordered_json splitToArray(const std::string &text)
{
    ordered_json array = ordered_json::array();
    for (auto &piece : textcodec::split(text, ','))
        array.push_back(std::move(piece));
    return array;
}

ordered_json hostHeaders(const std::string &host)
{
    ordered_json headers = ordered_json::object();
    if (!host.empty())
        headers["Host"] = host;
    return headers;
}

std::string firstPiece(const std::string &hosts)
{
    return hosts.substr(0, hosts.find(','));
}

// The sections every link starts from; built once, copied per link.
struct Sections {
    ordered_json httpInbound, socksInbound, log, directOutbound, blackholeOutbound, dns, routing, streamSetting;
};

Sections makeSections()
{
    Sections t;
    ordered_json &httpInbound = t.httpInbound;
    ordered_json &socksInbound = t.socksInbound;
    ordered_json &log = t.log;
    ordered_json &directOutbound = t.directOutbound;
    ordered_json &blackholeOutbound = t.blackholeOutbound;
    ordered_json &dns = t.dns;
    ordered_json &routing = t.routing;
    ordered_json &streamSetting = t.streamSetting;
    httpInbound = {{"tag", "in_http"},
                   {"port", 10808},
                   {"protocol", "http"},
                   {"listen", "127.0.0.1"},
                   {"settings", {{"timeout", 360}}}};

    ordered_json socksSettings = ordered_json::object();
    socksSettings["auth"] = "noauth";
    socksSettings["udp"] = true;
    socksSettings["userLevel"] = 8;
    socksSettings["address"] = nullptr;
    socksSettings["port"] = nullptr;
    socksSettings["network"] = nullptr;
    ordered_json sniffing = ordered_json::object();
    sniffing["destOverride"] = ordered_json::array();
    sniffing["enabled"] = false;
    sniffing["routeOnly"] = false;
    socksInbound = ordered_json::object();
    socksInbound["tag"] = "in_proxy";
    socksInbound["port"] = 10809;
    socksInbound["protocol"] = "socks";
    socksInbound["listen"] = "127.0.0.1";
    socksInbound["settings"] = std::move(socksSettings);
    socksInbound["sniffing"] = std::move(sniffing);
    socksInbound["streamSettings"] = nullptr;
    socksInbound["allocate"] = nullptr;

    log = ordered_json::object();
    log["access"] = "";
    log["error"] = "";
    log["loglevel"] = "error";
    log["dnsLog"] = false;

    directOutbound = fixedOutbound("direct", "freedom", true);
    blackholeOutbound = fixedOutbound("blackhole", "blackhole", false);

    dns = ordered_json::object();
    dns["servers"] = ordered_json::array({"8.8.8.8", "8.8.4.4"});

    routing = ordered_json::object();
    routing["domainStrategy"] = "UseIp";
    routing["domainMatcher"] = nullptr;
    routing["rules"] = ordered_json::array();
    routing["balancers"] = ordered_json::array();

    streamSetting = streamTemplate();
    return t;
}

const Sections &sections()
{
    static const Sections s = makeSections();
    return s;
}

}

V2RayURL::V2RayURL(std::string url)
    : httpInbound(sections().httpInbound)
    , socksInbound(sections().socksInbound)
    , log(sections().log)
    , directOutbound(sections().directOutbound)
    , blackholeOutbound(sections().blackholeOutbound)
    , dns(sections().dns)
    , routing(sections().routing)
    , streamSetting(sections().streamSetting)
    , _url(std::move(url))
{
}

V2RayURL::~V2RayURL() = default;

const std::string &V2RayURL::url() const
{
    return _url;
}

std::map<std::string, std::string> V2RayURL::qMap() const
{
    return {};
}

bool V2RayURL::allowInsecure() const
{
    const auto map = qMap();
    const auto it = map.find("insecure");
    if (it == map.end())
        return false;
    return it->second == "1" || textcodec::toLower(it->second) == "true";
}

ordered_json V2RayURL::fullConfiguration() const
{
    ordered_json config = ordered_json::object();
    config["stats"] = ordered_json::object();

    static const ordered_json policy = [] {
        ordered_json level8 = ordered_json::object();
        level8["connIdle"] = 300;
        level8["downlinkOnly"] = 1;
        level8["handshake"] = 4;
        level8["uplinkOnly"] = 1;
        ordered_json system = ordered_json::object();
        system["statsInboundUplink"] = true;
        system["statsInboundDownlink"] = true;
        system["statsOutboundUplink"] = true;
        system["statsOutboundDownlink"] = true;
        ordered_json policy = ordered_json::object();
        policy["levels"] = ordered_json::object();
        policy["levels"]["8"] = std::move(level8);
        policy["system"] = std::move(system);
        return policy;
    }();
    config["policy"] = policy;

    config["log"] = log;
    config["inbounds"] = ordered_json::array({socksInbound, httpInbound});
    config["outbounds"] = ordered_json::array({outbound1(), directOutbound, blackholeOutbound});
    config["dns"] = dns;
    config["routing"] = routing;
    return config;
}

std::string V2RayURL::getFullConfiguration() const
{
    // Every text in the configuration was checked as UTF-8 on the way in;
    // "replace" only guards a caller who put raw bytes into a section.
    return removeNulls(fullConfiguration()).dump(2, ' ', false, ordered_json::error_handler_t::replace);
}

ordered_json V2RayURL::removeNulls(const ordered_json &value)
{
    if (value.is_object()) {
        ordered_json result = ordered_json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it->is_null())
                continue;
            ordered_json cleaned = removeNulls(*it);
            if (!cleaned.is_null())
                result[it.key()] = std::move(cleaned);
        }
        return result;
    }
    if (value.is_array()) {
        ordered_json result = ordered_json::array();
        for (const auto &item : value) {
            if (item.is_null())
                continue;
            ordered_json cleaned = removeNulls(item);
            if (!cleaned.is_null())
                result.push_back(std::move(cleaned));
        }
        return result;
    }
    return value;
}

std::string V2RayURL::populateTransportSettings(const std::string &type,
                                                const std::optional<std::string> &headerType,
                                                const std::optional<std::string> &host,
                                                const std::optional<std::string> &path,
                                                const std::optional<std::string> &seed,
                                                const std::optional<std::string> &quicSecurity,
                                                const std::optional<std::string> &key,
                                                const std::optional<std::string> &mode,
                                                const std::optional<std::string> &serviceName)
{
    try {
        for (const char *k : {"tcpSettings", "wsSettings", "httpSettings", "grpcSettings", "kcpSettings",
                              "quicSettings", "httpupgradeSettings", "splithttpSettings", "xhttpSettings"})
            streamSetting.erase(k);
        streamSetting["network"] = type;

        const std::string h = textcodec::trim(host.value_or(std::string()));
        const std::string p = textcodec::trim(path.value_or(std::string()));
        const std::string pathOrRoot = p.empty() ? std::string("/") : p;

        if (type == "tcp") {
            ordered_json header = ordered_json::object();
            if (headerType && *headerType == "http") {
                ordered_json request = ordered_json::object();
                request["path"] = p.empty() ? ordered_json::array({"/"}) : splitToArray(p);
                ordered_json headers = ordered_json::object();
                headers["Host"] = h.empty() ? ordered_json::array() : splitToArray(h);
                headers["User-Agent"] = ordered_json::array({"Mozilla/5.0"});
                request["headers"] = std::move(headers);
                request["version"] = "1.1";
                request["method"] = "GET";
                header["type"] = "http";
                header["request"] = std::move(request);
                streamSetting["tcpSettings"] = {{"header", std::move(header)}};
                return h.empty() ? std::string() : firstPiece(h);
            }
            header["type"] = "none";
            streamSetting["tcpSettings"] = {{"header", std::move(header)}};
            return h;
        }
        if (type == "kcp") {
            ordered_json kcp = ordered_json::object();
            kcp["mtu"] = 1350;
            kcp["tti"] = 50;
            kcp["uplinkCapacity"] = 12;
            kcp["downlinkCapacity"] = 100;
            kcp["congestion"] = false;
            kcp["header"] = {{"type", headerType.value_or("none")}};
            if (seed && !seed->empty())
                kcp["seed"] = *seed;
            else
                kcp["seed"] = nullptr;
            streamSetting["kcpSettings"] = std::move(kcp);
            return std::string();
        }
        if (type == "ws") {
            ordered_json ws = ordered_json::object();
            ws["path"] = pathOrRoot;
            ws["headers"] = hostHeaders(h);
            streamSetting["wsSettings"] = std::move(ws);
            return h;
        }
        if (type == "http" || type == "h2") {
            streamSetting["network"] = "http";
            ordered_json http = ordered_json::object();
            http["host"] = h.empty() ? ordered_json::array() : splitToArray(h);
            http["path"] = pathOrRoot;
            streamSetting["httpSettings"] = std::move(http);
            return h.empty() ? std::string() : firstPiece(h);
        }
        if (type == "quic") {
            ordered_json quic = ordered_json::object();
            quic["security"] = quicSecurity.value_or("none");
            quic["key"] = key.value_or("");
            quic["header"] = {{"type", headerType.value_or("none")}};
            streamSetting["quicSettings"] = std::move(quic);
            return std::string();
        }
        if (type == "grpc") {
            ordered_json grpc = ordered_json::object();
            grpc["serviceName"] = serviceName.value_or("");
            grpc["multiMode"] = mode && *mode == "multi";
            streamSetting["grpcSettings"] = std::move(grpc);
            return h;
        }
        if (type == "httpupgrade" || type == "splithttp") {
            ordered_json upgrade = ordered_json::object();
            upgrade["path"] = pathOrRoot;
            upgrade["host"] = h;
            upgrade["headers"] = hostHeaders(h);
            streamSetting[type == "httpupgrade" ? "httpupgradeSettings" : "splithttpSettings"] = std::move(upgrade);
            return h;
        }
        if (type == "xhttp") {
            ordered_json xhttp = ordered_json::object();
            xhttp["path"] = pathOrRoot;
            xhttp["host"] = h;
            xhttp["mode"] = mode.value_or("auto");
            streamSetting["xhttpSettings"] = std::move(xhttp);
            return h;
        }
        return std::string();
    } catch (const std::exception &) {
        return std::string();
    }
}

void V2RayURL::populateTlsSettings(const std::optional<std::string> &security,
                                   const std::optional<std::string> &sni,
                                   const std::optional<std::string> &fingerprint,
                                   const std::optional<std::string> &alpn,
                                   bool allowInsecure,
                                   const std::optional<std::string> &pinnedPeerCertSha256,
                                   const std::optional<std::string> &publicKey,
                                   const std::optional<std::string> &shortId,
                                   const std::optional<std::string> &spiderX)
{
    streamSetting.erase("tlsSettings");
    streamSetting.erase("realitySettings");
    if (!security || security->empty()) {
        streamSetting["security"] = "none";
        return;
    }
    streamSetting["security"] = *security;
    auto optionalText = [](const std::optional<std::string> &v) -> ordered_json {
        return v ? ordered_json(*v) : ordered_json(nullptr);
    };
    if (*security == "tls") {
        ordered_json tls = ordered_json::object();
        tls["serverName"] = (sni && !sni->empty()) ? ordered_json(*sni) : ordered_json(nullptr);
        if (pinnedPeerCertSha256 && !pinnedPeerCertSha256->empty())
            tls["pinnedPeerCertSha256"] = *pinnedPeerCertSha256;
        else
            tls["allowInsecure"] = allowInsecure;
        tls["fingerprint"] = fingerprint.value_or("chrome");
        tls["alpn"] = (alpn && !alpn->empty()) ? splitToArray(*alpn) : ordered_json(nullptr);
        tls["show"] = false;
        streamSetting["tlsSettings"] = std::move(tls);
    } else if (*security == "reality") {
        ordered_json reality = ordered_json::object();
        reality["serverName"] = optionalText(sni);
        reality["fingerprint"] = fingerprint.value_or("chrome");
        reality["publicKey"] = optionalText(publicKey);
        reality["shortId"] = optionalText(shortId);
        reality["spiderX"] = optionalText(spiderX);
        reality["show"] = false;
        streamSetting["realitySettings"] = std::move(reality);
    }
}

ordered_json V2RayURL::streamOutbound(const char *protocol, const char *listKey, ordered_json server) const
{
    ordered_json outbound = ordered_json::object();
    outbound["tag"] = "proxy";
    outbound["protocol"] = protocol;
    outbound["settings"] = {{listKey, ordered_json::array({std::move(server)})}};
    outbound["streamSettings"] = commonStreamSettings();
    outbound["proxySettings"] = nullptr;
    outbound["sendThrough"] = nullptr;
    return outbound;
}

ordered_json V2RayURL::commonStreamSettings() const
{
    ordered_json s = ordered_json::object();
    s["network"] = streamSetting.contains("network") ? streamSetting["network"] : ordered_json(nullptr);
    const auto security = streamSetting.find("security");
    s["security"] = (security != streamSetting.end() && !security->is_null()) ? *security : ordered_json("");
    s["sockopt"] = nullptr;
    for (const char *k : {"tlsSettings", "realitySettings", "tcpSettings", "wsSettings", "httpSettings",
                          "grpcSettings", "kcpSettings", "quicSettings", "httpupgradeSettings", "splithttpSettings",
                          "xhttpSettings"}) {
        const auto it = streamSetting.find(k);
        if (it != streamSetting.end() && !it->is_null())
            s[k] = *it;
    }
    return s;
}

}
