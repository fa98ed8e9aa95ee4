#pragma once

#include <stdexcept>
#include <string>

namespace tovana {

// The builder's failure; what() is the user-facing reason, written to follow
// "Không thể tạo cấu hình: ".
class XrayConfigBuildException : public std::runtime_error {
public:
    explicit XrayConfigBuildException(const std::string &message);

    std::string message() const;

    // Where `error` came from, for the debug log: the type of the error and of
    // every error nested in it, outermost first ("tovana::X <- tovana::Y").
    // Types only: the texts of inner errors may quote a link.
    static std::string originOf(const std::exception &error);
};

}
