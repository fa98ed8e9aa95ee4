#pragma once

#include "engine/systemproxy.h"

#include <QStringList>

namespace tovana {

// macOS: `networksetup` on every enabled network service ("Wi-Fi" when the
// list cannot be read): web, secure web and SOCKS proxy; clearing turns the
// SOCKS, web and secure-web proxy states off. Applying does not examine exit
// codes; clearing counts as done only when every command exited with 0.
class NetworkSetupSystemProxy : public SystemProxy {
public:
    using SystemProxy::SystemProxy;

    QString backendName() const override { return QStringLiteral("networksetup"); }

    // The enabled services of a `networksetup -listallnetworkservices` answer.
    static QStringList parseServices(const QByteArray &listing);

protected:
    QCoro::Task<void> applySettings(Endpoint http, Endpoint socks) override;
    QCoro::Task<bool> clearSettings() override;

private:
    QCoro::Task<QStringList> services();
    // True when the command ran and exited with 0.
    QCoro::Task<bool> networksetup(QStringList arguments, bool throwIfNotStarted);
};

}
