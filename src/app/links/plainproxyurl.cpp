#include "links/plainproxyurl.h"

#include "links/errors.h"
#include "links/safebase64.h"
#include "links/textcodec.h"

namespace tovana {

using nlohmann::ordered_json;

PlainProxyURL::PlainProxyURL(const std::string &url, std::string_view prefix, const char *credentialsError,
                             std::string protocol)
    : UriLinkURL(url, prefix)
    , _protocol(std::move(protocol))
{
    if (uri().host().empty())
        throw InvalidArgument("url is invalid: missing host");
    if (uri().userInfo().empty())
        return;
    std::string credentials = textcodec::percentDecode(uri().userInfo());
    if (credentials.find(':') == std::string::npos)
        credentials = Utils::safeBase64Decode(credentials);
    const std::size_t colon = credentials.find(':');
    if (colon == std::string::npos || colon == 0)
        throw InvalidArgument(credentialsError);
    _username = credentials.substr(0, colon);
    _password = credentials.substr(colon + 1);
}

ordered_json PlainProxyURL::outbound1() const
{
    return proxyOutbound(streamSetting.value());
}

ordered_json PlainProxyURL::takeOutbound1()
{
    return proxyOutbound(streamSetting.take());
}

ordered_json PlainProxyURL::proxyOutbound(ordered_json streamSettings) const
{
    ordered_json server = jsonObject(4);
    server["address"] = address();
    server["level"] = 8;
    server["port"] = port();
    if (!_username.empty() && !_password.empty()) {
        ordered_json user = jsonObject(3);
        user["level"] = 8;
        user["user"] = _username;
        user["pass"] = _password;
        server["users"] = ordered_json::array({std::move(user)});
    }

    ordered_json outbound = jsonObject(4);
    outbound["protocol"] = _protocol;
    outbound["settings"] = {{"servers", ordered_json::array({std::move(server)})}};
    outbound["streamSettings"] = std::move(streamSettings);
    outbound["tag"] = "proxy";
    return outbound;
}

}
