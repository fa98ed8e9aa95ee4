/*
 * Maps the build's operating system to HostPlatform, and converts values to and from the names
 * "macos" and "linux". parseHostPlatform never returns Other, so the "other" that hostPlatformName
 * gives does not parse back.
 */
#include "engine/hostplatform.h"

namespace tovana {

HostPlatform currentHostPlatform()
{
#if defined(Q_OS_MACOS)
    return HostPlatform::MacOS;
#elif defined(Q_OS_LINUX)
    return HostPlatform::Linux;
#else
    return HostPlatform::Other;
#endif
}

QString hostPlatformName(HostPlatform platform)
{
    switch (platform) {
    case HostPlatform::MacOS:
        return QStringLiteral("macos");
    case HostPlatform::Linux:
        return QStringLiteral("linux");
    case HostPlatform::Other:
        break;
    }
    return QStringLiteral("other");
}

std::optional<HostPlatform> parseHostPlatform(const QString &name)
{
    if (name == QLatin1String("macos"))
        return HostPlatform::MacOS;
    if (name == QLatin1String("linux"))
        return HostPlatform::Linux;
    return std::nullopt;
}

}
