/*
 * Builds the config builder's error type and traces where an error came from. originOf walks the
 * chain of nested exceptions by rethrowing each inner one, and joins their demangled type names,
 * outermost first. The walk stops after sixteen levels.
 */
#include "config/xrayconfigbuildexception.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

namespace tovana {

XrayConfigBuildException::XrayConfigBuildException(const std::string &message)
    : std::runtime_error(message)
{
}

std::string XrayConfigBuildException::message() const
{
    return what();
}

namespace {

std::string typeName(const std::type_info &type)
{
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so the unique_ptr frees it with std::free.
    // When status is not 0 or the pointer is null, the raw mangled name is used instead.
    const std::unique_ptr<char, void (*)(void *)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                       std::free);
    std::string text = status == 0 && name ? std::string(name.get()) : std::string(type.name());
    // std::throw_with_nested wraps the thrown type in a library type of its own.
    const std::string wrapper = "std::_Nested_exception<";
    if (text.starts_with(wrapper) && text.ends_with(">"))
        text = text.substr(wrapper.size(), text.size() - wrapper.size() - 1);
    return text;
}

std::string chainOf(const std::exception &error, int depth)
{
    std::string origin = typeName(typeid(error));
    const auto *nested = dynamic_cast<const std::nested_exception *>(&error);
    // The depth bound stops the walk: a chain twenty deep yields the names of levels 0 to 16,
    // seventeen in all.
    if (!nested || !nested->nested_ptr() || depth >= 16)
        return origin;
    try {
        nested->rethrow_nested();
    } catch (const std::exception &inner) {
        origin += " <- " + chainOf(inner, depth + 1);
    } catch (...) {
        origin += " <- (unknown)";
    }
    return origin;
}

}

std::string XrayConfigBuildException::originOf(const std::exception &error)
{
    return chainOf(error, 0);
}

}
