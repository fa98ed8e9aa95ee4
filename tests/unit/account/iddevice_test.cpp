/*
 * Checks how a device ID and name are built from a DeviceInfoService. Utils::getDeviceID awaits
 * the service's coroutines, and testsupport::runTask drives them to completion. The result is
 * checked against a fake with fixed values and against the real SystemDeviceInfo.
 */
#include "account/iddevice.h"
#include "account/systemdeviceinfo.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace tovana;

namespace {

// Fixed values make the joined ID, its MD5 and the display name predictable.
class FakeDevice : public DeviceInfoService {
public:
    QCoro::Task<QString> computerName() override { co_return QStringLiteral("Lan's MacBook"); }
    QCoro::Task<QString> platformUuid() override { co_return QStringLiteral("8A1B2C3D-0000-4E5F-9A8B-112233445566"); }
    QCoro::Task<QString> modelIdentifier() override { co_return QStringLiteral("MacBookPro18,3"); }
    QString systemName() override { return QStringLiteral("macOS"); }
    QCoro::Task<QString> osRelease() override { co_return QStringLiteral("14.4.1"); }
    QString appVersion() override { return QStringLiteral("1.2.0"); }
};

}

TEST(GenerateMd5, MatchesKnownDigests)
{
    // These are the standard MD5 test vectors for empty text and "abc", in lowercase hex.
    EXPECT_EQ(Utils::generateMd5(QString()), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Utils::generateMd5(QStringLiteral("abc")), "900150983cd24fb0d6963f7d28e17f72");
    // The UTF-8 bytes of the text are hashed, not its UTF-16 units.
    EXPECT_EQ(Utils::generateMd5(QString::fromUtf8("\xc3\xa9")), "66ddcd97cfdeabb2f6fb8a999b4bc76f");
}

TEST(IDDevice, JoinsThePlatformValues)
{
    auto service = std::make_shared<FakeDevice>();
    const IDDevice device = testsupport::runTask(Utils::getDeviceID(service));
    // The ID joins computer name, platform UUID and model identifier with colons. systemName,
    // osRelease and appVersion are left out.
    EXPECT_EQ(device.deviceId(), "Lan's MacBook:8A1B2C3D-0000-4E5F-9A8B-112233445566:MacBookPro18,3");
    EXPECT_EQ(device.getMD5ID(), Utils::generateMd5(device.deviceId()));
    // getDeviceName is itself a coroutine and uses model, system name, release and app version.
    EXPECT_EQ(testsupport::runTask(device.getDeviceName()), "MacBookPro18,3 • macOS 14.4.1 (1.2.0)");
}

TEST(SystemDeviceInfo, GivesTheSameHardwareIdentifierEveryTime)
{
    auto service = std::make_shared<SystemDeviceInfo>(QStringLiteral("9.9.9"));
    const QString first = testsupport::runTask(Utils::getDeviceID(service)).getMD5ID();
    // The second service has no app version set, yet its hash matches the first, so the version
    // never reaches the ID.
    const QString second = testsupport::runTask(Utils::getDeviceID(std::make_shared<SystemDeviceInfo>())).getMD5ID();
    EXPECT_EQ(first, second);
    // The hash must be exactly 32 lowercase hex digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(first).hasMatch()) << first.toStdString();
    const QString name = testsupport::runTask(testsupport::runTask(Utils::getDeviceID(service)).getDeviceName());
    EXPECT_TRUE(name.endsWith(QStringLiteral("(9.9.9)"))) << name.toStdString();
}
