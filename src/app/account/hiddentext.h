#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tovana {

// The hidden-text layer of node lists: every byte written as two characters
// that render as nothing, the high half first. The alphabet is a table of 16
// distinct code points; the one at position i stands for the value i.
class HiddenText {
public:
    // `tableBase64` is the Base64 form of the table's UTF-8 text. Throws
    // FormatError when it does not decode or holds fewer than 16 code points.
    explicit HiddenText(std::string_view tableBase64);

    // Decodes `text` into its UTF-8 text. Throws FormatError.
    std::string decode(std::string_view text) const;
    // The inverse of decode().
    std::string encode(std::string_view bytes) const;

    const std::array<char32_t, 16> &alphabet() const { return _alphabet; }

private:
    int valueOf(char32_t cp) const;
    // The common case of a table of three-byte characters; nullopt when the
    // input needs the general reading (which also reports the faults).
    std::optional<std::string> decodeUniform(std::string_view text) const;

    std::array<char32_t, 16> _alphabet{};
    // Direct lookup over [_low, _low + _lookup.size()) when the table is compact.
    char32_t _low = 0;
    std::string _lookup;
    bool _uniform3 = false;
};

// Decodes hidden text with the given table (Base64 of its UTF-8 text). Throws FormatError.
std::string giaima(std::string_view text, std::string_view tableBase64);

}
