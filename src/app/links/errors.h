#pragma once

#include <stdexcept>
#include <string>

namespace tovana {

// A value that cannot be used as given (a rejected share link, an out-of-range
// argument). The message is shown or logged as it stands.
class InvalidArgument : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Text that does not have the expected format (Base64, JSON, hidden text...).
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A required value is missing from otherwise well-formed input.
class MissingValue : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}
