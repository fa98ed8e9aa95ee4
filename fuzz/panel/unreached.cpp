// The store and the device identity are linked into the panel fuzzer only
// because the request code next to the answer readers refers to them; the
// fuzzer never sends a request, so none of these may run (the store only
// answers that it is closed). Their signatures
// follow the declarations; a changed declaration shows up here at build time.
#include "account/deviceinfoservice.h"
#include "account/iddevice.h"
#include "storage/cacheutil.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void unreached(const char *what)
{
    std::fprintf(stderr, "panel fuzzer: %s reached, but requests are not part of this fuzzer\n", what);
    std::abort();
}

}

namespace tovana {

// The log mask asks before it reads the store's secrets; the fuzzer's store
// never opens.
bool CacheUtil::isOpen() { return false; }
QCoro::Task<void> CacheUtil::reload() { unreached("CacheUtil::reload"); }
std::optional<QString> CacheUtil::getString(const QString &) { unreached("CacheUtil::getString"); }
std::shared_ptr<DeviceInfoService> DeviceInfoService::instance() { unreached("DeviceInfoService::instance"); }
QString IDDevice::getMD5ID() const { unreached("IDDevice::getMD5ID"); }
QCoro::Task<QString> IDDevice::getDeviceName() const { unreached("IDDevice::getDeviceName"); }

namespace Utils {
QCoro::Task<IDDevice> getDeviceID(std::shared_ptr<DeviceInfoService>) { unreached("Utils::getDeviceID"); }
}

}
