#include "storage/server.h"

#include "links/errors.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace tovana {

namespace {

using json = nlohmann::ordered_json;

json orNull(const std::optional<std::string> &v)
{
    return v ? json(*v) : json(nullptr);
}

std::optional<std::string> optionalText(const json &map, const char *key)
{
    auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

std::optional<qint64> optionalWhole(const json &map, const char *key)
{
    auto it = map.find(key);
    if (it == map.end())
        return std::nullopt;
    if (it->is_number_unsigned()) {
        const auto u = it->get<std::uint64_t>();
        if (u <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return qint64(u);
        return std::nullopt;
    }
    if (it->is_number_integer())
        return it->get<qint64>();
    if (it->is_number_float()) {
        const double d = it->get<double>();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e18)
            return qint64(d);
    }
    return std::nullopt;
}

}

nlohmann::ordered_json Server::toMap() const
{
    json map = json::object();
    map["name"] = orNull(name);
    map["info"] = orNull(info);
    map["data"] = orNull(data);
    map["flag"] = orNull(flag);
    map["ping"] = ping ? json(*ping) : json(nullptr);
    return map;
}

std::string Server::toJson() const
{
    // Replace malformed UTF-8 instead of throwing; the share link is kept as far as it is text.
    return toMap().dump(-1, ' ', false, json::error_handler_t::replace);
}

Server Server::fromJSON(const nlohmann::ordered_json &map)
{
    if (!map.is_object())
        throw FormatError("server entry is not a JSON object");
    Server s;
    s.info = optionalText(map, "info");
    s.name = optionalText(map, "name");
    s.data = optionalText(map, "data");
    s.flag = optionalText(map, "flag");
    s.ping = optionalWhole(map, "ping");
    return s;
}

std::vector<Server> Server::fromListServer(const nlohmann::ordered_json &list)
{
    if (!list.is_array())
        throw FormatError("server list is not a JSON array");
    std::vector<Server> out;
    out.reserve(list.size());
    for (const auto &map : list)
        out.push_back(fromJSON(map));
    return out;
}

}
