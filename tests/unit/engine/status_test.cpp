/*
 * Checks the status conversion from the raw V2rayStatus record (a microsecond duration, a state
 * enum and counters) into the V2RayStatus display form, and the raw record's log text. Also checks
 * that connection type names parse by exact match and are stored under the CONNECTION_TYPE key
 * through CacheUtil.
 */
#include "enginetestsupport.h"

#include "engine/connectiontype.h"
#include "engine/v2raystatus.h"
#include "storage/keys.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace tovana;
using namespace std::chrono;

namespace {

// Leaves the speed fields download and upload at their defaults and sets only the duration, state
// and totals.
V2rayStatus raw(microseconds duration, ConnectionState state, qint64 down = 0, qint64 up = 0)
{
    V2rayStatus s;
    s.duration = duration;
    s.state = state;
    s.totalDownload = down;
    s.totalUpload = up;
    return s;
}

TEST(V2RayStatus, DurationIsHoursMinutesSecondsWithTwoDigitsAtLeast)
{
    struct Case {
        qint64 us;
        const char *shown;
    };
    // Fractions of a second are dropped, so 999999us is still 00:00:00. Hours are not capped at
    // two digits: 360000000000us is 100 hours, shown as 100:00:00.
    const Case cases[] = {
        {0, "00:00:00"},
        {999'999, "00:00:00"},
        {1'000'000, "00:00:01"},
        {61'500'000, "00:01:01"},
        {3'599'999'999, "00:59:59"},
        {3'600'000'000, "01:00:00"},
        {360'000'000'000, "100:00:00"},
    };
    for (const Case &c : cases) {
        const auto shown = V2RayStatus::parseFromDesktop(raw(microseconds(c.us), ConnectionState::connected));
        EXPECT_EQ(shown.duration.toStdString(), c.shown) << c.us;
    }
}

TEST(V2RayStatus, TakesTotalsNotSpeedSlotsAndUpperCaseState)
{
    // The speed slots 7 and 9 are ignored; the display takes totalDownload and totalUpload, and
    // the state name in upper case.
    V2rayStatus s = raw(seconds(5), ConnectionState::connected, 1000, 200);
    s.download = 7;
    s.upload = 9;
    const auto shown = V2RayStatus::parseFromDesktop(s);
    EXPECT_EQ(shown.upload, 200);
    EXPECT_EQ(shown.download, 1000);
    EXPECT_EQ(shown.state, QStringLiteral("CONNECTED"));
}

TEST(V2RayStatus, ZeroDisconnectedRecordIsTheInitialDisplay)
{
    const auto shown = V2RayStatus::parseFromDesktop(V2rayStatus::ofState(ConnectionState::disconnected));
    EXPECT_EQ(shown, V2RayStatus{});
    // A default display equals "00:00:00", zero download and upload, and "DISCONNECTED", the same
    // as converting a zeroed disconnected record.
    EXPECT_EQ(shown, (V2RayStatus{QStringLiteral("00:00:00"), 0, 0, QStringLiteral("DISCONNECTED")}));
}

TEST(V2rayStatus, TextFormForLogs)
{
    // 62000300us is printed with hours unpadded and a six-digit microsecond fraction:
    // 0:01:02.000300.
    const auto s = raw(microseconds(62'000'300), ConnectionState::connected, 5, 6);
    EXPECT_EQ(s.toString().toStdString(),
              "V2rayStatus(duration: 0:01:02.000300, state: ConnectionState.connected, download: 0, upload: 0, "
              "totalDownload: 5, totalUpload: 6)");
}

TEST(ConnectionType, NamesMatchExactlyElseSystemProxy)
{
    struct Case {
        const char *stored;
        ConnectionType expected;
    };
    // The match is exact and case-sensitive; "VPN", empty text and any unknown name all fall back
    // to systemProxy.
    const Case cases[] = {
        {"proxy", ConnectionType::proxy},
        {"systemProxy", ConnectionType::systemProxy},
        {"vpn", ConnectionType::vpn},
        {"VPN", ConnectionType::systemProxy},
        {"", ConnectionType::systemProxy},
        {"tun", ConnectionType::systemProxy},
    };
    for (const Case &c : cases)
        EXPECT_EQ(getConnectionByStr(QString::fromLatin1(c.stored)), c.expected) << c.stored;
    EXPECT_EQ(toString(ConnectionType::vpn), QStringLiteral("ConnectionType.vpn"));
    EXPECT_EQ(toString(ConnectionState::connected), QStringLiteral("ConnectionState.connected"));
}

TEST(ConnectionType, StoredUnderConnectionTypeKey)
{
    enginetest::freshSettings();
    // With no stored key the type reads as systemProxy.
    EXPECT_EQ(getConnectionType(), ConnectionType::systemProxy);  // absent key

    EXPECT_TRUE(testsupport::runTask(setConnectionType(ConnectionType::proxy)));
    EXPECT_EQ(CacheUtil::getString(QString::fromLatin1(Keys::CONNECTION_TYPE)), QStringLiteral("proxy"));
    EXPECT_EQ(getConnectionType(), ConnectionType::proxy);

    // A stored value that is not an exact name reads back as systemProxy, just as it does for the
    // parser above.
    testsupport::runTask(CacheUtil::setString(QString::fromLatin1(Keys::CONNECTION_TYPE), QStringLiteral("VPN")));
    EXPECT_EQ(getConnectionType(), ConnectionType::systemProxy);
}

}
