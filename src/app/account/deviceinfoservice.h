#pragma once

#include <QString>

#include <QCoroTask>

#include <memory>

namespace tovana {

// What the platform tells about this computer and this build. Any value may
// fail to come (the task then throws); callers decide what to do without it.
class DeviceInfoService {
public:
    virtual ~DeviceInfoService() = default;

    virtual QCoro::Task<QString> computerName() = 0;
    // A hardware identifier that stays the same across runs and reboots.
    virtual QCoro::Task<QString> platformUuid() = 0;
    // The hardware model identifier ("MacBookPro18,3").
    virtual QCoro::Task<QString> modelIdentifier() = 0;
    // The operating system's name as the device name shows it ("macOS").
    virtual QString systemName() = 0;
    // The operating system's release text ("14.4.1").
    virtual QCoro::Task<QString> osRelease() = 0;
    // The application's short version text.
    virtual QString appVersion() = 0;

    // The process-wide service: the platform's own unless replaced.
    static std::shared_ptr<DeviceInfoService> instance();
    // Replaces it (tests); null restores the platform's.
    static void setInstance(std::shared_ptr<DeviceInfoService> service);
};

}
