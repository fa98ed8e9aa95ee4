/*
 * Converts hidden text to UTF-8 and back; each byte is written as two characters from a 16-entry
 * alphabet, high half first. The constructor parses the table once and prepares two aids. One is a
 * flag saying every character takes three bytes of UTF-8, which lets decode() try decodeUniform
 * first. The other is a direct lookup array, built when the code points span fewer than 65536
 * values. Both decoding paths map characters through valueOf and refuse output that is not valid
 * UTF-8.
 */
#include "account/hiddentext.h"

#include "account/payloadtext.h"
#include "links/errors.h"
#include "links/textcodec.h"

#include <algorithm>
#include <vector>

namespace tovana {

namespace {

constexpr std::size_t kMaxLookupSpan = 1 << 16;

// Next code point of valid UTF-8 text at `i`; advances `i`.
char32_t nextCodePoint(std::string_view text, std::size_t &i)
{
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // A lead byte 110xxxxx gives 2 bytes, 1110xxxx gives 3, and anything else 4; callers pass only
    // validated UTF-8, so no bounds are checked.
    int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    char32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (int k = 1; k < len; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += len;
    return cp;
}

void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}

HiddenText::HiddenText(std::string_view tableBase64)
{
    const std::string table = payloadtext::strictBase64Decode(tableBase64);
    // nextCodePoint below relies on this check to stay within the table's bytes.
    if (!textcodec::isValidUtf8(table))
        throw FormatError("Invalid UTF-8 in the hidden-text table");
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < table.size();)
        points.push_back(nextCodePoint(table, i));
    if (points.size() < 16)
        throw FormatError("Bảng visible không đủ 16 ký tự (len=" + std::to_string(points.size()) + ").");
    // Only the first 16 code points are used; any further ones are ignored.
    std::copy_n(points.begin(), 16, _alphabet.begin());

    // The range U+0800 to U+FFFF, minus the surrogates, is exactly what UTF-8 writes in three
    // bytes.
    _uniform3 = std::all_of(_alphabet.begin(), _alphabet.end(),
                            [](char32_t cp) { return cp >= 0x800 && cp < 0x10000 && !(cp >= 0xD800 && cp <= 0xDFFF); });
    const auto [lo, hi] = std::minmax_element(_alphabet.begin(), _alphabet.end());
    // An alphabet spanning U+200B to U+206F needs a 101-entry lookup, each byte holding a value or
    // the filler -1; a wider span falls back to the linear scan in valueOf.
    if (*hi - *lo < kMaxLookupSpan) {
        _low = *lo;
        _lookup.assign(*hi - *lo + 1, static_cast<char>(-1));
        // Later duplicates never shadow the first position of a code point.
        for (int v = 15; v >= 0; --v)
            _lookup[_alphabet[v] - _low] = static_cast<char>(v);
    }
}

int HiddenText::valueOf(char32_t cp) const
{
    if (!_lookup.empty()) {
        if (cp < _low || cp - _low >= _lookup.size())
            return -1;
        // Casting back through signed char turns the filler byte into -1.
        return static_cast<signed char>(_lookup[cp - _low]);
    }
    for (int v = 0; v < 16; ++v) {
        if (_alphabet[v] == cp)
            return v;
    }
    return -1;
}

std::string HiddenText::decode(std::string_view input) const
{
    if (auto fast = decodeUniform(input))
        return std::move(*fast);

    // Malformed UTF-8 counts as U+FFFD, which is never a table character.
    std::string repaired;
    std::string_view text = input;
    if (!textcodec::isValidUtf8(text)) {
        repaired = payloadtext::toUtf8Lossy(text);
        text = repaired;
    }
    // Counts code points by counting every byte that is not a 10xxxxxx continuation byte.
    std::size_t count = 0;
    for (char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (count % 2 != 0)
        throw FormatError("Chuỗi mã hoá không hợp lệ (độ dài rune lẻ).");
    std::string bytes;
    bytes.reserve(count / 2);
    std::size_t i = 0;
    // Each pair of code points gives one byte; `pos` counts code points, so the error reports the
    // position of the pair's first character.
    for (std::size_t pos = 0; pos < count; pos += 2) {
        const int hi = valueOf(nextCodePoint(text, i));
        const int lo = valueOf(nextCodePoint(text, i));
        if (hi < 0 || lo < 0)
            throw FormatError("Gặp ký tự không thuộc bảng visible tại vị trí " + std::to_string(pos) + ".");
        bytes.push_back(static_cast<char>(hi * 16 + lo));
    }
    // Decoded bytes that are not valid UTF-8 are refused rather than passed on.
    if (!textcodec::isValidUtf8(bytes))
        throw FormatError("Invalid UTF-8 in hidden text");
    return bytes;
}

std::optional<std::string> HiddenText::decodeUniform(std::string_view text) const
{
    // When every table character takes three bytes of UTF-8 (the invisible
    // characters of the Basic Multilingual Plane do), well-formed input is a
    // run of three-byte groups and can be read without scanning code points.
    // Anything unexpected leaves the exact reading to the general path.
    if (!_uniform3 || text.size() % 6 != 0)
        return std::nullopt;
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    // Each output byte comes from six input bytes, and the length check above guarantees a whole
    // number of them.
    std::string bytes(text.size() / 6, '\0');
    for (std::size_t i = 0, o = 0; i < text.size(); i += 6, ++o) {
        // Both characters need a 1110xxxx lead byte and two continuation bytes; anything else is
        // left to the general path.
        if ((p[i] & 0xF0) != 0xE0 || (p[i + 3] & 0xF0) != 0xE0 || (p[i + 1] & 0xC0) != 0x80 || (p[i + 2] & 0xC0) != 0x80
            || (p[i + 4] & 0xC0) != 0x80 || (p[i + 5] & 0xC0) != 0x80)
            return std::nullopt;
        const char32_t a = (char32_t(p[i] & 0x0F) << 12) | (char32_t(p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
        const char32_t b = (char32_t(p[i + 3] & 0x0F) << 12) | (char32_t(p[i + 4] & 0x3F) << 6) | (p[i + 5] & 0x3F);
        const int hi = valueOf(a);
        const int lo = valueOf(b);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes[o] = static_cast<char>(hi * 16 + lo);
    }
    // On any nullopt the general path repeats the reading and throws its own error.
    if (!textcodec::isValidUtf8(bytes))
        return std::nullopt;
    return bytes;
}

std::string HiddenText::encode(std::string_view bytes) const
{
    std::string out;
    // Exactly six bytes per input byte when every alphabet character takes three bytes of UTF-8.
    out.reserve(bytes.size() * 6);
    for (unsigned char b : bytes) {
        // Byte 0x41 is written as _alphabet[4] followed by _alphabet[1].
        appendUtf8(out, _alphabet[b >> 4]);
        appendUtf8(out, _alphabet[b & 0x0F]);
    }
    return out;
}

std::string giaima(std::string_view text, std::string_view tableBase64)
{
    // A new HiddenText is built on each call, so the table is decoded and checked every time.
    return HiddenText(tableBase64).decode(text);
}

}
