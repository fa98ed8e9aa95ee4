/*
 * Builds the Xray configuration around a link's proxy outbound. A function-local static builds the
 * default sections once: inbounds, log, fixed outbounds, dns, routing, stream template and policy,
 * plus null-free copies. Every link's JsonSection fields start from those defaults. A kind fills
 * streamSetting through populateTransportSettings and populateTlsSettings during construction,
 * then reads it back through commonStreamSettings or takeCommonStreamSettings inside outbound1 or
 * takeOutbound1. fullConfiguration assembles every section with its nulls.
 * fullConfigurationWithoutNulls gives the same shape without them, reusing the prepared clean
 * copies for untouched sections, and getFullConfiguration dumps that as text.
 */
#include "links/v2rayurl.h"

#include "links/textcodec.h"

#include <type_traits>
#include <utility>
#include <vector>

namespace tovana {

using nlohmann::ordered_json;

namespace {

// Builds the direct and blackhole outbounds with every settings key present as null; only the
// direct one gets domainStrategy "UseIp". After removeNulls, direct keeps settings
// {"domainStrategy": "UseIp"} and blackhole keeps an empty settings object.
ordered_json fixedOutbound(const char *tag, const char *protocol, bool direct)
{
    ordered_json settings = ordered_json::object();
    for (const char *key : {"vnext", "servers", "response", "network", "address", "port", "domainStrategy",
                            "redirect", "userLevel", "inboundTag", "secretKey", "peers"})
        settings[key] = nullptr;
    // Assigning an existing key keeps its place in ordered_json, so domainStrategy stays seventh
    // among the settings keys.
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

// Default stream settings: TCP, with every security and transport key present as null.
// populateTransportSettings and populateTlsSettings erase and rewrite the keys they own.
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

// Turns a comma-separated list into a JSON array of the pieces textcodec::split yields;
// "a.com,b.com" gives ["a.com","b.com"].
ordered_json splitToArray(const std::string &text)
{
    ordered_json array = ordered_json::array();
    for (auto &piece : textcodec::split(text, ','))
        array.push_back(std::move(piece));
    return array;
}

// Adds a Host entry only for a non-empty host; an empty host adds nothing.
ordered_json hostHeaders(const std::string &host)
{
    ordered_json headers = jsonObject(1);
    if (!host.empty())
        headers["Host"] = host;
    return headers;
}

// Text before the first comma, or the whole text when there is none, since find gives npos:
// "a.com,b.com" gives "a.com".
std::string firstPiece(const std::string &hosts)
{
    return hosts.substr(0, hosts.find(','));
}

// The sections every link starts from; built once and shared by every link
// until it changes one. The `clean` copies are the same without nulls.
struct Sections {
    ordered_json httpInbound, socksInbound, log, directOutbound, blackholeOutbound, dns, routing, streamSetting;
    // The policy holds no nulls, so both configuration builders use it as is and it needs no clean
    // copy.
    ordered_json policy;
    struct {
        // Prepared once so fullConfigurationWithoutNulls can skip the null-stripping walk for
        // sections a link never changed. streamSetting has none because it never enters the
        // configuration directly, only through the proxy outbound.
        ordered_json httpInbound, socksInbound, log, directOutbound, blackholeOutbound, dns, routing;
    } clean;
};

// Policy section: the settings for user level "8", which is the level the socks inbound and the
// VLESS and VMess users default to, plus stats switched on for inbound and outbound traffic in
// both directions.
ordered_json makePolicy()
{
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
}

// Fills each default section in place through references into the result, then derives the clean
// copies from the finished sections.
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

    // address, port and network are kept as nulls, so only the output with nulls shows them.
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
    // Empty access and error paths are strings, not nulls, so removeNulls keeps them in the
    // output.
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
    // Empty rules and balancers arrays survive removeNulls, which drops only null values.
    routing["rules"] = ordered_json::array();
    routing["balancers"] = ordered_json::array();

    streamSetting = streamTemplate();

    t.policy = makePolicy();
    // Clean copies are taken last; one taken before a section was complete would not match it.
    t.clean.httpInbound = V2RayURL::removeNulls(httpInbound);
    t.clean.socksInbound = V2RayURL::removeNulls(socksInbound);
    t.clean.log = V2RayURL::removeNulls(log);
    t.clean.directOutbound = V2RayURL::removeNulls(directOutbound);
    t.clean.blackholeOutbound = V2RayURL::removeNulls(blackholeOutbound);
    t.clean.dns = V2RayURL::removeNulls(dns);
    t.clean.routing = V2RayURL::removeNulls(routing);
    return t;
}

// Function-local static: built on the first call, initialised once even when several threads make
// that first call, and only read afterwards. Every link and both configuration builders reach the
// defaults through here.
const Sections &sections()
{
    static const Sections s = makeSections();
    return s;
}

}

// Each section is given the address of its shared default from sections(), so the first link
// constructed is the one that builds those defaults.
V2RayURL::V2RayURL(std::string url)
    : httpInbound(&sections().httpInbound)
    , socksInbound(&sections().socksInbound)
    , log(&sections().log)
    , directOutbound(&sections().directOutbound)
    , blackholeOutbound(&sections().blackholeOutbound)
    , dns(&sections().dns)
    , routing(&sections().routing)
    , streamSetting(&sections().streamSetting)
    , _url(std::move(url))
{
}

V2RayURL::~V2RayURL() = default;

const std::string &V2RayURL::url() const
{
    return _url;
}

// Base answer with no parameters, which makes allowInsecure() false unless a kind overrides
// qMap().
std::map<std::string, std::string> V2RayURL::qMap() const
{
    return {};
}

// qMap() may build a fresh map on each call, so it is read once into a local. "1", "true" and
// "TRUE" give true; "yes", "0" or an empty value give false.
bool V2RayURL::allowInsecure() const
{
    const auto map = qMap();
    const auto it = map.find("insecure");
    if (it == map.end())
        return false;
    return it->second == "1" || textcodec::toLower(it->second) == "true";
}

// Base version builds a copy through outbound1(); kinds that can move their state out, such as
// VLESS and VMess, override it.
ordered_json V2RayURL::takeOutbound1()
{
    return outbound1();
}

// Key order follows insertion into ordered_json: stats, policy, log, inbounds, outbounds, dns,
// routing. Inbounds list socks before http, and outbounds put the proxy first, then direct, then
// blackhole. Nulls are kept.
ordered_json V2RayURL::fullConfiguration() const
{
    ordered_json config = jsonObject(7);
    config["stats"] = ordered_json::object();
    config["policy"] = sections().policy;
    config["log"] = log.value();
    config["inbounds"] = ordered_json::array({socksInbound.value(), httpInbound.value()});
    config["outbounds"] = ordered_json::array({outbound1(), directOutbound.value(), blackholeOutbound.value()});
    config["dns"] = dns.value();
    config["routing"] = routing.value();
    return config;
}

namespace {

// A section without nulls: the prepared copy while it is the default.
ordered_json cleanSection(const JsonSection &section, const ordered_json &cleanDefault)
{
    // Returned by value, so the shared clean copy is duplicated and never handed out for editing.
    return section.isDefault() ? cleanDefault : V2RayURL::removeNulls(section.value());
}

// A section whose whole value is null is left out, just as removeNulls drops a null member from
// its parent object; this keeps the two builders' outputs equal.
void putUnlessNull(ordered_json &object, const char *key, ordered_json value)
{
    if (!value.is_null())
        object[key] = std::move(value);
}

// Same rule for arrays: removeNulls drops null items, so a null section leaves no entry in
// inbounds or outbounds.
void pushUnlessNull(ordered_json &array, ordered_json value)
{
    if (!value.is_null())
        array.push_back(std::move(value));
}

}

// Keeps fullConfiguration's key and item order. An untouched section costs one copy of its
// prepared clean version instead of a copy plus a stripping walk. Only the proxy outbound, which
// is built fresh on each call, is stripped here.
ordered_json V2RayURL::fullConfigurationWithoutNulls() const
{
    // removeNulls(fullConfiguration()) without building the nulls first.
    const auto &clean = sections().clean;
    ordered_json config = jsonObject(7);
    config["stats"] = ordered_json::object();
    config["policy"] = sections().policy;
    putUnlessNull(config, "log", cleanSection(log, clean.log));
    ordered_json inbounds = ordered_json::array();
    pushUnlessNull(inbounds, cleanSection(socksInbound, clean.socksInbound));
    pushUnlessNull(inbounds, cleanSection(httpInbound, clean.httpInbound));
    config["inbounds"] = std::move(inbounds);
    ordered_json outbounds = ordered_json::array();
    ordered_json proxy = outbound1();
    // The outbound is a local owned here, so it is stripped in place instead of copied again by
    // removeNulls.
    removeNullsInPlace(proxy);
    pushUnlessNull(outbounds, std::move(proxy));
    pushUnlessNull(outbounds, cleanSection(directOutbound, clean.directOutbound));
    pushUnlessNull(outbounds, cleanSection(blackholeOutbound, clean.blackholeOutbound));
    config["outbounds"] = std::move(outbounds);
    putUnlessNull(config, "dns", cleanSection(dns, clean.dns));
    putUnlessNull(config, "routing", cleanSection(routing, clean.routing));
    return config;
}

// dump(2, ' ', false, …) indents by two spaces and leaves non-ASCII characters unescaped, because
// ensure_ascii is false.
std::string V2RayURL::getFullConfiguration() const
{
    // Every text in the configuration was checked as UTF-8 on the way in;
    // "replace" only guards a caller who put raw bytes into a section.
    return fullConfigurationWithoutNulls().dump(2, ' ', false, ordered_json::error_handler_t::replace);
}

// Recurses through objects and arrays and returns scalars as copies. Only children are tested for
// null, so an object whose members are all null comes back as {}, an array of nulls as [], and a
// top-level null as null.
ordered_json V2RayURL::removeNulls(const ordered_json &value)
{
    if (value.is_object()) {
        ordered_json result = ordered_json::object();
        // Writes into the underlying ordered map directly: reserve sizes it once, and emplace_back
        // keeps the source key order.
        auto &entries = result.get_ref<ordered_json::object_t &>();
        entries.reserve(value.size());
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it->is_null())
                continue;
            // Keys of an object are unique: appended without a lookup.
            entries.emplace_back(it.key(), removeNulls(*it));
        }
        return result;
    }
    if (value.is_array()) {
        ordered_json result = ordered_json::array();
        auto &items = result.get_ref<ordered_json::array_t &>();
        items.reserve(value.size());
        for (const auto &item : value) {
            if (!item.is_null())
                items.push_back(removeNulls(item));
        }
        return result;
    }
    return value;
}

// The first pass cleans every non-null member and notes whether any member is null. Only then is
// the object rebuilt, so an object without null members keeps its storage untouched.
void V2RayURL::removeNullsInPlace(ordered_json &value)
{
    if (value.is_object()) {
        auto &entries = value.get_ref<ordered_json::object_t &>();
        bool anyNull = false;
        for (auto &entry : entries) {
            if (entry.second.is_null())
                anyNull = true;
            else
                removeNullsInPlace(entry.second);
        }
        if (!anyNull)
            return;
        // Rebuilding into a fresh vector keeps the key order and moves the kept values rather than
        // copying them.
        ordered_json::object_t kept;
        kept.reserve(entries.size());
        for (auto &entry : entries) {
            if (!entry.second.is_null())
                kept.emplace_back(entry.first, std::move(entry.second));
        }
        entries.swap(kept);
        return;
    }
    if (value.is_array()) {
        auto &items = value.get_ref<ordered_json::array_t &>();
        // Nulls are erased before recursing, so the loop visits only kept items; erase_if keeps
        // the order of the rest.
        std::erase_if(items, [](const ordered_json &item) { return item.is_null(); });
        for (auto &item : items)
            removeNullsInPlace(item);
    }
}

// Erases every transport settings object, sets network to type, then writes the settings object
// for that type. Host and path are trimmed, and an absent one counts as empty. The returned host
// is what VmessURL falls back to for its sni. Any std::exception yields "" and leaves
// streamSetting as far as it got.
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
        ordered_json &stream = streamSetting.edit();
        // Clearing them all first means a second call with another type leaves no settings of the
        // first one behind.
        for (const char *k : {"tcpSettings", "wsSettings", "httpSettings", "grpcSettings", "kcpSettings",
                              "quicSettings", "httpupgradeSettings", "splithttpSettings", "xhttpSettings"})
            stream.erase(k);
        stream["network"] = type;

        const std::string h = textcodec::trim(host.value_or(std::string()));
        const std::string p = textcodec::trim(path.value_or(std::string()));
        // ws, http, httpupgrade, splithttp and xhttp use "/" for an empty path; tcp with an http
        // header uses ["/"] instead.
        const std::string pathOrRoot = p.empty() ? std::string("/") : p;

        if (type == "tcp") {
            ordered_json header = jsonObject(2);
            // HTTP header disguise: path and Host become arrays built from the comma lists. For
            // example, host "a.com,b.com" gives Host ["a.com","b.com"] and returns "a.com".
            if (headerType && *headerType == "http") {
                ordered_json request = jsonObject(4);
                request["path"] = p.empty() ? ordered_json::array({"/"}) : splitToArray(p);
                ordered_json headers = jsonObject(2);
                headers["Host"] = h.empty() ? ordered_json::array() : splitToArray(h);
                headers["User-Agent"] = ordered_json::array({"Mozilla/5.0"});
                request["headers"] = std::move(headers);
                request["version"] = "1.1";
                request["method"] = "GET";
                header["type"] = "http";
                header["request"] = std::move(request);
                stream["tcpSettings"] = {{"header", std::move(header)}};
                return h.empty() ? std::string() : firstPiece(h);
            }
            // Any other headerType, including an absent one, gives header type "none" and returns
            // the whole trimmed host, commas included.
            header["type"] = "none";
            stream["tcpSettings"] = {{"header", std::move(header)}};
            return h;
        }
        if (type == "kcp") {
            ordered_json kcp = jsonObject(7);
            kcp["mtu"] = 1350;
            kcp["tti"] = 50;
            kcp["uplinkCapacity"] = 12;
            kcp["downlinkCapacity"] = 100;
            kcp["congestion"] = false;
            // The core takes no "header" for a plain mKCP link (it refuses the
            // key, whatever its type); a disguise header or a seed is written
            // as the link gives it, and the core's reason then says why not.
            const std::string kcpHeader = headerType.value_or("none");
            // An empty header type given by the link also counts as none.
            if (!kcpHeader.empty() && kcpHeader != "none")
                kcp["header"] = {{"type", kcpHeader}};
            if (seed && !seed->empty())
                kcp["seed"] = *seed;
            else
                kcp["seed"] = nullptr;
            stream["kcpSettings"] = std::move(kcp);
            return std::string();
        }
        if (type == "ws") {
            ordered_json ws = jsonObject(2);
            ws["path"] = pathOrRoot;
            ws["headers"] = hostHeaders(h);
            stream["wsSettings"] = std::move(ws);
            return h;
        }
        // Both spellings are written as network "http"; the returned host is the first of the
        // comma list.
        if (type == "http" || type == "h2") {
            stream["network"] = "http";
            ordered_json http = jsonObject(2);
            http["host"] = h.empty() ? ordered_json::array() : splitToArray(h);
            http["path"] = pathOrRoot;
            stream["httpSettings"] = std::move(http);
            return h.empty() ? std::string() : firstPiece(h);
        }
        if (type == "quic") {
            ordered_json quic = jsonObject(3);
            quic["security"] = quicSecurity.value_or("none");
            quic["key"] = key.value_or("");
            quic["header"] = {{"type", headerType.value_or("none")}};
            stream["quicSettings"] = std::move(quic);
            return std::string();
        }
        if (type == "grpc") {
            ordered_json grpc = jsonObject(2);
            grpc["serviceName"] = serviceName.value_or("");
            // multiMode is true only for the exact mode "multi"; any other mode, or none, gives
            // false.
            grpc["multiMode"] = mode && *mode == "multi";
            stream["grpcSettings"] = std::move(grpc);
            return h;
        }
        // The two types share one shape and differ only in the settings key they are stored under.
        if (type == "httpupgrade" || type == "splithttp") {
            ordered_json upgrade = jsonObject(3);
            upgrade["path"] = pathOrRoot;
            upgrade["host"] = h;
            // The host goes in "host" only: the core refuses a "Host" header here.
            upgrade["headers"] = ordered_json::object();
            stream[type == "httpupgrade" ? "httpupgradeSettings" : "splithttpSettings"] = std::move(upgrade);
            return h;
        }
        if (type == "xhttp") {
            ordered_json xhttp = jsonObject(3);
            xhttp["path"] = pathOrRoot;
            xhttp["host"] = h;
            xhttp["mode"] = mode.value_or("auto");
            stream["xhttpSettings"] = std::move(xhttp);
            return h;
        }
        // For an unknown type, network keeps that value, no settings object is written and no host
        // is returned.
        return std::string();
    } catch (const std::exception &) {
        return std::string();
    }
}

// Clears both security objects, then writes security and at most one of tlsSettings or
// realitySettings. An absent or empty security gives "none". A value other than tls or reality is
// written as the security with no settings object.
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
    ordered_json &stream = streamSetting.edit();
    stream.erase("tlsSettings");
    stream.erase("realitySettings");
    if (!security || security->empty()) {
        stream["security"] = "none";
        return;
    }
    stream["security"] = *security;
    // An absent value becomes null, but an empty string stays "", unlike the tls serverName, which
    // turns an empty sni into null.
    auto optionalText = [](const std::optional<std::string> &v) -> ordered_json {
        return v ? ordered_json(*v) : ordered_json(nullptr);
    };
    if (*security == "tls") {
        ordered_json tls = jsonObject(6);
        tls["serverName"] = (sni && !sni->empty()) ? ordered_json(*sni) : ordered_json(nullptr);
        // A non-empty pinned certificate hash takes the place of allowInsecure; exactly one of the
        // two keys is written.
        if (pinnedPeerCertSha256 && !pinnedPeerCertSha256->empty())
            tls["pinnedPeerCertSha256"] = *pinnedPeerCertSha256;
        else
            tls["allowInsecure"] = allowInsecure;
        // A missing fingerprint becomes "chrome"; an empty one passed by the caller stays empty.
        tls["fingerprint"] = fingerprint.value_or("chrome");
        // alpn "h2,http/1.1" becomes ["h2","http/1.1"]; an absent or empty alpn becomes null.
        tls["alpn"] = (alpn && !alpn->empty()) ? splitToArray(*alpn) : ordered_json(nullptr);
        tls["show"] = false;
        stream["tlsSettings"] = std::move(tls);
    } else if (*security == "reality") {
        ordered_json reality = jsonObject(6);
        reality["serverName"] = optionalText(sni);
        reality["fingerprint"] = fingerprint.value_or("chrome");
        reality["publicKey"] = optionalText(publicKey);
        reality["shortId"] = optionalText(shortId);
        reality["spiderX"] = optionalText(spiderX);
        reality["show"] = false;
        stream["realitySettings"] = std::move(reality);
    }
}

// The one server becomes a single-element array under listKey. The server and stream settings are
// taken by value and moved in, so temporaries passed by the caller are not copied.
ordered_json V2RayURL::streamOutbound(const char *protocol, const char *listKey, ordered_json server,
                                      ordered_json streamSettings)
{
    ordered_json settings = jsonObject(1);
    settings[listKey] = ordered_json::array({std::move(server)});
    ordered_json outbound = jsonObject(6);
    outbound["tag"] = "proxy";
    outbound["protocol"] = protocol;
    outbound["settings"] = std::move(settings);
    outbound["streamSettings"] = std::move(streamSettings);
    outbound["proxySettings"] = nullptr;
    outbound["sendThrough"] = nullptr;
    return outbound;
}

namespace {

// Order in which settings objects enter the outbound's streamSettings: security objects first,
// then transport. dsSettings is not listed, so commonStream never copies it.
constexpr const char *kSettingsKeys[] = {"tlsSettings",  "realitySettings",     "tcpSettings",       "wsSettings",
                                         "httpSettings", "grpcSettings",        "kcpSettings",       "quicSettings",
                                         "httpupgradeSettings", "splithttpSettings", "xhttpSettings"};

// The common stream settings of `stream`; `take` moves the settings objects out.
template <typename Stream>
ordered_json commonStream(Stream &stream, bool take)
{
    ordered_json s = ordered_json::object();
    if (!stream.is_object()) {
        // Only a caller that replaced streamSetting gets here.
        s["network"] = nullptr;
        s["security"] = "";
        s["sockopt"] = nullptr;
        return s;
    }
    auto &entries = s.get_ref<ordered_json::object_t &>();
    entries.reserve(5);
    const auto network = stream.find("network");
    // network and security always come first, in that order. A missing network becomes null, and a
    // missing or null security becomes "", which survives null removal.
    entries.emplace_back("network", network != stream.end() ? ordered_json(*network) : ordered_json(nullptr));
    const auto security = stream.find("security");
    entries.emplace_back("security", (security != stream.end() && !security->is_null()) ? ordered_json(*security)
                                                                                          : ordered_json(""));
    // sockopt is always null here, so it disappears once nulls are removed.
    entries.emplace_back("sockopt", nullptr);
    // Only settings objects that are present and non-null are copied, in kSettingsKeys order.
    for (const char *k : kSettingsKeys) {
        const auto it = stream.find(k);
        if (it == stream.end() || it->is_null())
            continue;
        // A const stream can only be copied, so take is ignored for that instantiation.
        if constexpr (std::is_const_v<Stream>)
            entries.emplace_back(k, *it);
        else if (take)
            entries.emplace_back(k, std::move(*it));
        else
            entries.emplace_back(k, *it);
    }
    return s;
}

}

// Copies the settings objects and leaves the link unchanged.
ordered_json V2RayURL::commonStreamSettings() const
{
    return commonStream(streamSetting.value(), false);
}

// Moving out of the shared default would empty it for every other link, so a stream still on the
// default is copied. Otherwise the link's own stream is taken and its settings objects are moved
// into the result.
ordered_json V2RayURL::takeCommonStreamSettings()
{
    if (streamSetting.isDefault())
        return commonStream(streamSetting.value(), false);
    ordered_json stream = streamSetting.take();
    return commonStream(stream, true);
}

}
