#pragma once

#include <string>
#include <string_view>

// Byte and text helpers of the node-list import. Pure and bounded by their input.
namespace tovana::payloadtext {

// Strict Base64: the standard or the URL-safe alphabet, padding required (the
// length a multiple of four, at most two '=' and only at the end), no
// whitespace. Throws FormatError naming the fault.
std::string strictBase64Decode(std::string_view text);

// Standard alphabet with padding.
std::string base64Encode(std::string_view bytes);

// The bytes as UTF-8, every malformed sequence replaced by U+FFFD.
std::string toUtf8Lossy(std::string_view bytes);

}

namespace tovana::Utils {

// Strict Base64 decode, then strict UTF-8; on any failure the text unchanged.
std::string safeDecodeBase64(const std::string &text);
// The same, handing the text itself back on failure.
std::string safeDecodeBase64(std::string &&text);

}
