/*
 * Picks the parser for a share link. The scheme is the text before the first "://", or the whole
 * link when there is none; it is lower-cased and compared with nine known schemes. The matching
 * kind's constructor receives the untouched link.
 */
#include "links/v2ray.h"

#include "links/errors.h"
#include "links/h1xrayurl.h"
#include "links/h2xrayurl.h"
#include "links/httpurl.h"
#include "links/shadowsocksurl.h"
#include "links/socksurl.h"
#include "links/textcodec.h"
#include "links/trojanurl.h"
#include "links/vlessurl.h"
#include "links/vmessurl.h"
#include "links/wireguardurl.h"

namespace tovana::V2ray {

std::unique_ptr<V2RayURL> parseFromURL(const std::string &url)
{
    const std::size_t separator = url.find("://");
    const std::string scheme = textcodec::toLower(separator == std::string::npos ? url : url.substr(0, separator));

    if (scheme == "vmess")
        return std::make_unique<VmessURL>(url);
    if (scheme == "vless")
        return std::make_unique<VlessURL>(url);
    if (scheme == "trojan")
        return std::make_unique<TrojanURL>(url);
    if (scheme == "ss")
        return std::make_unique<ShadowSocksURL>(url);
    if (scheme == "socks")
        return std::make_unique<SocksURL>(url);
    if (scheme == "http")
        return std::make_unique<HttpURL>(url);
    if (scheme == "wireguard")
        return std::make_unique<WireGuardURL>(url);
    if (scheme == "hysteria2")
        return std::make_unique<H2XrayURL>(url);
    if (scheme == "hysteria")
        return std::make_unique<H1XrayURL>(url);
    throw InvalidArgument("url is invalid - " + scheme);
}

}
