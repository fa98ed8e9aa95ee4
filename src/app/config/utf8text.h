#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Small helpers for the UTF-8 texts the builder shows: names and reasons are
// cut by characters, never inside one.
namespace tovana::Utf8Text {

// The text without leading and trailing white space (ASCII and Unicode spaces,
// and the byte-order mark).
std::string trim(std::string_view text);

// The number of characters (code points); a stray byte counts as one.
std::size_t length(std::string_view text);

// The first `count` characters of the text.
std::string left(std::string_view text, std::size_t count);

// The text whole when it has at most `max` characters, otherwise its first
// `max` - 3 characters followed by "...".
std::string ellipsize(std::string_view text, std::size_t max);

}
