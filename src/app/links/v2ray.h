#pragma once

#include "links/v2rayurl.h"

#include <memory>
#include <string>

namespace tovana::V2ray {

// Picks the link kind by its scheme (compared in lower case) and constructs it.
// Throws InvalidArgument ("url is invalid - " + scheme for an unknown scheme, or the
// kind's own "url is invalid..." message); Base64/UTF-8 decoder failures of a kind
// arrive as FormatError. Nothing else escapes.
std::unique_ptr<V2RayURL> parseFromURL(const std::string &url);

}
