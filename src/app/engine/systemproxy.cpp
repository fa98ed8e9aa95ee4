/*
 * Shared logic of the system proxy backends. apply() parses both local URLs, checks support and
 * writes the crash record before the backend's applySettings() changes anything; on failure it
 * undoes the change through clear(). clear() drops the record only after clearSettings()
 * succeeded. create() picks the backend by platform, and createDefault() goes through a
 * replaceable process-wide factory.
 */
#include "engine/systemproxy.h"

#include "engine/gsettingssystemproxy.h"
#include "engine/moderecovery.h"
#include "engine/networksetupsystemproxy.h"
#include "engine/platformerror.h"
#include "engine/platformlog.h"
#include "engine/unsupportedsystemproxy.h"

#include <QCoreApplication>
#include <QUrl>

#include <exception>
#include <optional>

namespace tovana {

namespace {

// The factory is empty until setDefaultFactory() is given one.
SystemProxy::Factory &defaultFactory()
{
    static SystemProxy::Factory factory;
    return factory;
}

}

SystemProxy::SystemProxy(std::shared_ptr<CommandRunner> runner)
    : m_runner(std::move(runner))
{
}

QCoro::Task<bool> SystemProxy::apply(QString httpUrl, QString socksUrl)
{
    const auto endpointOf = [](const QString &text) -> std::optional<Endpoint> {
        if (text.isEmpty())
            return std::nullopt;
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            return std::nullopt;
        int fallback = -1;
        if (url.scheme() == QLatin1String("http"))
            fallback = 80;
        else if (url.scheme() == QLatin1String("https"))
            fallback = 443;
        const int port = url.port(fallback);
        if (port <= 0)
            return std::nullopt;
        return Endpoint{url.host(), port};
    };
    const auto http = endpointOf(httpUrl);
    const auto socks = endpointOf(socksUrl);
    if (!http || !socks) {
        qCDebug(lcPlatform).noquote() << "System proxy not set: the local proxy addresses are not URLs";
        co_return false;
    }
    if (!isSupported())
        throw PlatformError(UnsupportedSystemProxy::unsupportedMessage().toStdString());

    // The record goes first: a crash from here on leaves it for the next start.
    // Without it nothing may change.
    const bool noted = co_await ModeRecovery::noteSystemProxyApplied();
    if (!noted) {
        // Before throwing, the record is set back to cleared, which matches the settings that were
        // never touched.
        co_await ModeRecovery::noteSystemProxyCleared();
        throw PlatformError(QCoreApplication::translate("Tovana", "the record of the system proxy change could not be saved; "
                                                                  "the system proxy was left unchanged")
                                .toStdString());
    }
    // co_await is not allowed inside a catch handler, so the exception is stored, clear() is
    // awaited, and then the exception is rethrown.
    std::exception_ptr failure;
    try {
        co_await applySettings(*http, *socks);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Whatever was set before the failure is taken back.
        co_await clear();
        std::rethrow_exception(failure);
    }
    co_return true;
}

QCoro::Task<bool> SystemProxy::clear()
{
    bool cleared = false;
    // Backend exceptions are logged and swallowed, so clear() reports failure only through its
    // result.
    try {
        cleared = co_await clearSettings();
    } catch (const std::exception &e) {
        qCDebug(lcPlatform).noquote() << QStringLiteral("System proxy not cleared: ") + QString::fromUtf8(e.what());
    }
    if (!cleared) {
        // The record stays: the next start turns the proxy off again.
        qCDebug(lcPlatform).noquote() << backendName() + QStringLiteral(" could not turn the system proxy off; it stays recorded");
        co_return false;
    }
    // The result is also false when the settings were turned off but the record could not be
    // removed.
    const bool forgotten = co_await ModeRecovery::noteSystemProxyCleared();
    co_return forgotten;
}

std::unique_ptr<SystemProxy> SystemProxy::create(std::shared_ptr<CommandRunner> runner, HostPlatform platform)
{
    switch (platform) {
    case HostPlatform::MacOS:
        return std::make_unique<NetworkSetupSystemProxy>(std::move(runner));
    case HostPlatform::Linux:
        return std::make_unique<GSettingsSystemProxy>(std::move(runner));
    case HostPlatform::Other:
        break;
    }
    // Other falls through to the backend that supports nothing, and apply() then throws
    // PlatformError.
    return std::make_unique<UnsupportedSystemProxy>(std::move(runner));
}

std::unique_ptr<SystemProxy> SystemProxy::createDefault()
{
    if (const auto &factory = defaultFactory())
        return factory();
    return create(CommandRunner::shared());
}

void SystemProxy::setDefaultFactory(Factory factory)
{
    defaultFactory() = std::move(factory);
}

}
