#include "links/trojanurl.h"

#include "links/errors.h"
#include "links/textcodec.h"

namespace tovana {

using nlohmann::ordered_json;

TrojanURL::TrojanURL(const std::string &url)
    : UriLinkURL(url, "trojan://")
{
    if (uri().host().empty() || uri().userInfo().empty())
        throw InvalidArgument("url is invalid: trojan missing host or password");
    _query = uri().queryParameters();
    populateFromQuery(_query, "tls");
    _flow = param(_query, "flow", "");
}

ordered_json TrojanURL::outbound1() const
{
    return proxyOutbound(commonStreamSettings());
}

ordered_json TrojanURL::takeOutbound1()
{
    return proxyOutbound(takeCommonStreamSettings());
}

ordered_json TrojanURL::proxyOutbound(ordered_json streamSettings) const
{
    ordered_json server = jsonObject(5);
    server["address"] = address();
    server["port"] = port();
    // The password goes to the core exactly as written in the link.
    server["password"] = uri().userInfo().empty() ? std::string("unknown-password") : uri().userInfo();
    server["level"] = textcodec::parseInt(param(_query, "level", "")).value_or(8);
    if (!_flow.empty())
        server["flow"] = _flow;
    return streamOutbound("trojan", "servers", std::move(server), std::move(streamSettings));
}

}
