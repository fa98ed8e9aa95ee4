#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace tovana::Utils {

// The text parsed as a JSON object; none for absent text, text that does not
// parse, or a JSON value other than an object.
std::optional<nlohmann::ordered_json> tryMap(const std::optional<QString> &text);

// The value of `key` in `object` as text: a string as it is, any other value
// in its JSON form; none when the key is absent or null.
std::optional<QString> textOf(const nlohmann::ordered_json &object, const char *key);

}
