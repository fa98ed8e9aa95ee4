#pragma once

#include "links/plainproxyurl.h"

namespace tovana {

// "socks://[USER:PASS@]host:port#remark"
class SocksURL : public PlainProxyURL {
public:
    explicit SocksURL(const std::string &url);
};

}
