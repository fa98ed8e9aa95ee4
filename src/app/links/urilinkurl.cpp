#include "links/urilinkurl.h"

#include "links/errors.h"

namespace tovana {

namespace {

ShareUri parseWithPrefix(const std::string &url, std::string_view prefix)
{
    if (url.compare(0, prefix.size(), prefix) != 0)
        throw InvalidArgument("url is invalid");
    return ShareUri::parse(url);
}

}

UriLinkURL::UriLinkURL(const std::string &url, std::string_view prefix)
    : V2RayURL(url)
    , _uri(parseWithPrefix(url, prefix))
{
}

std::string UriLinkURL::remark() const
{
    return _uri.remark();
}

std::string UriLinkURL::address() const
{
    return _uri.host();
}

int UriLinkURL::port() const
{
    return _uri.port();
}

std::optional<std::string> UriLinkURL::param(const std::map<std::string, std::string> &query, const char *key)
{
    const auto it = query.find(key);
    if (it == query.end())
        return std::nullopt;
    return it->second;
}

std::string UriLinkURL::param(const std::map<std::string, std::string> &query, const char *key,
                              const std::string &defaultValue)
{
    return param(query, key).value_or(defaultValue);
}

void UriLinkURL::populateFromQuery(const std::map<std::string, std::string> &query,
                                   const std::string &securityDefault)
{
    const std::string host = populateTransportSettings(
        param(query, "type", "tcp"), param(query, "headerType"), param(query, "host"), param(query, "path"),
        param(query, "seed"), param(query, "quicSecurity"), param(query, "key"), param(query, "mode"),
        param(query, "serviceName"));
    populateTlsSettings(param(query, "security", securityDefault), param(query, "sni", host),
                        param(query, "fp", "chrome"), param(query, "alpn"), allowInsecure(), param(query, "pcs"),
                        param(query, "pbk", ""), param(query, "sid", ""), param(query, "spx", ""));
}

}
