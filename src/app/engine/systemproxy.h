#pragma once

#include "engine/commandrunner.h"
#include "engine/hostplatform.h"

#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>

namespace tovana {

// The machine's web, secure-web and SOCKS proxy settings, pointed at the
// core's local inbounds in system-proxy mode.
//
// apply() first writes the crash record (ModeRecovery) and only then changes
// the settings; when the record cannot be kept, nothing is changed. clear()
// removes the record only once the settings were really turned off, so a
// failed clear is retried at the next start. The caller needs nothing else
// for the record.
class SystemProxy {
public:
    explicit SystemProxy(std::shared_ptr<CommandRunner> runner);
    virtual ~SystemProxy() = default;

    // Points the proxy settings at `httpUrl` ("http://127.0.0.1:PORT") and
    // `socksUrl` ("socks5://127.0.0.1:PORT"). False, with nothing run, when
    // either is empty or not a URL with a host and a port. Throws PlatformError
    // when this platform has no proxy settings to change, the record of the
    // change cannot be written (nothing is changed then), or the program
    // needed failed (what was set is taken back).
    QCoro::Task<bool> apply(QString httpUrl, QString socksUrl);
    // Turns the proxy settings off. True when they are off and the record is
    // gone; false (the record kept) when the backend could not turn them off.
    // Never throws: failures are logged.
    QCoro::Task<bool> clear();

    // The backend's name for log lines ("networksetup", "gsettings"...).
    virtual QString backendName() const = 0;
    // Whether this backend can change anything at all.
    virtual bool isSupported() const { return true; }

    // The backend for `platform`, running its commands through `runner`.
    static std::unique_ptr<SystemProxy> create(std::shared_ptr<CommandRunner> runner,
                                               HostPlatform platform = currentHostPlatform());
    // The backend for this machine with the process-wide runner, unless a
    // test replaced the factory.
    static std::unique_ptr<SystemProxy> createDefault();
    using Factory = std::function<std::unique_ptr<SystemProxy>()>;
    // Replaces what createDefault() builds; an empty factory restores it.
    static void setDefaultFactory(Factory factory);

protected:
    struct Endpoint {
        QString host;
        int port = 0;
    };
    // Changes the settings; the URLs were checked already.
    virtual QCoro::Task<void> applySettings(Endpoint http, Endpoint socks) = 0;
    // Turns them off; true when every change succeeded. Must not throw.
    virtual QCoro::Task<bool> clearSettings() = 0;

    CommandRunner &runner() { return *m_runner; }

private:
    friend class ModeRecovery;
    std::shared_ptr<CommandRunner> m_runner;
};

}
