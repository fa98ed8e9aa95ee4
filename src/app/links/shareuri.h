#pragma once

#include <map>
#include <optional>
#include <string>

namespace tovana {

// The components of a share link read as a generic URI (RFC 3986, strict),
// each as written in the link. Only the fragment is tolerant: characters a URI
// may not hold there (spaces, non-ASCII remarks, a stray "%") are escaped
// before parsing, so a node's display name never makes its link unusable.
class ShareUri {
public:
    // Throws InvalidArgument("url is invalid") when the text is not a URI.
    static ShareUri parse(const std::string &text);

    const std::string &scheme() const { return _scheme; }
    // User-info as written (no percent-decoding); "" when absent.
    const std::string &userInfo() const { return _userInfo; }
    // Host as written; an IPv6 literal without its brackets.
    const std::string &host() const { return _host; }
    // The port of the link, or 443 when it has none.
    int port() const { return _port.value_or(443); }
    bool hasPort() const { return _port.has_value(); }
    const std::string &query() const { return _query; }
    bool hasQuery() const { return _hasQuery; }
    const std::optional<std::string> &fragment() const { return _fragment; }

    // The fragment with "+" read as a space and escapes decoded; "" without a
    // fragment. Throws FormatError when the result is not UTF-8.
    std::string remark() const;
    // The query decoded as an HTML form. Throws FormatError for non-UTF-8 values.
    std::map<std::string, std::string> queryParameters() const;

private:
    std::string _scheme;
    std::string _userInfo;
    std::string _host;
    std::optional<int> _port;
    std::string _query;
    bool _hasQuery = false;
    std::optional<std::string> _fragment;
};

}
