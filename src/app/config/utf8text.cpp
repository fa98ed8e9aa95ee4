/*
 * Decodes UTF-8 one character at a time, treating any malformed byte as a one-byte character. The
 * trimming, counting, prefix and ellipsis helpers all build on that single decoder, so cuts land
 * on character boundaries and bad input never stops a scan.
 */
#include "config/utf8text.h"

namespace tovana {

namespace {

// Length in bytes of the character that starts at `i`, and its code point.
// A byte that does not start a well-formed sequence is one character of its own.
std::size_t decodeAt(std::string_view text, std::size_t i, char32_t &cp)
{
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t len = 1;
    // Lead bytes F0 to F4 start four bytes, E0 to EF three and C2 to DF two; 80 to C1 and F5 to FF
    // stand alone. For example, 0xC3 0xA9 decodes to U+00E9 with length 2.
    if (b0 >= 0xF0 && b0 <= 0xF4)
        len = 4;
    else if (b0 >= 0xE0)
        len = b0 <= 0xEF ? 3 : 1;
    else if (b0 >= 0xC2)
        len = 2;
    // A sequence cut off by the end of the text is also reported as one raw byte.
    if (len == 1 || i + len > text.size()) {
        cp = b0;
        return 1;
    }
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three and
    // 0x07 for four.
    char32_t value = b0 & (0xFF >> (len + 1));
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) {
            cp = b0;
            return 1;
        }
        value = (value << 6) | (b & 0x3F);
    }
    cp = value;
    return len;
}

bool isSpace(char32_t cp)
{
    switch (cp) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F:
    case 0x205F: case 0x3000: case 0xFEFF:
        return true;
    default:
        return cp >= 0x2000 && cp <= 0x200A;
    }
}

}

std::string Utf8Text::trim(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = 0;
    bool seen = false;
    // One forward pass records where the first non-space character starts and where the last one
    // ends.
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const auto n = decodeAt(text, i, cp);
        if (!isSpace(cp)) {
            if (!seen)
                begin = i;
            seen = true;
            end = i + n;
        }
        i += n;
    }
    // An empty or all-space text gives an empty string.
    return seen ? std::string(text.substr(begin, end - begin)) : std::string();
}

std::size_t Utf8Text::length(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        char32_t cp = 0;
        i += decodeAt(text, i, cp);
    }
    return count;
}

std::string Utf8Text::left(std::string_view text, std::size_t count)
{
    std::size_t i = 0;
    for (std::size_t n = 0; n < count && i < text.size(); ++n) {
        char32_t cp = 0;
        i += decodeAt(text, i, cp);
    }
    return std::string(text.substr(0, i));
}

std::string Utf8Text::ellipsize(std::string_view text, std::size_t max)
{
    if (length(text) <= max)
        return std::string(text);
    // For example, a 10-character name with max 8 becomes its first 5 characters plus "...", 8
    // characters in all.
    return left(text, max >= 3 ? max - 3 : 0) + "...";
}

}
