// What the home screen derives: plan strip, status, IP line, data strip,
// effective mode and profile, location card, "Đổi" rules and device footer.
#include "config/loadbalancingprofile.h"
#include "storage/server.h"
#include "ui/homeviewmodel.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

using namespace tovana;
using namespace tovana::home;

// Prints QString values as quoted UTF-8 in failure messages. It sits in the global namespace,
// where QString lives, so gtest's lookup finds it.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

constexpr qint64 kGiB = 1024LL * 1024 * 1024;
// 2024-06-01 00:00:00 UTC.
constexpr qint64 kNowMs = 1717200000000LL;
// expired_at is stored in seconds, while fromSubscription is given the current time in
// milliseconds.
constexpr qint64 kNowS = kNowMs / 1000;
constexpr qint64 kDay = 86400;

// Uses each case's name field as the gtest test name.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case> &info)
{
    return info.param.name;
}

// ---- Plan from the stored subscription ------------------------------------------

struct PlanCase {
    // stored is the raw saved text, with nullopt meaning nothing was saved. expiry is the expected
    // label, used and allowance are byte counts, and userId is the expected text.
    const char *name;
    std::optional<std::string> stored;
    bool hasPlan;
    const char *expiry;
    qint64 used;
    qint64 allowance;
    const char *userId;
};

void PrintTo(const PlanCase &c, std::ostream *os)
{
    *os << c.name;
}

// Builds stored text with a named plan and the given expired_at in seconds.
std::string withExpiry(qint64 seconds)
{
    return R"({"plan":{"name":"Gói Vàng"},"expired_at":)" + std::to_string(seconds) + "}";
}

class PlanFromSubscription : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanFromSubscription, ReadsPlanExpiryTrafficAndUser)
{
    const PlanCase &c = GetParam();
    const std::optional<QString> stored =
        c.stored ? std::optional<QString>(QString::fromStdString(*c.stored)) : std::nullopt;
    const Plan plan = Plan::fromSubscription(stored, kNowMs);
    EXPECT_EQ(plan.hasPlan, c.hasPlan);
    EXPECT_EQ(expiryLabel(plan), QString::fromUtf8(c.expiry));
    EXPECT_EQ(plan.used, c.used);
    EXPECT_EQ(plan.allowance, c.allowance);
    EXPECT_EQ(plan.userId, QString::fromUtf8(c.userId));
}

// hasPlan needs a non-null plan object, but the user id and traffic are read even without one. The
// day count rounds remaining time up: half a day shows 1 day, exactly now shows 0, and one second
// past shows expired. user_id wins over id, and a null user_id falls back to id. used is u plus d,
// e.g. 1 GiB + 4 GiB = 5 GiB. Text or bool counts read as 0, fractions are cut (2.9 becomes 2),
// and the sum stops at the qint64 maximum instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanFromSubscription,
    ::testing::Values(
        PlanCase{"NothingStored", std::nullopt, false, "Không Có", 0, 0, ""},
        PlanCase{"NotJson", std::string("{plan"), false, "Không Có", 0, 0, ""},
        PlanCase{"NotAnObject", std::string("[1,2]"), false, "Không Có", 0, 0, ""},
        PlanCase{"NoPlanKeepsUser", std::string(R"({"user_id":77,"u":5,"d":6})"), false, "Không Có", 11, 0, "77"},
        PlanCase{"NullPlan", std::string(R"({"plan":null,"expired_at":1})"), false, "Không Có", 0, 0, ""},
        PlanCase{"PlanWithoutEnd", std::string(R"({"plan":{},"id":"u-9"})"), true, "Trọn Đời", 0, 0, "u-9"},
        PlanCase{"NullEnd", std::string(R"({"plan":{},"expired_at":null})"), true, "Trọn Đời", 0, 0, ""},
        PlanCase{"HalfADayLeft", withExpiry(kNowS + kDay / 2), true, "1 Ngày", 0, 0, ""},
        PlanCase{"ThreeDaysLeft", withExpiry(kNowS + 3 * kDay), true, "3 Ngày", 0, 0, ""},
        PlanCase{"ExactMoment", withExpiry(kNowS), true, "0 Ngày", 0, 0, ""},
        PlanCase{"OneSecondPast", withExpiry(kNowS - 1), true, "Hết Hạn", 0, 0, ""},
        PlanCase{"YesterdayExpired", withExpiry(kNowS - kDay), true, "Hết Hạn", 0, 0, ""},
        PlanCase{"UserIdBeforeId", std::string(R"({"plan":{},"user_id":12,"id":34})"), true, "Trọn Đời", 0, 0, "12"},
        PlanCase{"NullUserIdFallsBackToId", std::string(R"({"plan":{},"user_id":null,"id":34})"), true, "Trọn Đời", 0,
                 0, "34"},
        PlanCase{"TrafficAddsUploadAndDownload",
                 std::string(R"({"plan":{},"u":1073741824,"d":4294967296,"transfer_enable":107374182400})"), true,
                 "Trọn Đời", 5 * kGiB, 100 * kGiB, ""},
        PlanCase{"NegativeCountsAreZero", std::string(R"({"plan":{},"u":-5,"d":3,"transfer_enable":-1})"), true,
                 "Trọn Đời", 3, -1, ""},
        PlanCase{"MissingCountsAreZero", std::string(R"({"plan":{},"d":7})"), true, "Trọn Đời", 7, 0, ""},
        PlanCase{"TextCountsAreZero", std::string(R"({"plan":{},"u":"5","d":true,"transfer_enable":"10"})"), true,
                 "Trọn Đời", 0, 0, ""},
        PlanCase{"FractionalCountsAreCut", std::string(R"({"plan":{},"u":2.9,"transfer_enable":10.5})"), true,
                 "Trọn Đời", 2, 10, ""},
        PlanCase{"HugeCountsDoNotOverflow",
                 std::string(R"({"plan":{},"u":9223372036854775807,"d":9223372036854775807,"transfer_enable":1})"),
                 true, "Trọn Đời", std::numeric_limits<qint64>::max(), 1, ""}),
    caseName<PlanCase>);

// ---- Strip rules -------------------------------------------------------------------

struct PercentCase {
    const char *name;
    double fraction;
    const char *text;
};

void PrintTo(const PercentCase &c, std::ostream *os)
{
    *os << c.name;
}

class Percent : public ::testing::TestWithParam<PercentCase> {};

TEST_P(Percent, FollowsTheDecimalRule)
{
    EXPECT_EQ(percentText(GetParam().fraction), QString::fromUtf8(GetParam().text));
}

// The decimal depends on the raw fraction being below 0.10, not on the rounded text: 0.0996 is
// 9.96% and prints "10.0%", while 0.10 prints "10%". Whole percents are rounded, so 0.999 shows
// "100%".
INSTANTIATE_TEST_SUITE_P(Cases, Percent,
                         ::testing::Values(PercentCase{"Zero", 0.0, "0.0%"}, PercentCase{"FivePercent", 0.05, "5.0%"},
                                           PercentCase{"JustBelowTen", 0.0994, "9.9%"},
                                           PercentCase{"RoundsUpToTenWithADecimal", 0.0996, "10.0%"},
                                           PercentCase{"Ten", 0.10, "10%"},
                                           PercentCase{"EightyFive", 0.85, "85%"},
                                           PercentCase{"NinetyNinePointNineShowsHundred", 0.999, "100%"},
                                           PercentCase{"Full", 1.0, "100%"}),
                         caseName<PercentCase>);

struct ToneCase {
    const char *name;
    double fraction;
    BarTone tone;
};

void PrintTo(const ToneCase &c, std::ostream *os)
{
    *os << c.name;
}

class Tone : public ::testing::TestWithParam<ToneCase> {};

TEST_P(Tone, BrandWhenFullWarningFromEightyPercent)
{
    EXPECT_EQ(barTone(GetParam().fraction), GetParam().tone);
}

// Success below 0.8, Warning from 0.8 up to just under 1.0, and Brand at 1.0.
INSTANTIATE_TEST_SUITE_P(Cases, Tone,
                         ::testing::Values(ToneCase{"Empty", 0.0, BarTone::Success},
                                           ToneCase{"JustBelowWarning", 0.799, BarTone::Success},
                                           ToneCase{"Warning", 0.8, BarTone::Warning},
                                           ToneCase{"EightyFive", 0.85, BarTone::Warning},
                                           ToneCase{"AlmostFull", 0.999, BarTone::Warning},
                                           ToneCase{"Full", 1.0, BarTone::Brand}),
                         caseName<ToneCase>);

// daysLeft is nullopt for a plan without an end and negative once expired. usage, fraction and
// warning are the expected outputs.
struct StripCase {
    const char *name;
    qint64 used;
    qint64 allowance;
    std::optional<qint64> daysLeft;
    bool shown;
    const char *usage;
    double fraction;
    const char *warning;
};

void PrintTo(const StripCase &c, std::ostream *os)
{
    *os << c.name;
}

class Strip : public ::testing::TestWithParam<StripCase> {};

// The plan is built by hand, so each field can be set directly without going through stored text.
TEST_P(Strip, ShowsUsageShareAndWarning)
{
    const StripCase &c = GetParam();
    Plan plan;
    plan.hasPlan = true;
    plan.used = c.used;
    plan.allowance = c.allowance;
    plan.daysLeft = c.daysLeft;
    EXPECT_EQ(plan.stripShown(), c.shown);
    EXPECT_EQ(usageText(plan), QString::fromUtf8(c.usage));
    EXPECT_DOUBLE_EQ(plan.fraction(), c.fraction);
    EXPECT_EQ(planWarning(plan), QString::fromUtf8(c.warning));
}

// The strip shows when the plan is expired or used up. fraction is used over allowance, capped at
// 1 (120/100 gives 1.0), and is 0 when an allowance of 0 reads as unlimited. The warning names
// expiry, exhaustion or both. 85% used with 20 days left stays hidden with no warning.
INSTANTIATE_TEST_SUITE_P(
    Cases, Strip,
    ::testing::Values(
        StripCase{"FivePercentExpiredYesterday", 5 * kGiB, 100 * kGiB, -1, true, "5.00 GB / 100.00 GB  5.0%", 0.05,
                  "Gói đã hết hạn."},
        StripCase{"UsedUpWithThreeDaysLeft", 100 * kGiB, 100 * kGiB, 3, true, "100.00 GB / 100.00 GB  100%", 1.0,
                  "Đã hết dung lượng gói."},
        StripCase{"ExpiredAndUsedUp", 120 * kGiB, 100 * kGiB, -4, true, "120.00 GB / 100.00 GB  100%", 1.0,
                  "Gói đã hết hạn & hết dung lượng."},
        StripCase{"UnlimitedExpired", 9 * kGiB, 0, -1, true, "Không giới hạn", 0.0, "Gói đã hết hạn."},
        StripCase{"UnlimitedNeverExhausted", 9 * kGiB, 0, std::nullopt, false, "Không giới hạn", 0.0, ""},
        StripCase{"EightyFivePercentRunning", 85 * kGiB, 100 * kGiB, 20, false, "85.00 GB / 100.00 GB  85%", 0.85, ""}),
    caseName<StripCase>);

// Without hasPlan the strip stays hidden even when expired and used up, and the expiry label is
// the no-plan text.
TEST(PlanStrip, NeverShownWithoutAPlan)
{
    Plan plan;
    plan.used = 10;
    plan.allowance = 10;
    plan.daysLeft = -3;
    EXPECT_FALSE(plan.stripShown());
    EXPECT_EQ(expiryLabel(plan), QStringLiteral("Không Có"));
}

// ---- Status, IP line, data strip ----------------------------------------------------------

struct TitleCase {
    const char *name;
    bool connecting;
    bool coolingDown;
    bool connected;
    const char *title;
};

void PrintTo(const TitleCase &c, std::ostream *os)
{
    *os << c.name;
}

class StatusTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(StatusTitle, ConnectingBeforeGuardBeforeState)
{
    const TitleCase &c = GetParam();
    EXPECT_EQ(statusTitle(c.connecting, c.coolingDown, c.connected, QStringLiteral("Đã Kết Nối")),
              QString::fromUtf8(c.title));
}

// Connecting overrides the cool-down text, which in turn overrides the connection state.
INSTANTIATE_TEST_SUITE_P(Cases, StatusTitle,
                         ::testing::Values(TitleCase{"Idle", false, false, false, "Đã Ngắt Kết Nối"},
                                           TitleCase{"Connecting", true, false, false, "Đang Kết Nối..."},
                                           TitleCase{"ConnectingWinsOverGuard", true, true, false, "Đang Kết Nối..."},
                                           TitleCase{"Guard", false, true, false, "Vui Lòng Chờ..."},
                                           TitleCase{"Connected", false, false, true, "Đã Kết Nối"}),
                         caseName<TitleCase>);

// The connected title is the text passed in, used verbatim, so the current catalogue decides it.
TEST(StatusTitle, ConnectedTextComesFromTheCatalogue)
{
    EXPECT_EQ(statusTitle(false, false, true, QStringLiteral("Connected")), QStringLiteral("Connected"));
}

struct IpCase {
    const char *name;
    bool connected;
    std::optional<const char *> ip;
    std::optional<const char *> place;
    const char *line;
};

void PrintTo(const IpCase &c, std::ostream *os)
{
    *os << c.name;
}

class IpLine : public ::testing::TestWithParam<IpCase> {};

TEST_P(IpLine, LabelThenAddressAndPlace)
{
    const IpCase &c = GetParam();
    // Keeps a missing address or place as nullopt rather than an empty string.
    const auto text = [](std::optional<const char *> v) {
        return v ? std::optional<QString>(QString::fromUtf8(*v)) : std::nullopt;
    };
    EXPECT_EQ(ipLine(c.connected, text(c.ip), text(c.place)), QString::fromUtf8(c.line));
}

// The label depends only on connected. Without an address a checking text follows. A place is
// appended only when given, and the parts are joined with " · ".
INSTANTIATE_TEST_SUITE_P(
    Cases, IpLine,
    ::testing::Values(IpCase{"LookingDirect", false, std::nullopt, std::nullopt, "IP thật · đang kiểm tra..."},
                      IpCase{"LookingThroughTunnel", true, std::nullopt, std::nullopt, "IP mới · đang kiểm tra..."},
                      IpCase{"DirectWithCity", false, "203.0.113.50", "Hà Nội", "IP thật · 203.0.113.50 · Hà Nội"},
                      IpCase{"TunnelWithoutPlace", true, "198.51.100.7", std::nullopt, "IP mới · 198.51.100.7"}),
    caseName<IpCase>);

// While disconnected, the clock and both speeds are fixed placeholders whatever is passed.
// Connected values use the two-decimal unit format, e.g. 1536 gives 1.50 KB.
TEST(DataStrip, ValuesOnlyWhileConnected)
{
    const Stats idle = stats(false, QStringLiteral("00:05:00"), 2048, 1536);
    EXPECT_EQ(idle.clock, QStringLiteral("00:00:00"));
    EXPECT_EQ(idle.download, QStringLiteral("--"));
    EXPECT_EQ(idle.upload, QStringLiteral("--"));

    const Stats live = stats(true, QStringLiteral("01:02:03"), 1536, 5 * kGiB);
    EXPECT_EQ(live.clock, QStringLiteral("01:02:03"));
    EXPECT_EQ(live.download, QStringLiteral("1.50 KB"));
    EXPECT_EQ(live.upload, QStringLiteral("5.00 GB"));
}

// ---- Effective mode and profile, location card ------------------------------------------------

struct ModeCase {
    // connectedBalanced and connectedProfile are the values recorded at connect time, or nullopt.
    // appBalanced and storedProfile are the app's current settings.
    const char *name;
    const char *state;
    std::optional<bool> connectedBalanced;
    bool appBalanced;
    std::optional<int> connectedProfile;
    qint64 storedProfile;
    bool balanced;
    int profile;
};

void PrintTo(const ModeCase &c, std::ostream *os)
{
    *os << c.name;
}

class EffectiveMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(EffectiveMode, RecordedAtConnectWinsWhileConnectionLives)
{
    const ModeCase &c = GetParam();
    const QString state = QString::fromLatin1(c.state);
    const bool balanced = effectiveBalanced(state, c.connectedBalanced, c.appBalanced);
    EXPECT_EQ(balanced, c.balanced);
    // The profile is computed from the already resolved balanced flag, not from the raw inputs.
    EXPECT_EQ(effectiveProfile(state, balanced, c.connectedProfile, c.storedProfile).index, c.profile);
}

// When disconnected, the app flag and the stored profile decide, and recorded values are ignored.
// When connected, a recorded balanced value wins over the app flag, and a recorded profile wins
// over the stored one. An unknown stored index such as 9 falls back to index 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, EffectiveMode,
    ::testing::Values(
        ModeCase{"DisconnectedFollowsTheFlag", "DISCONNECTED", true, false, 2, 1, false, 1},
        ModeCase{"DisconnectedBalancedUsesStoredProfile", "DISCONNECTED", std::nullopt, true, std::nullopt, 2, true, 2},
        ModeCase{"ConnectedBalancedKeepsItsProfile", "CONNECTED", true, false, 2, 0, true, 2},
        ModeCase{"ConnectedSingleWhileFlagTurnedOn", "CONNECTED", false, true, std::nullopt, 1, false, 1},
        ModeCase{"ConnectedWithoutRecordFollowsTheFlag", "CONNECTED", std::nullopt, true, std::nullopt, 1, true, 1},
        ModeCase{"BalancedWithoutRecordedProfile", "CONNECTED", true, true, std::nullopt, 2, true, 2},
        ModeCase{"UnknownStoredProfileIsTheFirst", "DISCONNECTED", std::nullopt, true, std::nullopt, 9, true, 0}),
    caseName<ModeCase>);

// Builds a server with only a name and a flag set.
Server server(const char *name, const char *flag)
{
    Server s;
    s.name = name;
    s.flag = flag;
    return s;
}

// In balancing mode the card looks the same whether connected or not: the AUTO flag, the profile
// name, and the server count with the profile's description.
TEST(LocationCard, BalancingShowsTheProfileAndTheServerCount)
{
    const LoadBalancingProfile &profile = LoadBalancingProfile::fromIndex(1);
    for (const bool connected : {false, true}) {
        const Location where = location(true, profile, 3, server("Tokyo 03", "JP"), connected);
        EXPECT_EQ(where.flag, QStringLiteral("AUTO"));
        EXPECT_EQ(where.name, QStringLiteral("Load Balancing · Ổn định"));
        EXPECT_EQ(where.status, QStringLiteral("3 máy chủ · Tự chọn trong nhóm máy chủ ổn định và chuyển khi lỗi"));
    }
}

// A single server shows its own flag and name, and the status switches with connected. A default
// Server gives an empty flag and name.
TEST(LocationCard, OneServerShowsItselfAndTheConnectionState)
{
    const LoadBalancingProfile &profile = LoadBalancingProfile::fromIndex(0);
    const Location ready = location(false, profile, 3, server("Tokyo 03", "JP"), false);
    EXPECT_EQ(ready.flag, QStringLiteral("JP"));
    EXPECT_EQ(ready.name, QStringLiteral("Tokyo 03"));
    EXPECT_EQ(ready.status, QStringLiteral("Sẵn sàng"));
    EXPECT_EQ(location(false, profile, 3, server("Tokyo 03", "JP"), true).status, QStringLiteral("Đang kết nối"));

    Server unnamed;
    const Location bare = location(false, profile, 1, unnamed, false);
    EXPECT_EQ(bare.flag, QString());
    EXPECT_EQ(bare.name, QString());
}

// ---- "Đổi" -----------------------------------------------------------------------------------

struct RefusalCase {
    const char *name;
    bool busy;
    bool connected;
    bool balanced;
    const char *refusal;
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChangeServer : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ChangeServer, RefusedWhileBusyOrConnectedToOneServer)
{
    const RefusalCase &c = GetParam();
    EXPECT_EQ(changeServerRefusal(c.busy, c.connected, c.balanced), QString::fromUtf8(c.refusal));
}

// Busy refuses first. Being connected refuses only for a single server, so a balanced connection
// may still open the list. An empty text means the change is allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeServer,
    ::testing::Values(RefusalCase{"Idle", false, false, false, ""},
                      RefusalCase{"IdleBalanced", false, false, true, ""},
                      RefusalCase{"Busy", true, false, false, "Vui lòng chờ kết nối hoàn tất"},
                      RefusalCase{"BusyWinsOverConnected", true, true, false, "Vui lòng chờ kết nối hoàn tất"},
                      RefusalCase{"ConnectedOneServer", false, true, false, "Hãy ngắt kết nối trước khi đổi máy chủ"},
                      RefusalCase{"ConnectedBalancedOpens", false, true, true, ""}),
    caseName<RefusalCase>);

// Balanced mode opens at the profile index. Otherwise the selected index is kept as given,
// including -1, and no selection opens at 0.
TEST(ChangeServer, ListOpensAtTheProfileOrTheSelectedServer)
{
    const LoadBalancingProfile &profile = LoadBalancingProfile::fromIndex(2);
    EXPECT_EQ(serverListIndex(true, profile, 5), 2);
    EXPECT_EQ(serverListIndex(false, profile, 5), 5);
    EXPECT_EQ(serverListIndex(false, profile, -1), -1);
    EXPECT_EQ(serverListIndex(false, profile, std::nullopt), 0);
}

// A toast appears only when both flags are true.
TEST(ChangeServer, NewModeToastOnlyForABalancedChoiceWhileConnected)
{
    EXPECT_EQ(choiceToast(true, true), QStringLiteral("Chế độ mới áp dụng ở lần kết nối tiếp theo"));
    EXPECT_EQ(choiceToast(true, false), QString());
    EXPECT_EQ(choiceToast(false, true), QString());
}

struct ResultCase {
    const char *name;
    QVariant result;
    std::optional<qint64> index;
};

void PrintTo(const ResultCase &c, std::ostream *os)
{
    *os << c.name;
}

class ListResult : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ListResult, OnlyWholeNumbersAreChoices)
{
    EXPECT_EQ(serverListResult(GetParam().result), GetParam().index);
}

// Only whole numbers become an index: an int, or a double with no fraction (3.0 gives 3), -1
// included. Fractional, NaN and infinite doubles, text, bool, null and empty variants give
// nullopt.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListResult,
    ::testing::Values(ResultCase{"Undefined", QVariant(), std::nullopt},
                      ResultCase{"Null", QVariant::fromValue(nullptr), std::nullopt},
                      ResultCase{"Int", QVariant(2), 2}, ResultCase{"Automatic", QVariant(-1), -1},
                      ResultCase{"WholeDouble", QVariant(3.0), 3},
                      ResultCase{"FractionalDouble", QVariant(2.5), std::nullopt},
                      ResultCase{"NotANumber", QVariant(std::nan("")), std::nullopt},
                      ResultCase{"Infinite", QVariant(std::numeric_limits<double>::infinity()), std::nullopt},
                      ResultCase{"Text", QVariant(QStringLiteral("2")), std::nullopt},
                      ResultCase{"Bool", QVariant(true), std::nullopt}),
    caseName<ResultCase>);

// ---- Device footer ----------------------------------------------------------------------------

struct HashCase {
    const char *name;
    std::optional<const char *> hash;
    const char *masked;
};

void PrintTo(const HashCase &c, std::ostream *os)
{
    *os << c.name;
}

class MaskedHash : public ::testing::TestWithParam<HashCase> {};

TEST_P(MaskedHash, ShortWholeLongCut)
{
    const HashCase &c = GetParam();
    const std::optional<QString> hash = c.hash ? std::optional<QString>(QString::fromUtf8(*c.hash)) : std::nullopt;
    EXPECT_EQ(maskHash(hash), QString::fromUtf8(c.masked));
}

// Up to 16 characters are shown whole. Longer hashes keep the first 8 and last 6 characters around
// an ellipsis, e.g. 17 characters "0123456789abcdefg" become "01234567…bcdefg". An unknown hash
// shows three dots, while an empty hash stays empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaskedHash,
    ::testing::Values(HashCase{"Unknown", std::nullopt, "..."}, HashCase{"Empty", "", ""},
                      HashCase{"SixteenWhole", "0123456789abcdef", "0123456789abcdef"},
                      HashCase{"SeventeenCut", "0123456789abcdefg", "01234567…bcdefg"},
                      HashCase{"Md5Cut", "9e107d9d372bb6826bd81d3542a419d6", "9e107d9d…a419d6"}),
    caseName<HashCase>);

// The ID part is left out when the user id is empty, and the parts are joined with two spaces, a
// dot and two spaces.
TEST(DeviceLine, UserIdOnlyWhenKnown)
{
    EXPECT_EQ(deviceLine(QStringLiteral("4821"), QStringLiteral("9e107d9d…a419d6")),
              QStringLiteral("ID 4821  ·  HWID 9e107d9d…a419d6"));
    EXPECT_EQ(deviceLine(QString(), QStringLiteral("...")), QStringLiteral("HWID ..."));
}

}
