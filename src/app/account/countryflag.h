#pragma once

#include <optional>
#include <string>

namespace tovana {

// The first pair of neighbouring regional indicator symbols in `text`, read
// as two letters ("JP"); nullopt when there is none.
std::optional<std::string> emojiToCountryCode(const std::string &text);

// The country code of a server name: its flag emoji, else the first listed
// place-name fragment it contains (compared in lower case); nullopt otherwise.
std::optional<std::string> parseFlagFromName(const std::string &name);

}
