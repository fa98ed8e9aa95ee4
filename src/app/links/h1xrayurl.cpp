#include "links/h1xrayurl.h"

namespace tovana {

H1XrayURL::H1XrayURL(const std::string &url)
    : HysteriaURL(url, "hysteria://", "url is invalid: hysteria missing host", 1)
{
}

}
