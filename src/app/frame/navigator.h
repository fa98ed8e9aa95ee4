#pragma once

#include "frame/routepage.h"

namespace tovana {

// The screen stack, as the window's root shows it.
class Navigator {
public:
    virtual ~Navigator() = default;
    virtual void push(RoutePage page) = 0;
    // Shows `page` in place of the screen on top.
    virtual void replace(RoutePage page) = 0;
    // Shows `page` as the only screen: every screen beneath goes too.
    virtual void replaceAll(RoutePage page) = 0;
    virtual void pop() = 0;
};

}
