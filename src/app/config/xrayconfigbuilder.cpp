/*
 * Builds the final Xray configuration from a list of server entries, each trimmed, parsed through
 * Utils and checked for a usable proxy outbound. The first readable entry becomes the base
 * document. With load balancing, every readable entry's proxy becomes a tagged node outbound,
 * followed by direct and blackhole, and an observatory and a balancer are added to the routing.
 * Without balancing any failure aborts the build; with balancing, failed entries become warnings.
 * Errors of any kind are turned into short translated texts by _friendlyError and prefixed with
 * the entry's name.
 */
#include "config/xrayconfigbuilder.h"

#include "config/configutils.h"
#include "config/utf8text.h"
#include "links/errors.h"

#include <QCoreApplication>

#include <exception>
#include <algorithm>
#include <cctype>
#include <optional>
#include <unordered_set>

namespace tovana {

using Json = nlohmann::ordered_json;

namespace {

// These limits count characters, not bytes, for a server name and an error reason in a message;
// longer texts are ellipsized.
constexpr std::size_t kMaxNameLength = 60;
constexpr std::size_t kMaxReasonLength = 140;

const char *const kInvalidLink = QT_TRANSLATE_NOOP("Tovana", "link cấu hình không hợp lệ");
const char *const kMissingField = QT_TRANSLATE_NOOP("Tovana", "link cấu hình thiếu trường bắt buộc");
const char *const kUnreadable = QT_TRANSLATE_NOOP("Tovana", "không thể đọc cấu hình");

// A text marked for translation, in the program's language (UTF-8).
std::string translated(const char *text)
{
    return QCoreApplication::translate("Tovana", text).toStdString();
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A value as text for the credential checks: strings as they are, missing and
// null as "", anything else in its JSON form; then trimmed, with "null" as "".
std::string textOf(const Json &object, const char *key)
{
    // Callers pass user and server objects found by firstObject, so a non-object or an absent key
    // counts as missing instead of throwing.
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    // Non-string values go through dump, so a numeric id 5 becomes "5" and passes the empty check,
    // while the string "null" is treated as missing.
    auto text = Utf8Text::trim(it->is_string() ? it->get_ref<const std::string &>() : it->dump());
    return text == "null" ? std::string() : text;
}

// The first element of object[key] when that is an array whose first element is an object.
const Json *firstObject(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array() || it->empty() || !it->front().is_object())
        return nullptr;
    return &it->front();
}

// The host of "udp://" + endpoint: the authority without user info and port,
// an IPv6 literal without its brackets.
std::string endpointHost(const std::string &endpoint)
{
    // For example, "user@[2001:db8::1]:51820/x" is cut to "user@[2001:db8::1]:51820", loses
    // "user@", and gives "2001:db8::1". "host.example:51820" gives "host.example", and an endpoint
    // with no colon is returned whole.
    std::string authority = endpoint.substr(0, endpoint.find_first_of("/?#"));
    if (const auto at = authority.rfind('@'); at != std::string::npos)
        authority.erase(0, at + 1);
    // An opening bracket without a closing one yields no host.
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        return close == std::string::npos ? std::string() : authority.substr(1, close - 1);
    }
    // Several colons without brackets cannot be told apart into host and port
    // (the core refuses such an endpoint too): no host.
    const auto first = authority.find(':');
    if (first != std::string::npos && authority.find(':', first + 1) != std::string::npos)
        return {};
    return authority.substr(0, first);
}

// "TypeError: text" or "[json.exception.type_error.302] text" without the part naming the kind.
std::string withoutKindPrefix(const std::string &text)
{
    // Leading spaces are skipped so that a kind prefix is still recognised after them.
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    std::size_t cut = std::string::npos;
    // Only a bracketed prefix starting with "[json." is cut. For example,
    // "[json.exception.type_error.302] type must be string" leaves "type must be string".
    if (start < text.size() && text[start] == '[') {
        const auto close = text.find(']', start);
        if (close != std::string::npos && text.compare(start, 6, "[json.") == 0)
            cut = close + 1;
    } else {
        // Otherwise a leading identifier directly followed by a colon is cut. "TypeError: bad
        // value" leaves "bad value", while "bad value: x" is kept whole because a space follows
        // "bad".
        std::size_t end = start;
        while (end < text.size()
               && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
            ++end;
        if (end > start && end < text.size() && text[end] == ':')
            cut = end + 1;
    }
    if (cut == std::string::npos)
        return text;
    // The spaces after the cut prefix are dropped too.
    while (cut < text.size() && std::isspace(static_cast<unsigned char>(text[cut])))
        ++cut;
    return text.substr(cut);
}

std::string otherErrorText(const std::string &text)
{
    // A reason that is empty after stripping becomes the generic unreadable message; otherwise it
    // is limited to 140 characters.
    const auto reason = Utf8Text::trim(withoutKindPrefix(text));
    if (reason.empty())
        return translated(kUnreadable);
    return Utf8Text::ellipsize(reason, kMaxReasonLength);
}

Json strategyObject(LoadBalancingStrategy strategy)
{
    Json object = Json::object();
    object["type"] = std::string(toString(strategy));
    // Only leastLoad gets a settings block; leastPing and roundRobin write just their type.
    if (strategy == LoadBalancingStrategy::leastLoad) {
        Json settings = Json::object();
        settings["baselines"] = Json::array({"100ms", "300ms"});
        settings["expected"] = 2;
        settings["maxRTT"] = "2s";
        settings["tolerance"] = 0.4;
        object["settings"] = std::move(settings);
    }
    return object;
}

// A copy of the first outbound with exactly that protocol, or the fallback; tagged `tag`.
Json fixedOutbound(const Json &config, const std::string &protocol, Json fallback, const std::string &tag)
{
    // The user's own outbound with that protocol wins over the default. Its tag is overwritten in
    // either case, so the routing rule that targets "direct" finds it by that name.
    Json result = std::move(fallback);
    if (const auto it = config.find("outbounds"); it != config.end() && it->is_array()) {
        for (const auto &outbound : *it) {
            if (!outbound.is_object())
                continue;
            const auto p = outbound.find("protocol");
            // This match is exact and case-sensitive, unlike _findProxyOutbound, which lowercases.
            if (p != outbound.end() && p->is_string() && p->get_ref<const std::string &>() == protocol) {
                result = outbound;
                break;
            }
        }
    }
    result["tag"] = tag;
    return result;
}

// Room reserved per node of a group for the written configuration: a proxy
// outbound takes 500 to 800 bytes of indented text.
constexpr std::size_t kNodeTextEstimate = 768;

// value.dump(2) into a text with `expected` bytes reserved up front, so that a
// large configuration is written without growing (and copying) its text.
std::string indentedText(const Json &value, std::size_t expected)
{
    std::string text;
    // The 4096 extra bytes cover the rest of the base document besides the nodes.
    text.reserve(expected + 4096);
    // The serializer writes straight into the reserved string. Strict handling throws on invalid
    // UTF-8 instead of replacing it.
    nlohmann::detail::serializer<Json> writer(nlohmann::detail::output_adapter<char, std::string>(text), ' ',
                                              nlohmann::json::error_handler_t::strict);
    // The arguments mean pretty-print, no ASCII escaping and an indent of 2, the same output as
    // dump(2).
    writer.dump(value, true, false, 2);
    return text;
}

// Keeps hosts in first-seen order; the set only filters repeats. After take() the list is moved
// out, so later adds start from an emptied list.
class AddressSet {
public:
    void add(const std::vector<std::string> &hosts)
    {
        for (const auto &h : hosts) {
            if (_seen.insert(h).second)
                _ordered.push_back(h);
        }
    }
    std::vector<std::string> take() { return std::move(_ordered); }

private:
    std::unordered_set<std::string> _seen;
    std::vector<std::string> _ordered;
};

}

// Zero-pads to at least four digits after the prefix: 7 gives prefix + "0007", while 12345 keeps
// all five digits. The balancer and the observatory select nodes by the prefix alone.
std::string XrayConfigBuilder::nodeTag(std::size_t k)
{
    auto digits = std::to_string(k);
    if (digits.size() < 4)
        digits.insert(0, 4 - digits.size(), '0');
    return nodeTagPrefix + digits;
}

QCoro::Task<XrayBuiltConfig> XrayConfigBuilder::build(std::vector<std::string> configs,
                                                      std::vector<std::string> names, bool loadBalanced,
                                                      bool optimizeRouting, LoadBalancingStrategy strategy,
                                                      XrayBuildSettings settings)
{
    // An empty list fails at once, before any parsing.
    if (configs.empty())
        throw XrayConfigBuildException(translated(QT_TRANSLATE_NOOP("Tovana", "Không có máy chủ để tạo cấu hình Xray")));

    // The first readable server's configuration is the base; of the others
    // only the proxy outbound is kept, which is all a group takes from them.
    // A group's outbounds are appended, as they are read, straight into the
    // list that becomes the document's: node 0 (the base's own proxy), the
    // later nodes, then direct and blackhole.
    std::optional<Json> first;
    std::vector<std::string> warnings;
    AddressSet addresses;
    Json outbounds = Json::array();
    Json direct;
    Json block;
    // The tag comes from the current list size, so node tags run 0, 1, 2 in the order nodes are
    // added, with no gaps for skipped entries.
    const auto addNode = [&](Json &node) {
        node["tag"] = nodeTag(outbounds.size());
        addresses.add(_extractAddresses(node));
        outbounds.push_back(std::move(node));
    };
    for (std::size_t i = 0; i < configs.size(); ++i) {
        Json *proxy = nullptr;
        std::optional<Json> config;
        try {
            const auto data = Utf8Text::trim(configs[i]);
            if (data.empty())
                throw FormatError(translated(QT_TRANSLATE_NOOP("Tovana", "thiếu link cấu hình")));
            // Reading one server is pure computation; its configuration stays
            // an object instead of being written out and read back.
            // (No conditional expression here: GCC 12 destroys its temporaries twice in coroutines.)
            if (first)
                config.emplace(Utils::parseConfigV2RayOutbounds(data));
            else
                config.emplace(Utils::parseConfigV2RayObject(data, settings.dnsPreset));
            // Guards against parsing that yields something other than an object.
            if (!config->is_object())
                throw FormatError(translated(QT_TRANSLATE_NOOP("Tovana", "JSON cấu hình không hợp lệ")));
            // proxy points into config, which stays alive until the end of this iteration, where
            // addNode may use it.
            proxy = _findProxyOutbound(*config);
            if (!proxy)
                throw FormatError(translated(QT_TRANSLATE_NOOP("Tovana", "không tìm thấy outbound proxy")));
            _validateProxyOutbound(*proxy);
        } catch (...) {
            auto message = _sourceName(names, i) + ": " + _friendlyError(std::current_exception());
            // Without balancing one bad server ends the build, with the original exception nested
            // inside the build exception.
            if (!loadBalanced)
                std::throw_with_nested(XrayConfigBuildException(message));
            // With balancing the entry is only recorded, in input order, and skipped.
            warnings.push_back(std::move(message));
            continue;
        }
        // The first successful entry becomes the base. The proxy pointer referred to config before
        // the move, so the node is looked up again in the moved object.
        if (!first) {
            first = std::move(*config);
            if (loadBalanced) {
                direct = fixedOutbound(*first, "freedom",
                                       Json{{"tag", "direct"}, {"protocol", "freedom"},
                                            {"settings", Json{{"domainStrategy", "UseIP"}}}},
                                       "direct");
                block = fixedOutbound(*first, "blackhole",
                                      Json{{"tag", "blackhole"}, {"protocol", "blackhole"},
                                           {"settings", Json::object()}},
                                      "blackhole");
                // Reserves room for this entry and all later ones plus direct and blackhole. For
                // example, 5 configs with the base at i = 1 reserve 6 slots.
                outbounds.get_ref<Json::array_t &>().reserve(configs.size() - i + 2);
                addNode(*_findProxyOutbound(*first));
            }
        } else if (loadBalanced) {
            addNode(*proxy);
        }
    }

    // Reached only with balancing when every entry failed, since without balancing the first
    // failure already threw. The message appends a summary of the warnings.
    if (!first)
        throw XrayConfigBuildException(translated(QT_TRANSLATE_NOOP("Tovana", "Không có máy chủ hợp lệ. "))
                                       + _warningSummary(warnings));

    Json base = std::move(*first);
    // Room for the keys added below ("observatory" or "burstObservatory",
    // "routing"): an ordered object that grows copies every value it holds,
    // the whole outbound list included.
    base.get_ref<Json::object_t &>().reserve(base.size() + 3);

    if (!loadBalanced) {
        // Without balancing, only the base's own proxy is used and only its hosts are reported.
        auto *proxy = _findProxyOutbound(base);
        addresses.add(_extractAddresses(*proxy));
        if (optimizeRouting) {
            std::string tag = "proxy";
            // A missing or blank tag becomes "proxy", so the catch-all rule has a tag to point at.
            if (const auto it = proxy->find("tag"); it != proxy->end() && it->is_string()
                && !Utf8Text::trim(it->get_ref<const std::string &>()).empty())
                tag = it->get<std::string>();
            (*proxy)["tag"] = tag;
            _applyRouting(base, true, settings.zoneList, {.outboundTag = tag});
        }
        XrayBuiltConfig result;
        // This result leaves isLoadBalanced false and skippedCount 0.
        result.configJson = base.dump(2);
        result.serverAddresses = addresses.take();
        co_return result;
    }

    // The count is taken before direct and blackhole are added, so only proxy nodes size the text
    // estimate.
    const std::size_t nodeCount = outbounds.size();
    outbounds.push_back(std::move(direct));
    outbounds.push_back(std::move(block));
    // The base's outbound list is replaced entirely. Its other outbounds survive only as the
    // chosen direct and blackhole.
    base["outbounds"] = std::move(outbounds);

    // leastLoad is paired with the burst observatory and the other strategies with the plain one.
    // The unused kind is erased so that only one observatory section remains.
    if (strategy == LoadBalancingStrategy::leastLoad) {
        base.erase("observatory");
        Json ping = Json::object();
        ping["destination"] = settings.connectivityCheckUrl;
        ping["connectivity"] = "";
        ping["interval"] = observationInterval;
        ping["sampling"] = 5;
        ping["timeout"] = "5s";
        ping["httpMethod"] = "GET";
        Json observatory = Json::object();
        observatory["subjectSelector"] = Json::array({nodeTagPrefix});
        observatory["pingConfig"] = std::move(ping);
        base["burstObservatory"] = std::move(observatory);
    } else {
        base.erase("burstObservatory");
        Json observatory = Json::object();
        observatory["subjectSelector"] = Json::array({nodeTagPrefix});
        observatory["probeURL"] = settings.connectivityCheckUrl;
        observatory["probeInterval"] = observationInterval;
        observatory["enableConcurrency"] = true;
        base["observatory"] = std::move(observatory);
    }

    // Node 0, the base's own proxy, is the balancer's fallback.
    _applyRouting(base, optimizeRouting, settings.zoneList,
                  {.balancerTag = balancerTag, .balancingStrategy = strategy, .fallbackTag = nodeTag(0)});

    XrayBuiltConfig result;
    // For example, 10 nodes reserve 7680 + 4096 bytes.
    result.configJson = indentedText(base, nodeCount * kNodeTextEstimate);
    result.serverAddresses = addresses.take();
    result.isLoadBalanced = true;
    // Each warning stands for one skipped server, so the count equals the warning list's size.
    result.skippedCount = static_cast<int>(warnings.size());
    result.warnings = std::move(warnings);
    co_return result;
}

void XrayConfigBuilder::_applyRouting(Json &config, bool optimize, const std::vector<std::string> &zoneList,
                                      const RoutingTarget &target)
{
    // Exactly one of balancer tag and outbound tag must be set; both or neither throws.
    if (target.balancerTag.has_value() == target.outboundTag.has_value())
        throw InvalidArgument("Exactly one routing target is required");

    Json catchAll = Json::object();
    catchAll["type"] = "field";
    catchAll["port"] = catchAllPortRange;
    if (target.balancerTag)
        catchAll["balancerTag"] = *target.balancerTag;
    else
        catchAll["outboundTag"] = *target.outboundTag;

    Json rules = Json::array();
    // The zone rule sends the listed domains to the outbound tagged "direct".
    if (optimize) {
        Json zones = Json::object();
        zones["type"] = "field";
        zones["domain"] = zoneList;
        zones["outboundTag"] = "direct";
        rules.push_back(std::move(zones));
    }
    // The catch-all goes last, so the zone rule, when present, is tried first.
    rules.push_back(std::move(catchAll));

    Json balancers = Json::array();
    if (target.balancerTag) {
        Json balancer = Json::object();
        balancer["tag"] = *target.balancerTag;
        balancer["selector"] = Json::array({nodeTagPrefix});
        // Left out rather than written as null: the core gets no nulls.
        if (target.fallbackTag)
            balancer["fallbackTag"] = *target.fallbackTag;
        balancer["strategy"] = strategyObject(target.balancingStrategy);
        balancers.push_back(std::move(balancer));
    }

    Json routing = Json::object();
    // Optimised routing matches on domains as they are; the sniffing enabled below supplies those
    // domains for socks and tun inbounds.
    routing["domainStrategy"] = optimize ? "AsIs" : "UseIp";
    routing["rules"] = std::move(rules);
    // An empty balancers array is still written when routing targets a plain outbound.
    routing["balancers"] = std::move(balancers);
    config["routing"] = std::move(routing);

    if (!optimize)
        return;
    const auto inbounds = config.find("inbounds");
    if (inbounds == config.end() || !inbounds->is_array())
        return;
    // Only socks and tun inbounds get sniffing, and any sniffing section they already have is
    // replaced.
    for (auto &inbound : *inbounds) {
        if (!inbound.is_object())
            continue;
        const auto p = inbound.find("protocol");
        if (p == inbound.end() || !p->is_string())
            continue;
        const auto &protocol = p->get_ref<const std::string &>();
        if (protocol != "socks" && protocol != "tun")
            continue;
        Json sniffing = Json::object();
        sniffing["enabled"] = true;
        sniffing["destOverride"] = Json::array({"http", "tls", "quic"});
        sniffing["routeOnly"] = true;
        inbound["sniffing"] = std::move(sniffing);
    }
}

const Json *XrayConfigBuilder::_findProxyOutbound(const Json &config)
{
    if (!config.is_object())
        return nullptr;
    const auto it = config.find("outbounds");
    if (it == config.end() || !it->is_array())
        return nullptr;
    for (const auto &outbound : *it) {
        if (!outbound.is_object())
            continue;
        const auto p = outbound.find("protocol");
        if (p == outbound.end() || !p->is_string())
            continue;
        const auto &protocol = p->get_ref<const std::string &>();
        // Blank protocols are skipped. freedom, blackhole and dns, in any letter case, are not
        // proxies, so the first other outbound wins.
        if (Utf8Text::trim(protocol).empty())
            continue;
        const auto name = lower(protocol);
        if (name != "freedom" && name != "blackhole" && name != "dns")
            return &outbound;
    }
    return nullptr;
}

Json *XrayConfigBuilder::_findProxyOutbound(Json &config)
{
    // The cast only restores the constness that the non-const argument already had.
    return const_cast<Json *>(_findProxyOutbound(std::as_const(config)));
}

void XrayConfigBuilder::_validateProxyOutbound(const Json &outbound)
{
    std::string protocol;
    if (const auto p = outbound.is_object() ? outbound.find("protocol") : outbound.end();
        outbound.is_object() && p != outbound.end() && p->is_string())
        protocol = lower(p->get<std::string>());
    if (protocol.empty())
        throw FormatError(translated(QT_TRANSLATE_NOOP("Tovana", "outbound proxy thiếu protocol")));
    // The address is checked before settings, so an outbound lacking settings reports the missing
    // address, because no address can be found without settings.
    if (_extractAddresses(outbound).empty())
        throw FormatError(translated(QT_TRANSLATE_NOOP("Tovana", "outbound proxy thiếu địa chỉ máy chủ")));
    const auto s = outbound.find("settings");
    if (s == outbound.end() || !s->is_object())
        throw FormatError(translated(QT_TRANSLATE_NOOP("Tovana", "outbound proxy thiếu settings")));
    const Json &settings = *s;

    // Protocols not listed below pass with only protocol, address and settings checked.
    if (protocol == "vmess" || protocol == "vless") {
        const Json *vnext = firstObject(settings, "vnext");
        const Json *user = vnext ? firstObject(*vnext, "users") : nullptr;
        const auto id = user ? textOf(*user, "id") : std::string();
        // Ids starting with "unknown-" count as missing, as does the password "unknown-password"
        // below.
        if (id.empty() || id.starts_with("unknown-"))
            throw FormatError(protocol + translated(QT_TRANSLATE_NOOP("Tovana", " thiếu user ID")));
    } else if (protocol == "trojan") {
        const Json *server = firstObject(settings, "servers");
        const auto password = server ? textOf(*server, "password") : std::string();
        if (password.empty() || password == "unknown-password")
            throw FormatError(translated(QT_TRANSLATE_NOOP("Tovana", "trojan thiếu password")));
    } else if (protocol == "shadowsocks") {
        const Json *server = firstObject(settings, "servers");
        if (!server || textOf(*server, "method").empty() || textOf(*server, "password").empty())
            throw FormatError(translated(QT_TRANSLATE_NOOP("Tovana", "shadowsocks thiếu method hoặc password")));
    } else if (protocol == "wireguard") {
        const Json *peer = firstObject(settings, "peers");
        if (textOf(settings, "secretKey").empty() || !peer || textOf(*peer, "publicKey").empty())
            throw FormatError(translated(QT_TRANSLATE_NOOP("Tovana", "wireguard thiếu private/public key")));
    }
}

std::vector<std::string> XrayConfigBuilder::_extractAddresses(const Json &outbound)
{
    std::vector<std::string> hosts;
    if (!outbound.is_object())
        return hosts;
    const auto s = outbound.find("settings");
    if (s == outbound.end() || !s->is_object())
        return hosts;
    const Json &settings = *s;

    const auto take = [&hosts](const Json &value) {
        if (!value.is_string())
            return;
        auto host = Utf8Text::trim(value.get_ref<const std::string &>());
        if (!host.empty())
            hosts.push_back(std::move(host));
    };
    // Hosts are taken from vnext and servers entries, then a top-level settings address, then peer
    // endpoints. Repeats are left for AddressSet to drop.
    for (const char *key : {"vnext", "servers"}) {
        const auto list = settings.find(key);
        if (list == settings.end() || !list->is_array())
            continue;
        for (const auto &item : *list) {
            if (!item.is_object())
                continue;
            if (const auto a = item.find("address"); a != item.end())
                take(*a);
        }
    }
    if (const auto a = settings.find("address"); a != settings.end())
        take(*a);
    if (const auto peers = settings.find("peers"); peers != settings.end() && peers->is_array()) {
        for (const auto &peer : *peers) {
            if (!peer.is_object())
                continue;
            const auto e = peer.find("endpoint");
            if (e == peer.end() || !e->is_string() || e->get_ref<const std::string &>().empty())
                continue;
            // Endpoint hosts go through take too, so an endpoint that yields no host adds nothing.
            take(Json(endpointHost(e->get<std::string>())));
        }
    }
    return hosts;
}

std::string XrayConfigBuilder::_friendlyError(std::exception_ptr error)
{
    // The error is rethrown so that it can be sorted by type. The first matching clause wins, so
    // the specific types come before std::exception.
    try {
        std::rethrow_exception(error);
    } catch (const XrayConfigBuildException &e) {
        return e.what();
    } catch (const FormatError &e) {
        // A FormatError's own message is shown as it is; an empty one becomes the generic
        // unreadable text.
        if (*e.what() != '\0')
            return e.what();
        return otherErrorText(e.what());
    } catch (const MissingValue &) {
        // MissingValue and bad_optional_access both mean a required field was absent.
        return translated(kMissingField);
    } catch (const std::invalid_argument &) {
        // InvalidArgument, and with it every rejected share link.
        return translated(kInvalidLink);
    } catch (const std::bad_optional_access &) {
        return translated(kMissingField);
    } catch (const nlohmann::ordered_json::type_error &e) {
        // A JSON null read where a text or number was required.
        const std::string text = e.what();
        if (text.find("but is null") != std::string::npos)
            return translated(kMissingField);
        // Other type errors are checked for the url text, then lose their "[json..." prefix.
        if (text.find("url is invalid") != std::string::npos)
            return translated(kInvalidLink);
        return otherErrorText(text);
    } catch (const std::exception &e) {
        const std::string text = e.what();
        // Any other standard exception whose message mentions "url is invalid" maps to the
        // invalid-link text.
        if (text.find("url is invalid") != std::string::npos)
            return translated(kInvalidLink);
        return otherErrorText(text);
    } catch (...) {
        // Exceptions outside std::exception get the generic unreadable text.
        return translated(kUnreadable);
    }
}

std::string XrayConfigBuilder::_sourceName(const std::vector<std::string> &names, std::size_t i)
{
    // A missing or blank name falls back to a 1-based label; for example, i = 2 fills %1 with 3.
    if (i < names.size()) {
        const auto name = Utf8Text::trim(names[i]);
        if (!name.empty())
            return Utf8Text::ellipsize(name, kMaxNameLength);
    }
    return QCoreApplication::translate("Tovana", "Máy chủ %1").arg(qulonglong(i + 1)).toStdString();
}

std::string XrayConfigBuilder::_warningSummary(const std::vector<std::string> &warnings)
{
    if (warnings.empty())
        return translated(QT_TRANSLATE_NOOP("Tovana", "Không thể đọc cấu hình máy chủ."));
    // At most two warnings are quoted, then a count of the rest; with 5 warnings, the first two
    // are followed by a count of 3.
    std::string summary = warnings[0];
    if (warnings.size() > 1)
        summary += "; " + warnings[1];
    if (warnings.size() > 2)
        summary += QCoreApplication::translate("Tovana", "; và %1 máy chủ khác")
                       .arg(qulonglong(warnings.size() - 2))
                       .toStdString();
    return summary;
}

}
