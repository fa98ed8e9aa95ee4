#include "config/configutils.h"

#include "config/dnspreset.h"
#include "links/errors.h"
#include "links/v2ray.h"

namespace tovana {

namespace {

// Real configurations nest a dozen levels at most. Deeper input is refused
// before it is kept: writing such a value out again recurses once per level.
constexpr int kMaxConfigDepth = 128;

nlohmann::ordered_json parseConfigObject(const std::string &data)
{
    nlohmann::ordered_json value;
    try {
        value = nlohmann::ordered_json::parse(
            data, [](int depth, nlohmann::ordered_json::parse_event_t, nlohmann::ordered_json &) {
                if (depth > kMaxConfigDepth)
                    throw FormatError("JSON cấu hình Xray không hợp lệ");
                return true;
            });
    } catch (const nlohmann::ordered_json::exception &) {
        throw FormatError("JSON cấu hình Xray không hợp lệ");
    }
    if (!value.is_object())
        throw FormatError("JSON cấu hình Xray không hợp lệ");
    return value;
}

}

bool Utils::isJSON(std::string_view text)
{
    return nlohmann::ordered_json::accept(text);
}

nlohmann::ordered_json Utils::parseConfigV2RayObject(const std::string &data, std::int64_t dnsPreset)
{
    if (isJSON(data)) {
        auto config = parseConfigObject(data);
        config["dns"] = dnsCustom(dnsPreset);
        return config;
    }

    auto link = V2ray::parseFromURL(data);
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
    auto config = V2RayURL::removeNulls(link->fullConfiguration());
    // Text taken from a link (a percent-decoded password, say) may not be
    // UTF-8; such a server must fail here, not when the whole group is written.
    (void)config.dump();
    return config;
}

QCoro::Task<std::string> Utils::parseConfigV2Ray(std::string data, std::int64_t dnsPreset)
{
    co_return parseConfigV2RayObject(data, dnsPreset).dump(2);
}

}
