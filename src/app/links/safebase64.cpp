#include "links/safebase64.h"

#include "links/errors.h"
#include "links/textcodec.h"

#include <array>

namespace tovana::Utils {

namespace {

constexpr std::array<signed char, 256> makeTable()
{
    std::array<signed char, 256> t{};
    for (auto &v : t)
        v = -1;
    const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    return t;
}

constexpr auto kTable = makeTable();

// Standard Base64 with mandatory padding; the length is a multiple of 4.
std::string decodeStandard(const std::string &text)
{
    const std::size_t n = text.size();
    if (n % 4 != 0)
        throw FormatError("Invalid length, must be multiple of four");
    std::size_t padding = 0;
    while (padding < n && padding < 3 && text[n - 1 - padding] == '=')
        ++padding;
    if (padding > 2)
        throw FormatError("Invalid padding character");
    std::string out;
    out.reserve(n / 4 * 3);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (std::size_t i = 0; i < n - padding; ++i) {
        const signed char v = kTable[static_cast<unsigned char>(text[i])];
        if (v < 0)
            throw FormatError("Invalid character (at character " + std::to_string(i) + ")");
        buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

}

std::string safeBase64Decode(const std::string &text)
{
    std::string normalized = text;
    for (char &c : normalized) {
        if (c == '-')
            c = '+';
        else if (c == '_')
            c = '/';
    }
    while (normalized.size() % 4 != 0)
        normalized.push_back('=');
    std::string decoded = decodeStandard(normalized);
    if (!textcodec::isValidUtf8(decoded))
        throw FormatError("Invalid UTF-8 in decoded Base64");
    return decoded;
}

}
