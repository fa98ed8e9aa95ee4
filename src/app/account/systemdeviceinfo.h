#pragma once

#include "account/deviceinfoservice.h"

namespace tovana {

// The platform's device information. macOS: the computer name (scutil), the
// IOPlatformUUID (ioreg), hw.model (sysctl) and the product version. Linux:
// the host name, /etc/machine-id, the DMI product name and the OS release.
// Only fixed programs with fixed arguments are run.
class SystemDeviceInfo : public DeviceInfoService {
public:
    // `appVersion` empty: the application's own version text.
    explicit SystemDeviceInfo(QString appVersion = {});

    QCoro::Task<QString> computerName() override;
    QCoro::Task<QString> platformUuid() override;
    QCoro::Task<QString> modelIdentifier() override;
    QString systemName() override;
    QCoro::Task<QString> osRelease() override;
    QString appVersion() override;

private:
    QString _appVersion;
    QString _uuid;   // macOS: read once per run
    QString _model;
};

}
