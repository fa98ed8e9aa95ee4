#pragma once

#include "engine/systemproxy.h"

namespace tovana {

// Linux desktops: `gsettings`, schema org.gnome.system.proxy. Applying sets
// the http, https and socks hosts and ports, then mode 'manual'; clearing sets
// mode 'none'. A failed gsettings call fails the apply with its error text, and
// a failed clear reports false (no session bus at login, for one).
class GSettingsSystemProxy : public SystemProxy {
public:
    using SystemProxy::SystemProxy;

    QString backendName() const override { return QStringLiteral("gsettings"); }

    // A GVariant string literal: single quotes, quotes and backslashes escaped.
    static QString quoted(const QString &text);

protected:
    QCoro::Task<void> applySettings(Endpoint http, Endpoint socks) override;
    QCoro::Task<bool> clearSettings() override;

private:
    // True when the value was set; a failure throws when `throwOnFailure`, else it is logged.
    QCoro::Task<bool> gsettingsSet(QString schema, QString key, QString value, bool throwOnFailure);
};

}
