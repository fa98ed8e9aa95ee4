/*
 * Builds the device identity the panel sees from the device service. getDeviceID awaits the
 * computer name, platform UUID and model identifier and joins them into the ID text. IDDevice
 * derives the MD5 hardware identifier from that text and a display name from the same service.
 */
#include "account/iddevice.h"

#include <QCryptographicHash>

namespace tovana {

IDDevice::IDDevice(QString deviceId, std::shared_ptr<DeviceInfoService> service)
    : _deviceId(std::move(deviceId))
    , _service(std::move(service))
{
}

QString IDDevice::getMD5ID() const
{
    return Utils::generateMd5(_deviceId);
}

QCoro::Task<QString> IDDevice::getDeviceName() const
{
    // A local copy of the service pointer gives the coroutine frame its own reference, so the
    // service stays alive across both awaits.
    auto service = _service;
    const QString version = service->appVersion();
    const QString model = co_await service->modelIdentifier();
    const QString release = co_await service->osRelease();
    co_return model + QStringLiteral(" • ") + service->systemName() + u' ' + release + QStringLiteral(" (") + version
        + u')';
}

}

namespace tovana::Utils {

QCoro::Task<IDDevice> getDeviceID()
{
    co_return co_await getDeviceID(DeviceInfoService::instance());
}

QCoro::Task<IDDevice> getDeviceID(std::shared_ptr<DeviceInfoService> service)
{
    const QString name = co_await service->computerName();
    const QString uuid = co_await service->platformUuid();
    const QString model = co_await service->modelIdentifier();
    co_return IDDevice(name + u':' + uuid + u':' + model, std::move(service));
}

QString generateMd5(const QString &text)
{
    // MD5 gives 16 bytes, which toHex writes as 32 lower-case hex digits.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

}
