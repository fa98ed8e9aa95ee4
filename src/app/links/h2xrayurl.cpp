#include "links/h2xrayurl.h"

namespace tovana {

H2XrayURL::H2XrayURL(const std::string &url)
    : HysteriaURL(url, "hysteria2://", "url is invalid: hysteria2 missing host", 2)
{
}

}
