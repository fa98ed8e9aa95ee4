#pragma once

#include "account/deviceinfoservice.h"

#include <QString>

#include <QCoroTask>

#include <memory>

namespace tovana {

// The device identity the panel sees: the device ID text (computer name,
// platform UUID and model identifier joined by ":") and what derives from it.
class IDDevice {
public:
    IDDevice(QString deviceId, std::shared_ptr<DeviceInfoService> service);

    const QString &deviceId() const { return _deviceId; }
    // The hardware identifier: MD5 of the device ID text, 32 lower-case hex digits.
    QString getMD5ID() const;
    // Model, " • ", system name, " ", release, " (", application version, ")".
    QCoro::Task<QString> getDeviceName() const;

private:
    QString _deviceId;
    std::shared_ptr<DeviceInfoService> _service;
};

}

namespace tovana::Utils {

// The identity of this device from the process-wide device service. Throws
// when the platform does not give one of its parts.
QCoro::Task<IDDevice> getDeviceID();
QCoro::Task<IDDevice> getDeviceID(std::shared_ptr<DeviceInfoService> service);

// MD5 of the UTF-8 text, 32 lower-case hexadecimal digits.
QString generateMd5(const QString &text);

}
