// The settings screen's derived texts and input rules.
#include "ui/settingsrules.h"
#include "ui/uilanguage.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <optional>

using namespace tovana;
using namespace tovana::settings;

// Lets googletest print `QString` values as quoted text in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// 2024-03-15 12:00 UTC: the same calendar day in every time zone within ±11 hours.
constexpr qint64 kNowSeconds = 1710504000;
// `kNowMs` is the same instant in milliseconds, the unit `fromSubscription` takes for now. `kDay`
// is one day in seconds, the unit of `expired_at`.
constexpr qint64 kNowMs = kNowSeconds * 1000;
constexpr qint64 kDay = 86400;

// Parses a subscription JSON text as of the fixed now.
Account account(const char *json)
{
    return Account::fromSubscription(QString::fromUtf8(json), kNowMs);
}

// Builds a subscription with a named plan ending a whole number of days from now. For example, 15
// days gives 1710504000 + 1296000 = 1711800000. `extra` is spliced in after `expired_at`, so it
// must begin with a comma.
QString planEndingIn(qint64 days, const char *extra = "")
{
    return QStringLiteral(R"({"plan": {"name": "Gói Vàng"}, "expired_at": %1%2})")
        .arg(kNowSeconds + days * kDay)
        .arg(QString::fromUtf8(extra));
}

}

// The part before the first at sign is split on ".", "-", "_" and "+", and blank pieces are
// dropped. Two or more pieces give the first letter of each of the first two. A single piece gives
// its first two characters, uppercased.
TEST(SettingsInitialsTest, FromTheNameBeforeTheAtSign)
{
    const struct {
        const char *email;
        const char *initials;
    } cases[] = {
        {"nguyen.van@example.com", "NV"},          // two words joined by "."
        {"abc@example.com", "AB"},                 // one piece of three letters
        {"", ""},
        {"a@example.com", "A"},                    // a piece of one character
        {"john-doe_smith@example.com", "JD"},      // the first two pieces count
        {"minh+vpn@example.com", "MV"},
        {"le_@example.com", "LE"},                 // blank pieces are dropped
        {"..-_+@example.com", ""},
        {"@example.com", ""},
        {"đức.anh@example.com", "ĐA"},             // letters with diacritics
        {"tran.b@x@y", "TB"},                      // the first at sign counts
        {"no-at-sign", "NA"},                      // without an at sign: the whole text
        {"x@", "X"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.email);
        EXPECT_EQ(initialsFromEmail(QString::fromUtf8(c.email)), QString::fromUtf8(c.initials));
    }
}

// The emoji is a surrogate pair in UTF-16. Expecting "😀X" shows characters are taken as whole code
// points, so the pair is neither split nor counted as two.
TEST(SettingsInitialsTest, CharacterOutsideTheBasicPlaneStaysWhole)
{
    EXPECT_EQ(initialsFromEmail(QStringLiteral("😀x@example.com")), QStringLiteral("😀X"));
}

// An empty email shows a dash. A missing plan name and an empty one fall back to the same fixed
// label.
TEST(SettingsAccountTextsTest, EmailAndPlanName)
{
    EXPECT_EQ(emailText(QString()), QStringLiteral("—"));
    EXPECT_EQ(emailText(QStringLiteral("an@example.com")), QStringLiteral("an@example.com"));
    EXPECT_EQ(planNameText(std::nullopt), QStringLiteral("Gia hạn tự động"));
    EXPECT_EQ(planNameText(QString()), QStringLiteral("Gia hạn tự động"));
    EXPECT_EQ(planNameText(QStringLiteral("Gói Vàng")), QStringLiteral("Gói Vàng"));
}

// The cases fit a bar of days left over 30, capped at 1: 45 and 30 give 1.0, 15 gives 0.5, 6 gives
// 0.2. A plan without an end has no bar and infinite days, even when `plan` is not an object.
TEST(SettingsBarTest, ValueAndLabelsFollowTheDaysLeft)
{
    const QString endDate = QStringLiteral("đến ");
    const struct {
        QString stored;
        std::optional<double> bar;
        const char *left;
        const char *right;   // after "đến "; empty: the date
        const char *days;
    } cases[] = {
        {planEndingIn(45), 1.0, "Còn lại 45 ngày", "", "45"},
        {planEndingIn(30), 1.0, "Còn lại 30 ngày", "", "30"},
        {planEndingIn(15), 0.5, "Còn lại 15 ngày", "", "15"},
        {planEndingIn(0), 0.0, "Còn lại 0 ngày", "", "0"},
        {planEndingIn(-2), 0.0, "Hết hạn", "", "0"},
        {QStringLiteral(R"({"plan": {"name": "Vĩnh viễn"}})"), std::nullopt, "Trọn đời", "Trọn đời", "∞"},
        {QStringLiteral(R"({"plan": 3, "expired_at": null})"), std::nullopt, "Trọn đời", "Trọn đời", "∞"},
        // Without a plan nothing is counted, but a known end is still shown.
        {QStringLiteral(R"({"plan": null, "expired_at": %1})").arg(kNowSeconds + 3 * kDay), std::nullopt, "—", "",
         "—"},
        {QStringLiteral(R"({"u": 5})"), std::nullopt, "—", "—", "—"},
        // An end written as text counts for the days but is not shown as a date.
        {QStringLiteral(R"({"plan": {}, "expired_at": "%1"})").arg(kNowSeconds + 6 * kDay), 0.2, "Còn lại 6 ngày", "—",
         "6"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        const Account a = Account::fromSubscription(c.stored, kNowMs);
        const std::optional<double> bar = barValue(a);
        ASSERT_EQ(bar.has_value(), c.bar.has_value());
        if (bar)
            EXPECT_NEAR(*bar, *c.bar, 1e-9);
        EXPECT_EQ(barLeftText(a), QString::fromUtf8(c.left));
        // An empty `right` selects the date branch. It needs a parsed end and formats it in local
        // time, so the case holds in any time zone.
        if (*c.right) {
            EXPECT_EQ(barRightText(a), endDate + QString::fromUtf8(c.right));
        } else {
            ASSERT_TRUE(a.expiresAt.has_value());
            EXPECT_EQ(barRightText(a),
                      endDate + QDateTime::fromSecsSinceEpoch(*a.expiresAt).toLocalTime().toString(QStringLiteral("dd/MM/yyyy")));
        }
        EXPECT_EQ(stripCells(a).days, QString::fromUtf8(c.days));
    }
}

// Day counts use the chosen language's plural forms: English has "day" for 1 but "days" for 0 and
// 18. A count of three billion, beyond a 32-bit int, still prints in full.
TEST(SettingsBarTest, DaysLeftTakeThePluralOfTheChosenLanguage)
{
    const struct {
        const char *language;
        qint64 days;
        const char *text;
    } cases[] = {
        {"vi", 1, "Còn lại 1 ngày"},
        {"vi", 3'000'000'000, "Còn lại 3000000000 ngày"},
        {"en", 1, "Remaining: 1 day"},
        {"en", 18, "Remaining: 18 days"},
        {"en", 0, "Remaining: 0 days"},
        {"en", 3'000'000'000, "Remaining: 3000000000 days"},
        {"zh", 18, "剩余 18 天"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.days));
        ASSERT_TRUE(tovana::UiLanguage::apply(QString::fromLatin1(c.language)));
        EXPECT_EQ(dayCountText(QT_TRANSLATE_N_NOOP("Tovana", "Còn lại %n ngày"), c.days), QString::fromUtf8(c.text));
    }
    // Restores Vietnamese so later tests do not run in the last language applied, Chinese.
    tovana::UiLanguage::apply(QStringLiteral("vi"));
}

TEST(SettingsBarTest, EndDateIsWrittenDayMonthYear)
{
    const Account a = account(R"({"plan": {}, "expired_at": 1710504000})");
    EXPECT_EQ(barRightText(a), QStringLiteral("đến 15/03/2024"));
}

TEST(SettingsBarTest, UnreadableInformationCountsAsNone)
{
    // Empty text, non-JSON, an array, a bare string and truncated JSON all parse to an account
    // without a plan. Every derived text is then a dash, and a missing subscription behaves the
    // same.
    for (const char *stored : {"", "not json", "[1, 2]", "\"plan\"", "{\"plan\": "}) {
        SCOPED_TRACE(stored);
        const Account a = account(stored);
        EXPECT_FALSE(a.hasPlan);
        EXPECT_FALSE(barValue(a).has_value());
        EXPECT_EQ(barLeftText(a), QStringLiteral("—"));
        EXPECT_EQ(barRightText(a), QStringLiteral("đến —"));
        const StripCells cells = stripCells(a);
        EXPECT_EQ(cells.capacity, QStringLiteral("—"));
        EXPECT_EQ(cells.used, QStringLiteral("—"));
        EXPECT_EQ(cells.days, QStringLiteral("—"));
    }
    EXPECT_FALSE(Account::fromSubscription(std::nullopt, kNowMs).hasPlan);
}

// Capacity and use are in powers of 1024: u 1 GiB plus d 3 GiB shows 4.00 GB. Zero or negative
// capacity shows infinity, and zero use a dash. A negative u is not added, so d 2048 alone gives
// 2.00 KB.
TEST(SettingsStripTest, CapacityAndUsedTraffic)
{
    const struct {
        QString stored;
        const char *capacity;
        const char *used;
    } cases[] = {
        {planEndingIn(10, R"(, "u": 1073741824, "d": 3221225472, "transfer_enable": 107374182400)"), "100.00 GB",
         "4.00 GB"},
        {planEndingIn(10, R"(, "u": 0, "d": 0, "transfer_enable": 0)"), "∞", "—"},
        {planEndingIn(10, R"(, "d": 1536)"), "∞", "1.50 KB"},
        {planEndingIn(10, R"(, "u": -100, "d": 2048, "transfer_enable": -5)"), "∞", "2.00 KB"},
        // Without a plan neither counts.
        {QStringLiteral(R"({"u": 1073741824, "transfer_enable": 107374182400})"), "—", "—"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        const StripCells cells = stripCells(Account::fromSubscription(c.stored, kNowMs));
        EXPECT_EQ(cells.capacity, QString::fromUtf8(c.capacity));
        EXPECT_EQ(cells.used, QString::fromUtf8(c.used));
    }
    // Exponent values are read as numbers: 5e9 plus 5e9 gives 10^10 bytes used. 53687091200 bytes
    // is 50 × 1024³.
    EXPECT_EQ(account(R"({"plan": {}, "u": 5e9, "d": 5e9})").used, qint64(1e10));
    EXPECT_EQ(stripCells(account(R"({"plan": {}, "transfer_enable": 53687091200})")).capacity,
              QStringLiteral("50.00 GB"));
}

// Only ASCII 0 to 9 are kept. Spaces, signs, points and letters go, as do Arabic-Indic and
// full-width digits. Leading zeros stay.
TEST(SettingsPeriodTest, OnlyDigitsStay)
{
    const struct {
        const char *typed;
        const char *clean;
    } cases[] = {
        {"660", "660"}, {"12a3", "123"}, {"abc", ""}, {"", ""}, {" 45 ", "45"}, {"-5", "5"},
        {"1.5", "15"}, {"٣٤", ""}, {"１２", ""}, {"0", "0"}, {"0012", "0012"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(cleanPeriodText(QString::fromUtf8(c.typed)), QString::fromUtf8(c.clean));
    }
}

// Empty text gives 660, and zero becomes 1. Values clamp to 99999, even a digit string too long
// for any 64-bit integer. Leading zeros are ignored, so 28 characters ending in 7 give 7.
TEST(SettingsPeriodTest, PeriodIsLimitedAndEmptyMeans660)
{
    const struct {
        const char *clean;
        qint64 period;
    } cases[] = {
        {"", 660}, {"0", 1}, {"000", 1}, {"1", 1}, {"30", 30}, {"0042", 42}, {"99999", 99999},
        {"100000", 99999}, {"123456", 99999}, {"99999999999999999999999999", 99999},
        {"0000000000000000000000000007", 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.clean);
        EXPECT_EQ(periodFromText(QString::fromLatin1(c.clean)), c.period);
    }
}

// Only switching auto-update on with a blank or whitespace-only input returns 660 to fill in. A
// typed value, or switching off, returns nullopt.
TEST(SettingsPeriodTest, SwitchingAutoUpdateOnWithABlankInputPuts660)
{
    EXPECT_EQ(periodOnAutoUpdate(true, QString()), 660);
    EXPECT_EQ(periodOnAutoUpdate(true, QStringLiteral("   ")), 660);
    EXPECT_EQ(periodOnAutoUpdate(true, QStringLiteral("5")), std::nullopt);
    EXPECT_EQ(periodOnAutoUpdate(false, QString()), std::nullopt);
}

// Theme segments map both ways, and an unknown segment gives System. English locales map to 1,
// Chinese to 2, and Vietnamese or any other locale to 0. Only vpn is connection segment 1; proxy
// shows as 0 but reads back as system proxy.
TEST(SettingsSegmentsTest, ThemeLanguageAndConnection)
{
    using Mode = AppModel::ThemeMode;
    const struct {
        Mode mode;
        int index;
    } themes[] = {{Mode::Light, 0}, {Mode::Dark, 1}, {Mode::System, 2}};
    for (const auto &t : themes) {
        EXPECT_EQ(themeSegmentIndex(t.mode), t.index);
        EXPECT_EQ(themeForSegment(t.index), t.mode);
    }
    EXPECT_EQ(themeForSegment(7), Mode::System);

    const struct {
        QLocale locale;
        int index;
    } languages[] = {
        {QLocale(QStringLiteral("en")), 1},
        {QLocale(QStringLiteral("en_US")), 1},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), 1},
        {QLocale(QStringLiteral("vi_VN")), 0},
        {QLocale(QStringLiteral("zh_CN")), 2},
        {QLocale(QLocale::Chinese, QLocale::China), 2},
        {QLocale(QStringLiteral("fr_FR")), 0},
    };
    for (const auto &l : languages) {
        SCOPED_TRACE(l.locale.name().toStdString());
        EXPECT_EQ(languageSegmentIndex(l.locale), l.index);
    }
    EXPECT_EQ(languageForSegment(0), QStringLiteral("vi"));
    EXPECT_EQ(languageForSegment(1), QStringLiteral("en"));
    EXPECT_EQ(languageForSegment(2), QStringLiteral("zh"));
    EXPECT_EQ(languageForSegment(9), QStringLiteral("vi"));

    EXPECT_EQ(connectionSegmentIndex(ConnectionType::vpn), 1);
    EXPECT_EQ(connectionSegmentIndex(ConnectionType::systemProxy), 0);
    EXPECT_EQ(connectionSegmentIndex(ConnectionType::proxy), 0);
    EXPECT_EQ(connectionForSegment(1), ConnectionType::vpn);
    EXPECT_EQ(connectionForSegment(0), ConnectionType::systemProxy);
}

// An empty version shows "..." in the row and leaves the footer ending in a space. DNS values 0 to
// 3 each have their own subtitle, and an unknown value such as 7 takes the subtitle of 0.
TEST(SettingsRowTextsTest, VersionsAndSubtitles)
{
    EXPECT_EQ(versionRowText(QStringLiteral("1.4.2")), QStringLiteral("v1.4.2  "));
    EXPECT_EQ(versionRowText(QString()), QStringLiteral("...  "));
    EXPECT_EQ(footerVersionText(QStringLiteral("1.4.2")), QStringLiteral("Tovana v1.4.2"));
    EXPECT_EQ(footerVersionText(QString()), QStringLiteral("Tovana "));
    EXPECT_EQ(deviceLine(QStringLiteral("loading...")), QStringLiteral("X-Device: loading..."));
    EXPECT_EQ(coreLine(QStringLiteral("unknown")), QStringLiteral("Xray: unknown"));
    EXPECT_EQ(sudoSubtitle(true), QStringLiteral("Đã lưu tạm mật khẩu"));
    EXPECT_EQ(sudoSubtitle(false), QStringLiteral("Chưa nhập mật khẩu"));

    const struct {
        int value;
        const char *subtitle;
    } dns[] = {
        {0, "Google DNS · Mặc định · Nhanh, ổn định và tương thích rộng"},
        {1, "Cloudflare DNS · Ưu tiên quyền riêng tư và tốc độ"},
        {2, "AdGuard DNS · Chặn quảng cáo và trình theo dõi"},
        {3, "Quad9 DNS · Chặn tên miền độc hại và lừa đảo"},
        {7, "Google DNS · Mặc định · Nhanh, ổn định và tương thích rộng"},
    };
    for (const auto &d : dns)
        EXPECT_EQ(dnsSubtitle(d.value), QString::fromUtf8(d.subtitle)) << d.value;
}
