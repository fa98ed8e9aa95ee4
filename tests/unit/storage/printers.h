#pragma once

#include "storage/server.h"

#include <ostream>

namespace tovana {

// Readable failure output for Server comparisons.
inline void PrintTo(const Server &s, std::ostream *os)
{
    *os << s.toJson();
}

}
