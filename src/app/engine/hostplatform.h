#pragma once

#include <QString>

#include <optional>

namespace tovana {

// The operating system whose commands the connection modes use.
enum class HostPlatform { MacOS, Linux, Other };

// The platform this build runs on.
HostPlatform currentHostPlatform();
// "macos", "linux" or "other".
QString hostPlatformName(HostPlatform platform);
// Accepts "macos" and "linux"; anything else gives nothing.
std::optional<HostPlatform> parseHostPlatform(const QString &name);

}
