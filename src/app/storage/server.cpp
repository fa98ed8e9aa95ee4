/*
 * Converts Server entries to and from JSON. appendJsonString writes a JSON string byte for byte as
 * nlohmann's dump does with replacement of bad UTF-8. appendJson uses it to emit the same text as
 * toMap().dump() without building an ordered_json. fromJSON and fromListServer read entries back
 * through lenient helpers that turn a wrong type into an absent field. They throw FormatError only
 * for an entry that is not an object or a list that is not an array.
 */
#include "storage/server.h"

#include "links/errors.h"
#include "links/textcodec.h"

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
    // A value of another type, null included, counts as missing rather than being converted.
    if (it == map.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

std::optional<qint64> optionalWhole(const json &map, const char *key)
{
    auto it = map.find(key);
    if (it == map.end())
        return std::nullopt;
    // nlohmann keeps large unsigned integers apart; those above qint64's maximum are dropped
    // rather than wrapped into negatives.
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
        // A float counts only when it is finite and whole with a magnitude under 9.0e18, below
        // qint64's limit of about 9.22e18, so the cast cannot overflow. For example, 42.0 gives
        // 42, while 42.5 and 1e19 give nothing.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e18)
            return qint64(d);
    }
    return std::nullopt;
}

void appendOptional(std::string &out, const std::optional<std::string> &value)
{
    if (value)
        appendJsonString(out, *value);
    else
        out += "null";
}

}

void appendJsonString(std::string &out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    const std::size_t start = out.size();
    out.reserve(start + text.size() + 2);
    out.push_back('"');
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        // Runs of bytes that need nothing go over in one piece.
        std::size_t run = i;
        // For the text ab"c, the run "ab" goes over in one append, and then the quote is escaped
        // below.
        while (run < n && p[run] >= 0x20 && p[run] < 0x80 && p[run] != '"' && p[run] != '\\')
            ++run;
        out.append(text.data() + i, run - i);
        i = run;
        if (i == n)
            break;
        const unsigned char c = p[i];
        if (c >= 0x80) {
            // A byte of 0x80 or more starts a multi-byte sequence, which is copied raw when it is
            // complete and valid, since the dump being matched does not escape non-ASCII.
            const std::size_t len = textcodec::utf8SequenceLength(p + i, n - i);
            if (len == 0) {
                // Malformed UTF-8: the library's own replacement rules decide.
                out.resize(start);
                out += json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
                return;
            }
            out.append(text.data() + i, len);
            i += len;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default: {
            const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0x0F]};
            out.append(escape, sizeof escape);
            break;
        }
        }
        ++i;
    }
    out.push_back('"');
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
    std::string out;
    appendJson(out);
    return out;
}

void Server::appendJson(std::string &out) const
{
    // The bytes of toMap().dump(-1, ' ', false, replace): malformed UTF-8 is
    // replaced instead of throwing; the share link is kept as far as it is text.
    out += "{\"name\":";
    appendOptional(out, name);
    out += ",\"info\":";
    appendOptional(out, info);
    out += ",\"data\":";
    appendOptional(out, data);
    out += ",\"flag\":";
    appendOptional(out, flag);
    out += ",\"ping\":";
    // std::to_string prints a whole number in plain decimal, the same digits the library's dump
    // writes for an integer.
    if (ping)
        out += std::to_string(*ping);
    else
        out += "null";
    out += '}';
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
    // An element that is not an object makes fromJSON throw, which aborts the whole list instead
    // of skipping the element.
    for (const auto &map : list)
        out.push_back(fromJSON(map));
    return out;
}

}
