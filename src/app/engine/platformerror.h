#pragma once

#include <stdexcept>

namespace tovana {

// A connection mode cannot be applied on this machine: no backend for it, or
// the program it needs could not be started. The message is meant for the
// log line "startVPN error: ..." as it stands.
class PlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}
