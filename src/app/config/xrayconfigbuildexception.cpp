#include "config/xrayconfigbuildexception.h"

namespace tovana {

XrayConfigBuildException::XrayConfigBuildException(const std::string &message)
    : std::runtime_error(message)
{
}

std::string XrayConfigBuildException::message() const
{
    return what();
}

}
