#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string_view>

namespace tovana {

// The deepest nesting accepted in JSON that comes from outside the program
// (panel answers, node-list hosts, update checks, the public-IP service,
// imported configurations). Real documents nest a dozen levels at most;
// copying, writing out or walking a value recurses once per level, so deeper
// input is refused while it is read, before anything that deep is built.
inline constexpr int kMaxJsonDepth = 128;

// Thrown while reading input that nests deeper than kMaxJsonDepth.
class JsonTooDeep : public std::runtime_error {
public:
    JsonTooDeep()
        : std::runtime_error("JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels")
    {
    }
};

// The parser callback that stops reading with JsonTooDeep past kMaxJsonDepth.
template <typename Json = nlohmann::ordered_json>
typename Json::parser_callback_t jsonDepthGuard()
{
    return [](int depth, typename Json::parse_event_t, Json &) {
        if (depth > kMaxJsonDepth)
            throw JsonTooDeep();
        return true;
    };
}

// `text` read as JSON within the depth limit. Throws JsonTooDeep, or the
// parser's parse_error for text that is not JSON.
template <typename Json = nlohmann::ordered_json>
Json parseJsonWithinDepth(std::string_view text)
{
    return Json::parse(text.begin(), text.end(), jsonDepthGuard<Json>());
}

// `text` read as JSON; none when it is not JSON or nests too deep. The one way
// to read JSON received from outside.
template <typename Json = nlohmann::ordered_json>
std::optional<Json> parseExternalJson(std::string_view text)
{
    // Text that is not JSON is common (an HTML error page, a stored value of
    // another kind) and is told apart without throwing; only the depth guard
    // throws.
    try {
        Json value = Json::parse(text.begin(), text.end(), jsonDepthGuard<Json>(), /*allow_exceptions=*/false);
        if (value.is_discarded())
            return std::nullopt;
        return value;
    } catch (const JsonTooDeep &) {
        return std::nullopt;
    } catch (const nlohmann::json::exception &) {
        return std::nullopt;
    }
}

}
