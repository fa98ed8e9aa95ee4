#pragma once

#include "links/hysteriaurl.h"

namespace tovana {

// "hysteria://" links: Hysteria version 1.
class H1XrayURL : public HysteriaURL {
public:
    explicit H1XrayURL(const std::string &url);
};

}
