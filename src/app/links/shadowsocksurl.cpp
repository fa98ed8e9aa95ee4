#include "links/shadowsocksurl.h"

#include "links/errors.h"
#include "links/safebase64.h"
#include "links/textcodec.h"

#include <array>
#include <string_view>

namespace tovana {

using nlohmann::ordered_json;

namespace {

constexpr std::array<std::string_view, 18> kMethods = {
    "aes-128-gcm",   "aes-256-gcm",   "chacha20-ietf-poly1305",  "xchacha20-ietf-poly1305",
    "none",          "plain",         "2022-blake3-aes-128-gcm", "2022-blake3-aes-256-gcm",
    "2022-blake3-chacha20-poly1305",  "aes-128-cfb",             "aes-192-cfb",
    "aes-256-cfb",   "aes-128-ctr",   "aes-192-ctr",             "aes-256-ctr",
    "rc4-md5",       "chacha20-ietf", "chacha20",
};

}

bool ShadowSocksURL::_isValidMethod(const std::string &method)
{
    for (const auto name : kMethods) {
        if (name == method)
            return true;
    }
    return false;
}

ShadowSocksURL::ShadowSocksURL(const std::string &url)
    : UriLinkURL(url, "ss://")
{
    if (!uri().userInfo().empty()) {
        const std::string credentials = textcodec::percentDecode(uri().userInfo());
        bool done = false;
        const std::size_t colon = credentials.find(':');
        if (colon != std::string::npos) {
            _method = credentials.substr(0, colon);
            _password = credentials.substr(colon + 1);
            done = _isValidMethod(_method);
        }
        if (!done) {
            try {
                std::string padded = credentials;
                while (padded.size() % 4 != 0)
                    padded.push_back('=');
                const std::string decoded = Utils::safeBase64Decode(padded);
                const std::size_t sep = decoded.find(':');
                if (sep != std::string::npos) {
                    _method = decoded.substr(0, sep);
                    _password = decoded.substr(sep + 1);
                }
            } catch (const std::exception &) {
                // Not Base64 either: keep what the plain form gave.
            }
        }
    }

    const auto query = uri().queryParameters();
    if (!query.empty())
        populateFromQuery(query, "");

    if (uri().host().empty() || !_isValidMethod(_method)
        || (_password.empty() && _method != "none" && _method != "plain"))
        throw InvalidArgument("url is invalid: shadowsocks missing host/method/password");
}

ordered_json ShadowSocksURL::outbound1() const
{
    return proxyOutbound(commonStreamSettings());
}

ordered_json ShadowSocksURL::takeOutbound1()
{
    return proxyOutbound(takeCommonStreamSettings());
}

ordered_json ShadowSocksURL::proxyOutbound(ordered_json streamSettings) const
{
    ordered_json server = jsonObject(5);
    server["address"] = address();
    server["method"] = _method;
    server["password"] = _password;
    server["port"] = port();
    server["level"] = 8;
    return streamOutbound("shadowsocks", "servers", std::move(server), std::move(streamSettings));
}

}
