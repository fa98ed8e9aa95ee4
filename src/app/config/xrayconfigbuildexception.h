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
};

}
