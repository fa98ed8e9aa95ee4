#include "links/vlessurl.h"

#include "links/errors.h"
#include "links/textcodec.h"

namespace tovana {

using nlohmann::ordered_json;

VlessURL::VlessURL(const std::string &url)
    : UriLinkURL(url, "vless://")
{
    if (uri().host().empty() || uri().userInfo().empty())
        throw InvalidArgument("url is invalid: vless missing host or id");
    _query = uri().queryParameters();
    populateFromQuery(_query, "");
}

ordered_json VlessURL::outbound1() const
{
    return proxyOutbound(commonStreamSettings());
}

ordered_json VlessURL::takeOutbound1()
{
    return proxyOutbound(takeCommonStreamSettings());
}

ordered_json VlessURL::proxyOutbound(ordered_json streamSettings) const
{
    ordered_json user = jsonObject(5);
    user["id"] = uri().userInfo().empty() ? std::string("unknown-id") : uri().userInfo();
    // level must parse as an integer, else it is 8; security defaults to "auto" and encryption to
    // "none".
    user["level"] = textcodec::parseInt(param(_query, "level", "")).value_or(8);
    user["security"] = param(_query, "security", "auto");
    user["encryption"] = param(_query, "encryption", "none");
    user["flow"] = param(_query, "flow", "");

    ordered_json server = jsonObject(3);
    server["address"] = address();
    server["port"] = port();
    server["users"] = ordered_json::array({std::move(user)});
    return streamOutbound("vless", "vnext", std::move(server), std::move(streamSettings));
}

}
