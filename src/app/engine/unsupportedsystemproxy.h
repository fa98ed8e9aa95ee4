#pragma once

#include "engine/systemproxy.h"

namespace tovana {

// Platforms without a known way to change the system proxy: applying fails
// with a clear message, clearing does nothing.
class UnsupportedSystemProxy : public SystemProxy {
public:
    using SystemProxy::SystemProxy;

    QString backendName() const override { return QStringLiteral("none"); }
    bool isSupported() const override { return false; }

    static QString unsupportedMessage();

protected:
    QCoro::Task<void> applySettings(Endpoint http, Endpoint socks) override;
    QCoro::Task<bool> clearSettings() override;
};

}
