#pragma once

#include "links/plainproxyurl.h"

namespace tovana {

// "http://[USER:PASS@]host:port#remark"
class HttpURL : public PlainProxyURL {
public:
    explicit HttpURL(const std::string &url);
};

}
