#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Small text helpers shared by the link kinds. All are pure and bounded by the
// size of their input.
namespace tovana::textcodec {

// Length of the well-formed UTF-8 sequence that starts at p (1 for ASCII),
// 0 when it is malformed: a stray or invalid byte, overlong, a surrogate,
// beyond U+10FFFF, or cut short by `left` (at least 1).
inline std::size_t utf8SequenceLength(const unsigned char *p, std::size_t left)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    std::size_t len = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0)
            lo = 0xA0;
        else if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    if (left < len || p[1] < lo || p[1] > hi)
        return 0;
    for (std::size_t k = 2; k < len; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
    }
    return len;
}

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
