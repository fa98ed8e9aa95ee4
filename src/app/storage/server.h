#pragma once

#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovana {

// One stored node of the server list.
struct Server {
    std::optional<std::string> name;   // display name: the share link's remark
    std::optional<std::string> info;   // second display line
    std::optional<std::string> data;   // the share link as received
    std::optional<std::string> flag;   // two-letter country code or a screen marker
    std::optional<qint64> ping;        // last latency

    // {"name", "info", "data", "flag", "ping"} in this order; absent values are null.
    nlohmann::ordered_json toMap() const;
    // The JSON text of toMap().
    std::string toJson() const;
    // Appends toJson() to `out` without building the map.
    void appendJson(std::string &out) const;
    // Reads the four texts and the whole number; a missing key, null or a value
    // of another type leaves the field absent. Throws FormatError when `map` is
    // not a JSON object.
    static Server fromJSON(const nlohmann::ordered_json &map);
    // Maps every object of the array `list` with fromJSON. Throws FormatError
    // when `list` is not an array or holds something other than an object.
    static std::vector<Server> fromListServer(const nlohmann::ordered_json &list);

    bool operator==(const Server &) const = default;
};

// Appends `text` as a JSON string, byte for byte as nlohmann's
// dump(-1, ' ', false, error_handler_t::replace) writes it.
void appendJsonString(std::string &out, std::string_view text);

}
