#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace tovana::Utils {

// The text parsed as a JSON object; none for absent text, text that does not
// parse, or a JSON value other than an object.
std::optional<nlohmann::ordered_json> tryMap(const std::optional<QString> &text);

}
