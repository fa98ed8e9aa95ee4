#pragma once

#include "engine/systemproxy.h"

#include <QStringList>

namespace tovana {

// macOS: `networksetup` on every enabled network service ("Wi-Fi" when the
// list cannot be read): web, secure web and SOCKS proxy; clearing turns the
// SOCKS, web and secure-web proxy states off. Exit codes are not examined.
class NetworkSetupSystemProxy : public SystemProxy {
public:
    using SystemProxy::SystemProxy;

    QString backendName() const override { return QStringLiteral("networksetup"); }

    // The enabled services of a `networksetup -listallnetworkservices` answer.
    static QStringList parseServices(const QByteArray &listing);

protected:
    QCoro::Task<void> applySettings(Endpoint http, Endpoint socks) override;
    QCoro::Task<void> clearSettings() override;

private:
    QCoro::Task<QStringList> services();
    QCoro::Task<void> networksetup(QStringList arguments, bool throwIfNotStarted);
};

}
