/*
 * Checks LibcoreFfi, which opens the core library named by TOVANA_CORE_LIBRARY, binds its
 * functions, passes text both ways as UTF-8 and runs delay probes as tasks. Each test resets
 * LibcoreFfi and the settings, points the variable at the test library and, once it has
 * initialised, reaches that library's FakeCore_* controls through FakeCoreControl. The library's
 * globals live as long as the process, so tests call fake().reset() after init rather than
 * trusting earlier tests to leave them clean.
 */
#include "enginetestsupport.h"
#include "fakecorecontrol.h"

#include "engine/libcoreffi.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <vector>

using namespace tovana;
using namespace std::chrono_literals;

namespace {

class LibcoreFfiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings come first: the probe test expects the connectivity check URL of the default
        // configuration.
        enginetest::freshSettings();
        LibcoreFfi::resetForTests();
        // The variable is set before any init, so whatever init a test runs reads this path unless
        // the test changes it.
        useLibrary(FAKECORE_PATH);
    }
    void TearDown() override
    {
        // Unbinding and clearing the variable keeps the next test from starting with this test's
        // library or path.
        LibcoreFfi::resetForTests();
        qunsetenv("TOVANA_CORE_LIBRARY");
    }
    static void useLibrary(const char *path) { qputenv("TOVANA_CORE_LIBRARY", path); }
    enginetest::FakeCoreControl &fake()
    {
        // Made on first use; FakeCoreControl tries RTLD_NOLOAD first, so after init it gets the
        // library LibcoreFfi already loaded and steers the same globals.
        if (!m_fake)
            m_fake = std::make_unique<enginetest::FakeCoreControl>();
        return *m_fake;
    }

private:
    std::unique_ptr<enginetest::FakeCoreControl> m_fake;
};

TEST_F(LibcoreFfiTest, SecondInitNeitherReopensNorRebinds)
{
    LibcoreFfi::init();
    ASSERT_TRUE(LibcoreFfi::isInitialized());
    // A path that cannot open, set after a successful init, must neither make the second init
    // throw nor replace the first binding.
    useLibrary("/nonexistent/libcore.so");
    EXPECT_NO_THROW(LibcoreFfi::init());
    EXPECT_EQ(LibcoreFfi::version(), QStringLiteral("fake-core 1.0"));
}

TEST_F(LibcoreFfiTest, FailedInitLeavesEveryOperationUnbound)
{
    // One path does not exist and the other names a library without MeasureDelay; both must fail
    // init and leave startCore, stopCore and getTraffic throwing, so a partial binding is never
    // kept.
    for (const char *path : {"/nonexistent/libcore.so", FAKECORE_NODELAY_PATH}) {
        SCOPED_TRACE(path);
        // Unbinding on each pass lets the second path start from nothing too.
        LibcoreFfi::resetForTests();
        useLibrary(path);
        EXPECT_THROW(LibcoreFfi::init(), CoreLibraryError);
        EXPECT_FALSE(LibcoreFfi::isInitialized());
        EXPECT_THROW(LibcoreFfi::startCore(QStringLiteral("{}")), CoreLibraryError);
        EXPECT_THROW(LibcoreFfi::stopCore(), CoreLibraryError);
        EXPECT_THROW(LibcoreFfi::getTraffic(), CoreLibraryError);
    }
}

TEST_F(LibcoreFfiTest, TheLibraryTellsWhetherItsCoreRuns)
{
    // Before init coreRunning answers nullopt instead of throwing.
    EXPECT_EQ(LibcoreFfi::coreRunning(), std::nullopt) << "nothing is known before the library is bound";
    LibcoreFfi::init();
    fake().reset();
    EXPECT_EQ(LibcoreFfi::coreRunning(), false);
    ASSERT_TRUE(LibcoreFfi::startCore(QStringLiteral("{}")).isEmpty());
    EXPECT_EQ(LibcoreFfi::coreRunning(), true);
    // The library's flag drops without StopCore, so false here comes from asking the library, not
    // from remembering the last stop.
    fake().die();
    EXPECT_EQ(LibcoreFfi::coreRunning(), false);
    ASSERT_TRUE(LibcoreFfi::startCore(QStringLiteral("{}")).isEmpty());
    LibcoreFfi::stopCore();
    EXPECT_EQ(LibcoreFfi::coreRunning(), false);
}

TEST_F(LibcoreFfiTest, TextCrossesAsUtf8BothWays)
{
    LibcoreFfi::init();
    fake().reset();
    // Non-ASCII characters show whether the text crosses as UTF-8 rather than Latin-1 or the local
    // encoding.
    const QString config = QStringLiteral(R"({"remark": "Máy chủ đã chọn"})");
    EXPECT_EQ(LibcoreFfi::startCore(config), QString());
    EXPECT_EQ(fake().last("config"), config.toUtf8());

    fake().setStartResult("không khởi động được");
    EXPECT_EQ(LibcoreFfi::startCore(config), QStringLiteral("không khởi động được"));

    fake().setTraffic("123,45");
    EXPECT_EQ(LibcoreFfi::getTraffic(), QStringLiteral("123,45"));

    LibcoreFfi::initEnv(QStringLiteral("/app/Contents/MacOS/../Resources"));
    // initEnv passes an empty second argument, so the joined string ends in "|".
    EXPECT_EQ(fake().last("resources"), QByteArray("/app/Contents/MacOS/../Resources|"));
    LibcoreFfi::setMemoryLimit();
    EXPECT_EQ(fake().calls("SetMemoryLimit"), 1);
    LibcoreFfi::stopCore();
    EXPECT_EQ(fake().calls("StopCore"), 1);
}

TEST_F(LibcoreFfiTest, EveryBufferIsReleased)
{
    LibcoreFfi::init();
    fake().reset();
    const std::string big(4096, 'x');
    fake().setStartResult(big.c_str());
    fake().setTraffic(big.c_str());
    const QString config = QString::fromStdString(big);

    // uordblks counts bytes glibc's malloc has handed out and not yet taken back.
    const auto before = mallinfo2().uordblks;
    for (int i = 0; i < 5000; ++i) {
        LibcoreFfi::startCore(config);
        LibcoreFfi::getTraffic();
        LibcoreFfi::version();
        LibcoreFfi::stopCore();
    }
    const auto after = mallinfo2().uordblks;
    // Unreleased buffers would leave about 5000 * 3 * 4 KiB behind.
    EXPECT_LT(after > before ? after - before : 0, 1u << 20);
}

TEST_F(LibcoreFfiTest, ProbesReturnTheLibrarysMillisecondsWithTheProbeUrl)
{
    LibcoreFfi::init();
    fake().reset();
    fake().setDelay(321);
    EXPECT_EQ(testsupport::runTask(LibcoreFfi::measureOutboundDelayAsync(QStringLiteral("{\"probe\": 1}"))), 321);
    EXPECT_EQ(fake().last("config"), QByteArray("{\"probe\": 1}"));
    // The probe URL is not an argument: it comes from AppConfig, here the default set by
    // freshSettings.
    EXPECT_EQ(fake().last("url"), AppConfig::instance().connectivityCheckUrl.toUtf8());
    // Zero comes back as 0, not as a failure.
    fake().setDelay(0);
    EXPECT_EQ(testsupport::runTask(LibcoreFfi::measureDelayAsync()), 0);
}

TEST_F(LibcoreFfiTest, ProbeOnALibraryWithoutTheFunctionFailsTheTask)
{
    // No init runs here, and the probe must still open the library on its own.
    useLibrary(FAKECORE_NODELAY_PATH);  // not initialised: the worker opens the library itself
    EXPECT_THROW(testsupport::runTask(LibcoreFfi::measureDelayAsync()), CoreLibraryError);
    // The same library does export MeasureOutboundDelay, and its delay is still the initial 42.
    EXPECT_EQ(testsupport::runTask(LibcoreFfi::measureOutboundDelayAsync(QStringLiteral("{}"))), 42);
}

TEST_F(LibcoreFfiTest, EightProbesRunAtOnce)
{
    LibcoreFfi::init();
    fake().reset();
    // Each probe answers only once all eight are inside the library together.
    fake().setDelay(77, 8);
    std::vector<QCoro::Task<qint64>> probes;
    // All eight tasks exist before the first is awaited, so their probes can be inside the library
    // together.
    for (int i = 0; i < 8; ++i)
        probes.push_back(i % 2 ? LibcoreFfi::measureDelayAsync()
                               : LibcoreFfi::measureOutboundDelayAsync(QStringLiteral("{}")));
    for (auto &probe : probes)
        EXPECT_EQ(testsupport::runTask(std::move(probe), 15s), 77);
}

}
