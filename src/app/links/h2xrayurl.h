#pragma once

#include "links/hysteriaurl.h"

namespace tovana {

// "hysteria2://" links: Hysteria version 2.
class H2XrayURL : public HysteriaURL {
public:
    explicit H2XrayURL(const std::string &url);
};

}
