// Values derived from the stored subscription.
#include "account/subscriptioninfo.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"
#include "support/testsupport.h"

#include <QDateTime>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace tovana;
using json = nlohmann::ordered_json;

namespace {

// Each test writes a JSON text under SUBSCRIBE_INFO in a fresh in-memory store, then reads the
// values that Utils derives from it.
class DerivedValues : public ::testing::Test {
protected:
    void SetUp() override { CacheUtil::useInMemoryForTests(); }

    static void storeInfo(const QString &text)
    {
        testsupport::runTask(CacheUtil::setString(QString::fromLatin1(Keys::SUBSCRIBE_INFO), text));
    }
};

TEST_F(DerivedValues, TrafficUsedTotalAndExhausted)
{
    struct Case {
        const char *info;
        qint64 used;
        qint64 total;
        bool exhausted;
    };
    // Used is u plus d: 60 plus 40 is 100, which reaches the total of 100, so traffic is
    // exhausted, while 99 is not. A total of 0 means no limit. Null, text values and missing
    // fields count as 0. The 1.0e3 total becomes 1000, and its used value also comes to 1000, so
    // it is exhausted. Non-object or broken text gives zeros.
    const std::vector<Case> cases = {
        {R"({"transfer_enable":100,"u":60,"d":40})", 100, 100, true},
        {R"({"transfer_enable":100,"u":60,"d":39})", 99, 100, false},
        {R"({"transfer_enable":0,"u":5,"d":7})", 12, 0, false},  // no limit
        {R"({"u":5})", 5, 0, false},
        {R"({"transfer_enable":1,"d":1})", 1, 1, true},
        {R"({"transfer_enable":null,"u":null,"d":"40"})", 0, 0, false},
        {R"({"transfer_enable":1.0e3,"u":999.9,"d":1})", 1000, 1000, true},
        {R"({"time":1})", 0, 0, false},
        {R"([1,2])", 0, 0, false},
        {"not json", 0, 0, false},
    };
    for (const auto &c : cases) {
        storeInfo(QString::fromUtf8(c.info));
        EXPECT_EQ(Utils::getTrafficUsed(), c.used) << c.info;
        EXPECT_EQ(Utils::getTrafficTotal(), c.total) << c.info;
        EXPECT_EQ(Utils::isTrafficExhausted(), c.exhausted) << c.info;
    }
}

TEST_F(DerivedValues, NothingStoredMeansNothingUsedAndNoPlan)
{
    EXPECT_EQ(Utils::getTrafficUsed(), 0);
    EXPECT_FALSE(Utils::isTrafficExhausted());
    // With nothing stored, getPlanName gives nullopt rather than empty text.
    EXPECT_EQ(Utils::getPlanName(), std::nullopt);
}

TEST_F(DerivedValues, PlanName)
{
    // An empty name yields an empty QString, which is distinct from nullopt. A missing name, null
    // plan, non-string name, string plan or broken JSON yields nullopt.
    const std::vector<std::pair<const char *, std::optional<QString>>> cases = {
        {R"({"plan":{"name":"Gói Vàng"}})", QStringLiteral("Gói Vàng")},
        {R"({"plan":{"name":""}})", QString()},
        {R"({"plan":null})", std::nullopt},
        {R"({"plan":{"id":3}})", std::nullopt},
        {R"({"plan":{"name":42}})", std::nullopt},
        {R"({"plan":"Gold"})", std::nullopt},
        {R"({"time":1})", std::nullopt},
        {"{broken", std::nullopt},
    };
    for (const auto &[info, name] : cases) {
        storeInfo(QString::fromUtf8(info));
        EXPECT_EQ(Utils::getPlanName(), name) << info;
    }
}

TEST(DaysLeft, RoundsUpWhileTimeIsLeftAndDownOnceItRanOut)
{
    // The value is in milliseconds, and it is a whole second so that nowSeconds is exact.
    const qint64 now = 1'700'000'000'000;  // a whole second
    const qint64 nowSeconds = now / 1000;
    const qint64 day = 86'400;
    struct Case {
        const char *name;
        std::optional<json> expiredAt;
        std::optional<qint64> days;
    };
    // Time still left rounds up: one second left gives 1 and a day plus a second gives 2. Time
    // that has run out rounds down: one second past gives -1. Unreadable text or a fraction counts
    // as epoch 0, so 1700000000 / 86400 = 19675.9 rounds down to -19676.
    const std::vector<Case> cases = {
        {"absent", std::nullopt, std::nullopt},
        {"null", json(nullptr), std::nullopt},
        {"one second left", json(nowSeconds + 1), 1},
        {"one second past", json(nowSeconds - 1), -1},
        {"one hour past", json(nowSeconds - 3600), -1},
        {"right now", json(nowSeconds), 0},
        {"exactly one day", json(nowSeconds + day), 1},
        {"a day and a second", json(nowSeconds + day + 1), 2},
        {"thirty days past", json(nowSeconds - 30 * day), -30},
        {"as text", json(std::to_string(nowSeconds + 2 * day)), 2},
        {"text with blanks", json(" " + std::to_string(nowSeconds + day) + " "), 1},
        {"unreadable text is 0", json("soon"), -(now / 1000 / day) - 1},
        {"fraction is 0", json(1.5), -(now / 1000 / day) - 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Utils::_daysLeft(c.expiredAt, now), c.days) << c.name;
}

TEST(WholeNumber, Parsing)
{
    EXPECT_EQ(Utils::parseWholeNumber(u"12"), 12);
    EXPECT_EQ(Utils::parseWholeNumber(u" -3 "), -3);
    EXPECT_EQ(Utils::parseWholeNumber(u"+4"), 4);
    // The largest int64 parses, and one more is refused below as an overflow, not clamped.
    EXPECT_EQ(Utils::parseWholeNumber(u"9223372036854775807"), 9223372036854775807LL);
    // Empty text, blanks only, letters, a decimal point, a lone sign and inner spaces are all
    // refused.
    for (const char16_t *bad : {u"", u" ", u"abc", u"12a", u"1.5", u"-", u"9223372036854775808", u"1 2"})
        EXPECT_EQ(Utils::parseWholeNumber(bad), std::nullopt) << QString::fromUtf16(bad).toStdString();
}

TEST(DateText, DayMonthYearInLocalTime)
{
    const QDateTime local(QDate(2024, 3, 5), QTime(9, 30));
    // The date is built and read in local time, so the result holds whatever the machine's time
    // zone is.
    EXPECT_EQ(Utils::toDateMin(local.toMSecsSinceEpoch()), QStringLiteral("05/03/2024"));
    const QDateTime late(QDate(1999, 12, 31), QTime(23, 59, 59));
    EXPECT_EQ(Utils::toDateMin(late.toMSecsSinceEpoch()), QStringLiteral("31/12/1999"));
}

TEST_F(DerivedValues, SubscriptionInfoObjectFollowsTheStore)
{
    SubscriptionInfo info;
    // Before refresh() nothing is read, so there is no plan and daysLeft is an invalid QVariant.
    EXPECT_FALSE(info.hasPlan());
    EXPECT_FALSE(info.daysLeft().isValid());
    QSignalSpy changed(&info, &SubscriptionInfo::changed);

    // Ten days minus a minute rounds up to 10 days, and the minute keeps the test steady while
    // seconds tick by.
    const qint64 inTenDays = QDateTime::currentSecsSinceEpoch() + 10 * 86'400 - 60;
    storeInfo(QString::fromStdString(json{{"plan", {{"name", "Gói Bạc"}}}, {"expired_at", inTenDays},
                                          {"u", 10}, {"d", 20}, {"transfer_enable", 30}}.dump()));
    info.refresh();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(info.hasPlan());
    EXPECT_EQ(info.planName(), QStringLiteral("Gói Bạc"));
    // u 10 plus d 20 gives 30, which reaches transfer_enable 30, so traffic is exhausted.
    EXPECT_EQ(info.trafficUsed(), 30);
    EXPECT_TRUE(info.trafficExhausted());
    EXPECT_EQ(info.daysLeft().toLongLong(), 10);
    EXPECT_EQ(info.expiryDate(), QDateTime::fromSecsSinceEpoch(inTenDays).toString(QStringLiteral("dd/MM/yyyy")));

    // A null plan and a null expiry clear every derived value on the next refresh.
    storeInfo(QStringLiteral(R"({"plan":null,"expired_at":null})"));
    info.refresh();
    EXPECT_FALSE(info.hasPlan());
    EXPECT_EQ(info.planName(), QString());
    EXPECT_FALSE(info.daysLeft().isValid());
    EXPECT_EQ(info.expiryDate(), QString());
}

}
