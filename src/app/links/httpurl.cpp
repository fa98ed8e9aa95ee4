#include "links/httpurl.h"

namespace tovana {

HttpURL::HttpURL(const std::string &url)
    : PlainProxyURL(url, "http://", "url is invalid: http credentials", "http")
{
}

}
