#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Small text helpers shared by the link kinds. All are pure and bounded by the
// size of their input.
namespace tovana::textcodec {

bool isValidUtf8(std::string_view text);

// Decodes %XX escapes (and "+" as a space when plusAsSpace). The result must be
// UTF-8: throws FormatError otherwise, InvalidArgument for a malformed escape.
std::string percentDecode(std::string_view text, bool plusAsSpace = false);

// Splits a query as an HTML form: "&"-separated, "+" is a space, escapes
// decoded, a key without "=" maps to "", the last of repeated keys wins.
std::map<std::string, std::string> decodeForm(std::string_view query);

// Whitespace trimmed from both ends (ASCII whitespace).
std::string trim(std::string_view text);

std::string toLower(std::string_view text);

// Splits at every separator; pieces kept as they are, empty ones included.
std::vector<std::string> split(std::string_view text, char separator);

// A decimal integer with optional surrounding whitespace and sign; nullopt when
// the text is anything else or does not fit in 64 bits.
std::optional<std::int64_t> parseInt(std::string_view text);

}
