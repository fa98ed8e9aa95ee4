/*
 * Tests the start screen's choice of first route from two stored flags. The fixture switches
 * CacheUtil to in-memory storage, installs the router and shortens the start delay to 20 ms, and
 * TearDown restores the default FrameTimings and clears the router so later tests see neither.
 * Flags must be stored before the model runs, since run() decides from them.
 */
#include "frame/application.h"
#include "frame/frametimings.h"
#include "frame/router.h"
#include "frame/routers.h"
#include "frame/startscreenmodel.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"

#include "recordingnavigator.h"
#include "support/testsupport.h"

#include <QCoroTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using frametest::RecordingNavigator;
using tovana::CacheUtil;
using tovana::StartScreenModel;
using Kind = RecordingNavigator::Kind;

namespace {

class StartScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CacheUtil::useInMemoryForTests();
        tovana::Routers::configureRoutes(router);
        tovana::Application::setRouter(&router);
        tovana::FrameTimings::current().startScreenDelay = std::chrono::milliseconds(20);
    }
    void TearDown() override
    {
        tovana::Application::setRouter(nullptr);
        tovana::FrameTimings::current() = tovana::FrameTimings{};
    }
    // An ASSERT inside a void helper only returns from the helper, not from the calling test.
    void store(const char *key, bool value)
    {
        ASSERT_TRUE(testsupport::runTask(CacheUtil::setBool(QString::fromLatin1(key), value)));
    }

    tovana::Router router;
    RecordingNavigator navigator;
};

struct StartCase {
    const char *label;
    bool signedIn;
    bool onboarded;
    Kind kind;
    const char *screen;
};

class StartScreenDecisionTest : public StartScreenTest, public ::testing::WithParamInterface<StartCase> {};

// run() is awaited directly, skipping the delay. It must make exactly one navigation and emit
// navigated exactly once.
TEST_P(StartScreenDecisionTest, GoesWhereTheStoredStateSays)
{
    const StartCase &c = GetParam();
    store(tovana::Keys::IS_LOGIN_WEB, c.signedIn);
    store(tovana::Keys::ONBOARDED, c.onboarded);

    StartScreenModel model;
    model.setNavigator(&navigator);
    QSignalSpy spy(&model, &StartScreenModel::navigated);
    testsupport::runTask(model.run());

    ASSERT_EQ(navigator.entries.size(), 1u);
    EXPECT_EQ(navigator.entries[0].kind, c.kind);
    EXPECT_EQ(navigator.entries[0].screen, QString::fromLatin1(c.screen));
    EXPECT_EQ(spy.count(), 1);
}

// Being signed in wins over onboarding, and both signed-in cases replace the top page with the
// home screen. Only onboarded goes to login and clears the stack. Neither flag set goes to
// language selection.
INSTANTIATE_TEST_SUITE_P(
    Stored, StartScreenDecisionTest,
    ::testing::Values(
        StartCase{"firstLaunch", false, false, Kind::Replace, "LanguageSelectPage"},
        StartCase{"onboarded", false, true, Kind::ReplaceAll, "AuthLoginExactV2Page"},
        StartCase{"signedInNotOnboarded", true, false, Kind::Replace, "HomeExPage"},
        StartCase{"signedIn", true, true, Kind::Replace, "HomeExPage"}),
    [](const auto &info) { return std::string(info.param.label); });

// Calling start() twice still yields one navigation, and nothing happens synchronously. Waiting
// 120 ms, six times the 20 ms delay, lets the delayed decision finish.
TEST_F(StartScreenTest, WaitsBeforeDecidingAndStartsOnce)
{
    StartScreenModel model;
    model.setNavigator(&navigator);
    model.start();
    model.start();
    EXPECT_TRUE(model.started());
    EXPECT_TRUE(navigator.entries.empty());
    testsupport::runTask([]() -> QCoro::Task<void> { co_await QCoro::sleepFor(std::chrono::milliseconds(120)); }());
    EXPECT_EQ(navigator.entries.size(), 1u);
}

// Deleting the model before its delay ends must leave the navigator untouched.
TEST_F(StartScreenTest, ClosedScreenNavigatesNowhere)
{
    auto *model = new StartScreenModel;
    model->setNavigator(&navigator);
    model->start();
    delete model;
    testsupport::runTask([]() -> QCoro::Task<void> { co_await QCoro::sleepFor(std::chrono::milliseconds(120)); }());
    EXPECT_TRUE(navigator.entries.empty());
}

}
