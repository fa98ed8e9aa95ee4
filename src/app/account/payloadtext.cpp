/*
 * Byte and text codecs of the node-list import. They are a strict Base64 decoder that reads both
 * alphabets through one 256-entry lookup table, a standard-alphabet encoder and a lossy UTF-8
 * repair. safeDecodeBase64 combines the decoder with a UTF-8 check and falls back to its input.
 */
#include "account/payloadtext.h"

#include "links/errors.h"
#include "links/textcodec.h"

#include <array>
#include <cstdint>

namespace tovana::payloadtext {

namespace {

constexpr std::array<signed char, 256> makeTable()
{
    std::array<signed char, 256> t{};
    for (auto &v : t)
        v = -1;
    const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    // '-' and '_' decode like '+' and '/', so URL-safe text uses the same table. Every other byte
    // outside the alphabet stays -1 and is refused.
    t[static_cast<unsigned char>('-')] = 62;
    t[static_cast<unsigned char>('_')] = 63;
    return t;
}

constexpr auto kDecode = makeTable();
constexpr char kEncode[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}

std::string strictBase64Decode(std::string_view text)
{
    const std::size_t n = text.size();
    if (n % 4 != 0)
        throw FormatError("Invalid length, must be multiple of four");
    std::size_t padding = 0;
    // At most two trailing '=' count as padding. A third '=', or one inside the text, reaches the
    // loop and fails as an invalid character.
    while (padding < 2 && padding < n && text[n - 1 - padding] == '=')
        ++padding;
    const std::size_t data = n - padding;
    if (padding > 0 && data % 4 == 1)
        throw FormatError("Invalid padding");
    std::string out;
    out.reserve(n / 4 * 3);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (std::size_t i = 0; i < data; ++i) {
        const signed char v = kDecode[static_cast<unsigned char>(text[i])];
        if (v < 0)
            throw FormatError("Invalid character at position " + std::to_string(i));
        // Four characters give 24 bits, or three bytes: "QUJD" decodes to "ABC". Bits left after
        // the last whole byte are dropped, so "QQ==" gives one byte and discards 4 bits.
        buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

std::string base64Encode(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (std::uint32_t(p[i]) << 16) | (std::uint32_t(p[i + 1]) << 8) | p[i + 2];
        out.push_back(kEncode[(v >> 18) & 63]);
        out.push_back(kEncode[(v >> 12) & 63]);
        out.push_back(kEncode[(v >> 6) & 63]);
        out.push_back(kEncode[v & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        // With one byte left, the output is two characters and "==", so "A" encodes as "QQ==".
        const std::uint32_t v = std::uint32_t(p[i]) << 16;
        out.push_back(kEncode[(v >> 18) & 63]);
        out.push_back(kEncode[(v >> 12) & 63]);
        out.append("==");
    } else if (rest == 2) {
        const std::uint32_t v = (std::uint32_t(p[i]) << 16) | (std::uint32_t(p[i + 1]) << 8);
        out.push_back(kEncode[(v >> 18) & 63]);
        out.push_back(kEncode[(v >> 12) & 63]);
        out.push_back(kEncode[(v >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

std::string toUtf8Lossy(std::string_view bytes)
{
    if (textcodec::isValidUtf8(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t len = textcodec::utf8SequenceLength(p + i, bytes.size() - i);
        // A malformed byte becomes the UTF-8 form of U+FFFD, and reading resumes at the next byte,
        // so each bad byte gets its own replacement.
        if (len == 0) {
            out.append("\xEF\xBF\xBD");
            ++i;
        } else {
            out.append(bytes.data() + i, len);
            i += len;
        }
    }
    return out;
}

}

namespace tovana::Utils {

std::string safeDecodeBase64(const std::string &text)
{
    return safeDecodeBase64(std::string(text));
}

std::string safeDecodeBase64(std::string &&text)
{
    try {
        std::string decoded = payloadtext::strictBase64Decode(text);
        // Valid Base64 that is not UTF-8 stays undecoded: "abcd" decodes to bytes that are not
        // UTF-8, so "abcd" comes back unchanged.
        if (!textcodec::isValidUtf8(decoded))
            return std::move(text);
        return decoded;
    } catch (const FormatError &) {
        return std::move(text);
    }
}

}
