#pragma once

#include <QCoroTask>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace tovana::Utils {

// True when the text parses as JSON of any kind.
bool isJSON(std::string_view text);

// The configuration of one server's data, as JSON text indented by two spaces.
// Data that is JSON must be a complete configuration object: its "dns" becomes
// the preset's and nothing else changes (FormatError "JSON cấu hình Xray không
// hợp lệ" otherwise). Any other data is read as a share link (its errors reach
// the caller) and yields the link's full configuration with local SOCKS inbound,
// quiet log, the preset's DNS and plain routing.
QCoro::Task<std::string> parseConfigV2Ray(std::string data, std::int64_t dnsPreset);

// The same configuration as a JSON object, for callers that go on working with it.
nlohmann::ordered_json parseConfigV2RayObject(const std::string &data, std::int64_t dnsPreset);

// What a balanced group takes from its second and later servers: their proxy
// outbound. For a share link that is {"outbounds": [the link's proxy outbound]},
// which spares building the rest; JSON data is read whole, as above, without
// the DNS. Fails in the same cases as parseConfigV2RayObject.
nlohmann::ordered_json parseConfigV2RayOutbounds(const std::string &data);

}
