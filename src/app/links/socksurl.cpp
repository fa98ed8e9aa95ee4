#include "links/socksurl.h"

namespace tovana {

SocksURL::SocksURL(const std::string &url)
    : PlainProxyURL(url, "socks://", "url is invalid: socks credentials", "socks")
{
}

}
