#pragma once

#include <string>

namespace tovana::Utils {

// Tolerant Base64: accepts the URL-safe alphabet and missing "=" padding.
// The decoded bytes must be UTF-8. Throws FormatError otherwise.
std::string safeBase64Decode(const std::string &text);

}
