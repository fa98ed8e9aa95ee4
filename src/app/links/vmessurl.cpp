#include "links/vmessurl.h"

#include "links/errors.h"
#include "links/safebase64.h"
#include "links/textcodec.h"

namespace tovana {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Real payloads are one or two levels deep; anything deeper is not a node.
constexpr int kMaxDepth = 32;

// Strings come back unquoted, null as the text "null", and other values as compact JSON: 443 gives
// "443" and true gives "true".
std::string itemText(const json &item)
{
    if (item.is_string())
        return item.get<std::string>();
    if (item.is_null())
        return "null";
    return item.dump(-1, ' ', false, json::error_handler_t::replace);
}

}

VmessURL::VmessURL(const std::string &url)
    : V2RayURL(url)
{
    constexpr std::string_view prefix = "vmess://";
    if (url.compare(0, prefix.size(), prefix) != 0)
        throw InvalidArgument("url is invalid");

    try {
        std::string payload = textcodec::trim(std::string_view(url).substr(prefix.size()));
        for (char &c : payload) {
            if (c == '-')
                c = '+';
            else if (c == '_')
                c = '/';
        }
        // Pads to a multiple of four; a 10-character payload gets two '='.
        while (payload.size() % 4 != 0)
            payload.push_back('=');
        const std::string decoded = Utils::safeBase64Decode(payload);
        const json::parser_callback_t limitDepth = [](int depth, json::parse_event_t, json &) {
            // Deeper nesting throws during parsing; the catch below turns it, like any decode or
            // parse error, into InvalidArgument.
            if (depth > kMaxDepth)
                throw FormatError("too deep");
            return true;
        };
        _rawConfig = json::parse(decoded, limitDepth);
    } catch (const std::exception &) {
        throw InvalidArgument("url is invalid");
    }
    // Valid JSON that is not an object, such as an array or a number, is rejected as well.
    if (!_rawConfig.is_object())
        throw InvalidArgument("url is invalid");

    if (field("add").empty() || field("id").empty())
        throw InvalidArgument("url is invalid: vmess missing address or id");

    const std::string path = field("path");
    // The path is passed both as the transport path and as the grpc serviceName.
    const std::string host = populateTransportSettings(field("net", "tcp"), field("type"), field("host"), path,
                                                       std::nullopt, std::nullopt, std::nullopt, std::nullopt, path);
    const std::string tls = field("tls");
    // Any other tls value, including "none", means no security.
    const std::string security = (tls == "tls" || tls == "reality") ? tls : std::string();
    // The sni falls back to the host returned by the transport, for example the first entry of a
    // comma list for h2.
    populateTlsSettings(security, field("sni", host), field("fp", "chrome"), field("alpn"), allowInsecure(),
                        field("pcs"), field("pbk"), field("sid"), field("spx"));
}

std::string VmessURL::_stringValue(const json &value, const std::string &defaultValue)
{
    std::string text;
    if (value.is_null()) {
        return defaultValue;
    } else if (value.is_array()) {
        bool first = true;
        for (const auto &item : value) {
            if (!first)
                text.push_back(',');
            first = false;
            text += itemText(item);
        }
    } else {
        text = itemText(value);
    }
    // An empty result also takes the default, so "" and [] give defaultValue; an array ["a",1]
    // gives "a,1".
    return text.empty() ? defaultValue : text;
}

std::string VmessURL::field(const char *key, const std::string &defaultValue) const
{
    const auto it = _rawConfig.find(key);
    if (it == _rawConfig.end())
        return defaultValue;
    return _stringValue(*it, defaultValue);
}

std::string VmessURL::remark() const
{
    return field("ps");
}

std::string VmessURL::address() const
{
    return field("add");
}

int VmessURL::port() const
{
    const auto value = textcodec::parseInt(field("port"));
    // A missing or non-integer port, or one outside the int range, gives 443.
    if (!value || *value < INT32_MIN || *value > INT32_MAX)
        return 443;
    return static_cast<int>(*value);
}

ordered_json VmessURL::outbound1() const
{
    return proxyOutbound(commonStreamSettings());
}

ordered_json VmessURL::takeOutbound1()
{
    return proxyOutbound(takeCommonStreamSettings());
}

ordered_json VmessURL::proxyOutbound(ordered_json streamSettings) const
{
    ordered_json user = jsonObject(4);
    user["id"] = field("id");
    // aid and level must parse as integers, else they are 0 and 8.
    user["alterId"] = textcodec::parseInt(field("aid")).value_or(0);
    user["security"] = field("scy", "auto");
    user["level"] = textcodec::parseInt(field("level")).value_or(8);

    ordered_json server = jsonObject(3);
    server["address"] = address();
    server["port"] = port();
    server["users"] = ordered_json::array({std::move(user)});
    return streamOutbound("vmess", "vnext", std::move(server), std::move(streamSettings));
}

}
