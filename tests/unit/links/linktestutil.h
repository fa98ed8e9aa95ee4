#pragma once

#include "links/v2ray.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace linktest {

inline std::string base64(const std::string &bytes, bool urlSafe = false, bool pad = true)
{
    const char *alphabet = urlSafe ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
                                   : "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        out += {alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], alphabet[v & 63]};
    }
    if (bytes.size() - i == 1) {
        const unsigned v = (unsigned char)bytes[i] << 16;
        out += {alphabet[v >> 18], alphabet[(v >> 12) & 63]};
        if (pad)
            out += "==";
    } else if (bytes.size() - i == 2) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += {alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63]};
        if (pad)
            out += "=";
    }
    return out;
}

// A vmess:// link around the given JSON object.
inline std::string vmess(const nlohmann::ordered_json &payload)
{
    return "vmess://" + base64(payload.dump());
}

inline nlohmann::ordered_json outbound(const std::string &link)
{
    return tovana::V2ray::parseFromURL(link)->outbound1();
}

// The proxy outbound as the core sees it (nulls removed).
inline nlohmann::ordered_json cleanOutbound(const std::string &link)
{
    return tovana::V2RayURL::removeNulls(outbound(link));
}

inline std::string dataDir()
{
    const char *root = std::getenv("TOVANA_SOURCE_DIR");
    return std::string(root ? root : "") + "/tests/data/links";
}

inline std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The message of the exception thrown by parseFromURL, "" when none.
inline std::string rejection(const std::string &link)
{
    try {
        tovana::V2ray::parseFromURL(link);
    } catch (const std::exception &e) {
        return e.what();
    }
    return std::string();
}

}
