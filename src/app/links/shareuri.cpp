#include "links/shareuri.h"

#include "links/errors.h"
#include "links/textcodec.h"

#include <uriparser/Uri.h>

namespace tovana {

namespace {

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Characters RFC 3986 allows in a fragment besides escapes.
bool isFragmentChar(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '-': case '.': case '_': case '~':
    case '!': case '$': case '&': case '\'': case '(': case ')':
    case '*': case '+': case ',': case ';': case '=':
    case ':': case '@': case '/': case '?':
        return true;
    default:
        return false;
    }
}

// Escapes what a fragment may not hold; valid escapes are kept as they are.
std::string escapeFragment(std::string_view fragment)
{
    static const char *hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(fragment.size());
    for (std::size_t i = 0; i < fragment.size(); ++i) {
        const auto c = static_cast<unsigned char>(fragment[i]);
        if (c == '%' && i + 2 < fragment.size() && isHex(fragment[i + 1]) && isHex(fragment[i + 2])) {
            out.push_back('%');
        } else if (isFragmentChar(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0x0F]);
        }
    }
    return out;
}

std::string rangeText(const UriTextRangeA &range)
{
    if (range.first == nullptr || range.afterLast == nullptr)
        return std::string();
    return std::string(range.first, range.afterLast);
}

struct UriHolder {
    UriUriA uri{};
    bool parsed = false;
    ~UriHolder()
    {
        if (parsed)
            uriFreeUriMembersA(&uri);
    }
};

}

ShareUri ShareUri::parse(const std::string &text)
{
    std::string normalized = text;
    const std::size_t hash = text.find('#');
    if (hash != std::string::npos)
        normalized = text.substr(0, hash + 1) + escapeFragment(std::string_view(text).substr(hash + 1));

    UriHolder holder;
    const char *errorPos = nullptr;
    const char *first = normalized.data();
    const char *afterLast = first + normalized.size();
    if (uriParseSingleUriExA(&holder.uri, first, afterLast, &errorPos) != URI_SUCCESS)
        throw InvalidArgument("url is invalid");
    holder.parsed = true;

    ShareUri result;
    result._scheme = rangeText(holder.uri.scheme);
    if (result._scheme.empty())
        throw InvalidArgument("url is invalid");
    result._userInfo = rangeText(holder.uri.userInfo);
    result._host = rangeText(holder.uri.hostText);
    const std::string portText = rangeText(holder.uri.portText);
    if (!portText.empty()) {
        // The parser guarantees digits; a port beyond the TCP range is no port at all.
        const auto value = textcodec::parseInt(portText);
        if (!value || *value < 0 || *value > 65535)
            throw InvalidArgument("url is invalid");
        result._port = static_cast<int>(*value);
    }
    result._hasQuery = holder.uri.query.first != nullptr;
    result._query = rangeText(holder.uri.query);
    if (holder.uri.fragment.first != nullptr)
        result._fragment = rangeText(holder.uri.fragment);
    return result;
}

std::string ShareUri::remark() const
{
    if (!_fragment)
        return std::string();
    std::string text;
    text.reserve(_fragment->size());
    for (char c : *_fragment) {
        if (c == '+')
            text += "%20";
        else
            text.push_back(c);
    }
    return textcodec::percentDecode(text);
}

std::map<std::string, std::string> ShareUri::queryParameters() const
{
    if (!_hasQuery)
        return {};
    return textcodec::decodeForm(_query);
}

}
