/*
 * Turns one server's data, either Xray configuration JSON or a share link, into a JSON
 * configuration. JSON input goes through a depth-limited parse and must be an object. A link is
 * parsed by V2ray::parseFromURL and then given a local SOCKS inbound, a log, DNS and routing. The
 * object form feeds the builder directly, the coroutine writes that object as indented text, and
 * the outbounds form keeps only a link's proxy outbound.
 */
#include "config/configutils.h"

#include "config/dnspreset.h"
#include "links/errors.h"
#include "links/externaljson.h"
#include "links/textcodec.h"
#include "links/v2ray.h"

#include <QCoreApplication>

namespace tovana {

namespace {

// Every parse failure, including nesting beyond the depth limit, and any non-object value such as
// an array or number becomes the same FormatError, so callers see one message for all bad JSON.
nlohmann::ordered_json parseConfigObject(const std::string &data)
{
    nlohmann::ordered_json value;
    try {
        value = parseJsonWithinDepth(data);
    } catch (const JsonTooDeep &) {
        throw FormatError(QCoreApplication::translate("Tovana", "JSON cấu hình Xray không hợp lệ").toStdString());
    } catch (const nlohmann::ordered_json::exception &) {
        throw FormatError(QCoreApplication::translate("Tovana", "JSON cấu hình Xray không hợp lệ").toStdString());
    }
    if (!value.is_object())
        throw FormatError(QCoreApplication::translate("Tovana", "JSON cấu hình Xray không hợp lệ").toStdString());
    return value;
}

// Text taken from a link (a percent-decoded field, say) must be UTF-8 before
// the configuration is written out: such a server fails here, on its own,
// rather than the whole configuration later.
void requireUtf8(const nlohmann::ordered_json &value)
{
    if (value.is_string()) {
        if (!textcodec::isValidUtf8(value.get_ref<const std::string &>()))
            throw InvalidArgument("url is invalid: text is not UTF-8");
    } else if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!textcodec::isValidUtf8(it.key()))
                throw InvalidArgument("url is invalid: text is not UTF-8");
            requireUtf8(it.value());
        }
    } else if (value.is_array()) {
        for (const auto &item : value)
            requireUtf8(item);
    }
}

}

bool Utils::isJSON(std::string_view text)
{
    return nlohmann::ordered_json::accept(text);
}

nlohmann::ordered_json Utils::parseConfigV2RayObject(const std::string &data, std::int64_t dnsPreset)
{
    // accept only checks syntax, so a too-deep or non-object document still gets here and fails
    // inside parseConfigObject.
    if (isJSON(data)) {
        auto config = parseConfigObject(data);
        config["dns"] = dnsCustom(dnsPreset);
        return config;
    }

    auto link = V2ray::parseFromURL(data);
    // Every link gets the same fixed SOCKS listener on loopback port 10809.
    link->socksInbound["port"] = 10809;
    link->socksInbound["listen"] = "127.0.0.1";
    link->log = nlohmann::ordered_json::object();
    link->log["access"] = "";
    link->log["error"] = "";
    link->log["loglevel"] = "none";
    link->log["dnsLog"] = false;
    link->dns = dnsCustom(dnsPreset);
    link->routing = nlohmann::ordered_json::object();
    link->routing["domainStrategy"] = "UseIp";
    auto config = link->fullConfigurationWithoutNulls();
    // The walk covers keys as well as values, recursively, so one bad decoded field anywhere
    // rejects this server with InvalidArgument.
    requireUtf8(config);
    return config;
}

nlohmann::ordered_json Utils::parseConfigV2RayOutbounds(const std::string &data)
{
    if (isJSON(data))
        return parseConfigObject(data);

    // The link is dropped right after: its outbound is moved out, not copied.
    auto proxy = V2ray::parseFromURL(data)->takeOutbound1();
    // Nulls are dropped before the UTF-8 walk, so only values that reach the output are checked.
    V2RayURL::removeNullsInPlace(proxy);
    requireUtf8(proxy);
    nlohmann::ordered_json config = nlohmann::ordered_json::object();
    auto &outbounds = config["outbounds"];
    outbounds = nlohmann::ordered_json::array();
    outbounds.push_back(std::move(proxy));
    return config;
}

QCoro::Task<std::string> Utils::parseConfigV2Ray(std::string data, std::int64_t dnsPreset)
{
    // The body runs without suspending; any exception from parsing is stored in the task and
    // surfaces when it is awaited.
    co_return parseConfigV2RayObject(data, dnsPreset).dump(2);
}

}
