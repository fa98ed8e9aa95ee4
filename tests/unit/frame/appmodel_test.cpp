/*
 * Checks that AppModel reads theme, locale and two routing flags from CacheUtil storage, and that
 * its light and dark palettes and theme choice follow the stored mode and the platform's dark
 * state. The platform's dark state comes from the constructor's second argument. Setters store
 * their value and emit changed; asynchronous flag updates report whether the backend took the
 * write and move the switch back when it did not. Fixture tests start from fresh in-memory
 * storage. The overlap and lifetime tests install GatedPreferenceBackend instead, which holds each
 * write until answer(index, ok) releases it, so the order of completion can be chosen.
 */
#include "frame/appmodel.h"

#include "gatedpreferencebackend.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"
#include "storage/memorypreferencebackend.h"
#include "storage/memorysecurestore.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>

using tovana::AppModel;
using tovana::CacheUtil;
namespace Keys = tovana::Keys;

namespace {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// The cast yields null unless CacheUtil currently uses a MemoryPreferenceBackend, so this helper
// is only valid after useInMemoryForTests.
tovana::MemoryPreferenceBackend *memoryBackend()
{
    return dynamic_cast<tovana::MemoryPreferenceBackend *>(CacheUtil::prefs());
}

class AppModelTest : public ::testing::Test {
protected:
    void SetUp() override { CacheUtil::useInMemoryForTests(); }

    void store(const char *name, const QString &value)
    {
        // A failed ASSERT here only returns from this helper, not from the calling test.
        ASSERT_TRUE(testsupport::runTask(CacheUtil::setString(key(name), value)));
    }
    void store(const char *name, bool value)
    {
        ASSERT_TRUE(testsupport::runTask(CacheUtil::setBool(key(name), value)));
    }
};

struct InitCase {
    const char *label;
    // std::nullopt means the key is not written at all before the model is built.
    std::optional<QString> theme;
    std::optional<QString> locale;
    AppModel::ThemeMode expectedMode;
    QString expectedLocale;     // empty: none chosen
    QString expectedEffective;
};

class AppModelInitTest : public AppModelTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(AppModelInitTest, ReadsThemeAndLanguageFromTheStore)
{
    const InitCase &c = GetParam();
    if (c.theme)
        store(Keys::KEY_THEME, *c.theme);
    if (c.locale)
        store(Keys::KEY_LOCALE, *c.locale);

    AppModel model(nullptr, [] { return false; });

    EXPECT_EQ(model.themeMode(), c.expectedMode);
    EXPECT_EQ(model.localeName(), c.expectedLocale);
    EXPECT_EQ(model.locale().has_value(), !c.expectedLocale.isEmpty());
    EXPECT_EQ(model.effectiveLocaleName(), c.expectedEffective);
    EXPECT_EQ(model.appName(), QStringLiteral("Tovana"));
    EXPECT_EQ(model.primaryColor(), QColor(QStringLiteral("#D41835")));
}

// Locales are stored as short codes that map to full names. "fr", an already full name such as
// "zh_CN", and empty text all leave no locale chosen, and the effective locale falls back to
// vi_VN. Only lower-case theme names are recognised; "Dark" or an unknown name gives System.
INSTANTIATE_TEST_SUITE_P(
    Stored, AppModelInitTest,
    ::testing::Values(
        InitCase{"fresh", std::nullopt, std::nullopt, AppModel::ThemeMode::System, "", "vi_VN"},
        InitCase{"chinese", std::nullopt, QStringLiteral("zh"), AppModel::ThemeMode::System, "zh_CN", "zh_CN"},
        InitCase{"english", QStringLiteral("light"), QStringLiteral("en"), AppModel::ThemeMode::Light, "en_US", "en_US"},
        InitCase{"vietnamese", QStringLiteral("dark"), QStringLiteral("vi"), AppModel::ThemeMode::Dark, "vi_VN", "vi_VN"},
        InitCase{"french", std::nullopt, QStringLiteral("fr"), AppModel::ThemeMode::System, "", "vi_VN"},
        InitCase{"localeName", std::nullopt, QStringLiteral("zh_CN"), AppModel::ThemeMode::System, "", "vi_VN"},
        InitCase{"capitalTheme", QStringLiteral("Dark"), std::nullopt, AppModel::ThemeMode::System, "", "vi_VN"},
        InitCase{"unknownTheme", QStringLiteral("purple"), QStringLiteral(""), AppModel::ThemeMode::System, "", "vi_VN"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(AppModelTest, FreshInstallHasRoutingOptimisedAndNoBalancing)
{
    AppModel model(nullptr, [] { return false; });
    EXPECT_TRUE(model.isOptimizeRouting());
    EXPECT_FALSE(model.isLoadBalanced());
    EXPECT_EQ(model.supportedLocaleNames(), (QStringList{"en_US", "vi_VN", "zh_CN"}));
}

TEST_F(AppModelTest, ReadsStoredFlags)
{
    store(Keys::IS_OPTIMIZE_ROUTING, false);
    store(Keys::IS_LOAD_BALANCED, true);
    AppModel model(nullptr, [] { return false; });
    EXPECT_FALSE(model.isOptimizeRouting());
    EXPECT_TRUE(model.isLoadBalanced());
}

TEST_F(AppModelTest, CreationAnnouncesItself)
{
    testing::internal::CaptureStdout();
    AppModel model(nullptr, [] { return false; });
    // The constructor prints exactly this line to stdout.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "view model notifyListeners\n");
}

TEST_F(AppModelTest, DarkModeFollowsTheModeAndThePlatform)
{
    struct Case {
        AppModel::ThemeMode mode;
        bool platformDark;
        bool expected;
    };
    // System follows the platform flag, while Light and Dark override it; the background colour
    // switches along with isDarkMode.
    const Case cases[] = {
        {AppModel::ThemeMode::System, false, false}, {AppModel::ThemeMode::System, true, true},
        {AppModel::ThemeMode::Light, true, false},   {AppModel::ThemeMode::Dark, false, true},
    };
    for (const Case &c : cases) {
        bool platformDark = c.platformDark;
        // The lambda reads platformDark by reference, which stays valid because each model is
        // destroyed at the end of its iteration.
        AppModel model(nullptr, [&platformDark] { return platformDark; });
        model.setThemeMode(c.mode);
        EXPECT_EQ(model.isDarkMode(), c.expected) << int(c.mode) << c.platformDark;
        EXPECT_EQ(model.theme()->dark(), c.expected);
        EXPECT_EQ(model.theme()->background(), QColor(c.expected ? "#101828" : "#F9FAFB"));
    }
}

TEST_F(AppModelTest, ThemesCarryThePaletteRoles)
{
    AppModel model(nullptr, [] { return false; });
    const tovana::Theme *light = model.lightTheme();
    const tovana::Theme *dark = model.darkTheme();
    EXPECT_EQ(light->error(), QColor("#D41835"));
    EXPECT_EQ(dark->error(), QColor("#EC5168"));
    EXPECT_EQ(dark->accent(), QColor("#EC5168"));
    EXPECT_EQ(light->surface(), QColor(Qt::white));
    EXPECT_EQ(dark->surface(), QColor("#162137"));
    EXPECT_EQ(dark->dialogBackground(), dark->surface());
    EXPECT_EQ(light->textSecondary(), QColor("#5E697D"));
    EXPECT_EQ(dark->onAccent(), QColor("#101828"));
    EXPECT_EQ(light->success(), QColor("#12A15E"));
}

TEST_F(AppModelTest, SettersStoreAndNotify)
{
    AppModel model(nullptr, [] { return false; });
    QSignalSpy spy(&model, &AppModel::changed);

    model.setThemeMode(AppModel::ThemeMode::Dark);
    model.setLocate(QStringLiteral("zh"));
    // An unsupported locale neither emits changed nor overwrites the stored value, so the spy
    // counts two signals, not three.
    model.setLocate(QStringLiteral("fr"));   // not offered: ignored

    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(CacheUtil::getString(key(Keys::KEY_THEME)), QStringLiteral("dark"));
    EXPECT_EQ(CacheUtil::getString(key(Keys::KEY_LOCALE)), QStringLiteral("zh"));
    EXPECT_EQ(model.localeName(), QStringLiteral("zh_CN"));

    // A new instance reads back what was stored.
    AppModel again(nullptr, [] { return false; });
    EXPECT_EQ(again.themeMode(), AppModel::ThemeMode::Dark);
    EXPECT_EQ(again.localeName(), QStringLiteral("zh_CN"));
}

// Records the flag's value at every notification.
std::vector<bool> *watch(AppModel &model, bool (AppModel::*getter)() const)
{
    // The vector lives on the heap and is freed when the model is destroyed. The notification
    // connection uses the model as its context, so it ends with the model too.
    auto *seen = new std::vector<bool>;
    QObject::connect(&model, &AppModel::changed, &model, [seen, &model, getter] { seen->push_back((model.*getter)()); });
    QObject::connect(&model, &QObject::destroyed, [seen] { delete seen; });
    return seen;
}

TEST_F(AppModelTest, FlagUpdatesAreStored)
{
    AppModel model(nullptr, [] { return false; });
    EXPECT_TRUE(testsupport::runTask(model.updateLoadBalanced(true)));
    EXPECT_TRUE(testsupport::runTask(model.updateOptimizeRouting(false)));
    EXPECT_TRUE(model.isLoadBalanced());
    EXPECT_FALSE(model.isOptimizeRouting());
    // Reloading both the backend and CacheUtil makes the reads below come from what was written
    // rather than from a cached copy.
    memoryBackend()->reload();
    CacheUtil::reload();
    EXPECT_TRUE(CacheUtil::getBool(key(Keys::IS_LOAD_BALANCED), false));
    EXPECT_FALSE(CacheUtil::getBool(key(Keys::IS_OPTIMIZE_ROUTING), true));
}

TEST_F(AppModelTest, RefusedWriteMovesTheSwitchBack)
{
    struct Case {
        const char *label;
        QCoro::Task<bool> (AppModel::*update)(bool);
        bool (AppModel::*getter)() const;
        bool before;
    };
    const Case cases[] = {
        {"loadBalanced", &AppModel::updateLoadBalanced, &AppModel::isLoadBalanced, false},
        {"optimizeRouting", &AppModel::updateOptimizeRouting, &AppModel::isOptimizeRouting, true},
    };
    for (const Case &c : cases) {
        // Each case starts on fresh storage, so the refusal set for the previous case does not
        // carry over.
        CacheUtil::useInMemoryForTests();
        AppModel model(nullptr, [] { return false; });
        memoryBackend()->setRefuseWrites(true);
        std::vector<bool> *seen = watch(model, c.getter);

        // With writes refused the update resolves false, and the switch shows the new value only
        // while the write is pending.
        EXPECT_FALSE(testsupport::runTask((model.*c.update)(!c.before))) << c.label;

        EXPECT_EQ((model.*c.getter)(), c.before) << c.label;
        // On at once, for the duration of the write, then back.
        EXPECT_EQ(*seen, (std::vector<bool>{!c.before, c.before})) << c.label;
    }
}

// Two writes of the same flag in flight at once, answered in either order.
struct OverlapCase {
    const char *label;
    bool first;
    bool second;
    bool firstOk;
    bool secondOk;
    // When true, the gate releases write 1 (the second update) before write 0.
    bool secondAnsweredFirst;
    bool expected;   // what the switch shows once both are answered
};

class AppModelOverlapTest : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(AppModelOverlapTest, SwitchEndsOnWhatTheStoreHolds)
{
    const OverlapCase &c = GetParam();
    auto gated = std::make_shared<frametest::GatedPreferenceBackend>();
    // Installs the gated backend, so every write stays pending until answer releases it.
    testsupport::runTask(CacheUtil::initDataBase(gated, std::make_shared<tovana::MemorySecureStore>()));
    AppModel model(nullptr, [] { return false; });
    ASSERT_FALSE(model.isLoadBalanced());

    auto firstTask = model.updateLoadBalanced(c.first);
    auto secondTask = model.updateLoadBalanced(c.second);
    // Both updates reached the backend before either was answered, so the two writes truly
    // overlap.
    ASSERT_EQ(gated->started(), 2);
    EXPECT_EQ(model.isLoadBalanced(), c.second);

    // Index of the write released first; the other one, 1 - earlier, is released afterwards.
    const int earlier = c.secondAnsweredFirst ? 1 : 0;
    gated->answer(earlier, earlier == 0 ? c.firstOk : c.secondOk);
    QCoreApplication::processEvents();
    // While the other write is pending the switch shows the user's last choice.
    EXPECT_EQ(model.isLoadBalanced(), c.second) << c.label;
    gated->answer(1 - earlier, earlier == 0 ? c.secondOk : c.firstOk);

    EXPECT_EQ(testsupport::runTask(std::move(firstTask)), c.firstOk);
    EXPECT_EQ(testsupport::runTask(std::move(secondTask)), c.secondOk);
    EXPECT_EQ(model.isLoadBalanced(), c.expected) << c.label;
}

// When both writes are taken the switch ends on the second choice, whichever answer comes first.
// When the second write is refused it ends on the first value if that write was taken. When both
// are refused it ends on false.
INSTANTIATE_TEST_SUITE_P(
    Writes, AppModelOverlapTest,
    ::testing::Values(
        OverlapCase{"bothTaken", true, false, true, true, false, false},
        OverlapCase{"bothRefused", true, false, false, false, false, false},
        OverlapCase{"secondRefused", true, false, true, false, false, true},
        OverlapCase{"firstRefusedSecondTaken", true, true, false, true, false, true},
        OverlapCase{"firstRefusedOtherValue", true, false, false, true, false, false},
        OverlapCase{"answeredOutOfOrder", true, false, true, false, true, true},
        OverlapCase{"outOfOrderBothTaken", false, true, true, true, true, true}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(AppModelTest, PendingWriteOutlivingTheModelIsHarmless)
{
    auto gated = std::make_shared<frametest::GatedPreferenceBackend>();
    testsupport::runTask(CacheUtil::initDataBase(gated, std::make_shared<tovana::MemorySecureStore>()));
    // Allocated with new so it can be deleted while its update is still pending.
    auto *model = new AppModel(nullptr, [] { return false; });
    auto task = model->updateLoadBalanced(true);
    delete model;
    // The write is answered only after the model is gone, and the task still completes with the
    // refusal.
    gated->answer(0, false);
    EXPECT_FALSE(testsupport::runTask(std::move(task)));
}

}
