// The Linux system proxy through a real `gsettings`, with the keyfile backend
// in a temporary home so that the desktop's own settings are never touched.
#include "engine/hostplatform.h"
#include "engine/macostunhelper.h"
#include "engine/moderecovery.h"
#include "engine/platformtimings.h"
#include "engine/qprocesscommandrunner.h"
#include "engine/systemproxy.h"
#include "storage/cacheutil.h"

#include "support/testsupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tovana;
using testsupport::runTask;

namespace {

class GSettingsSystemProxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("GSETTINGS_BACKEND", "keyfile");
        if (get("org.gnome.system.proxy", "mode").isEmpty())
            GTEST_SKIP() << "gsettings or the org.gnome.system.proxy schema (gsettings-desktop-schemas) is missing";
        CacheUtil::useInMemoryForTests();
        PlatformTimings::set(PlatformTimings::current());
        runner = std::make_shared<QProcessCommandRunner>();
    }

    static QString get(const QString &schema, const QString &key)
    {
        QProcess process;
        process.start("gsettings", {"get", schema, key});
        if (!process.waitForFinished(10000) || process.exitCode() != 0)
            return {};
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    QString keyfilePath() const { return home.path() + "/config/glib-2.0/settings/keyfile"; }

    QTemporaryDir home;
    std::shared_ptr<QProcessCommandRunner> runner;
};

}

TEST_F(GSettingsSystemProxyTest, SetsManualProxiesAndClearsThem)
{
    auto proxy = SystemProxy::create(runner, HostPlatform::Linux);
    ASSERT_TRUE(runTask(proxy->apply("http://127.0.0.1:10810", "socks5://127.0.0.1:10809")));

    EXPECT_EQ(get("org.gnome.system.proxy", "mode"), "'manual'");
    EXPECT_EQ(get("org.gnome.system.proxy.http", "host"), "'127.0.0.1'");
    EXPECT_EQ(get("org.gnome.system.proxy.http", "port"), "10810");
    EXPECT_EQ(get("org.gnome.system.proxy.https", "host"), "'127.0.0.1'");
    EXPECT_EQ(get("org.gnome.system.proxy.https", "port"), "10810");
    EXPECT_EQ(get("org.gnome.system.proxy.socks", "host"), "'127.0.0.1'");
    EXPECT_EQ(get("org.gnome.system.proxy.socks", "port"), "10809");
    // The values went to the temporary home, nowhere else.
    EXPECT_TRUE(QFile::exists(keyfilePath()));

    runTask(proxy->clear());
    EXPECT_EQ(get("org.gnome.system.proxy", "mode"), "'none'");
    EXPECT_FALSE(ModeRecovery::pending().has_value());
}

TEST_F(GSettingsSystemProxyTest, AProxyLeftByACrashIsClearedAtTheNextStart)
{
    {
        auto proxy = SystemProxy::create(runner, HostPlatform::Linux);
        ASSERT_TRUE(runTask(proxy->apply("http://127.0.0.1:10810", "socks5://127.0.0.1:10809")));
        // Killed here: clear() never runs.
    }
    ASSERT_EQ(get("org.gnome.system.proxy", "mode"), "'manual'");
    ASSERT_TRUE(ModeRecovery::pending().has_value());

    // The next start.
    auto proxy = SystemProxy::create(runner, HostPlatform::Linux);
    MacosTunHelper::Environment environment;
    environment.platform = HostPlatform::Linux;
    MacosTunHelper helper(runner, environment);
    EXPECT_TRUE(runTask(ModeRecovery::recoverIfNeeded(*proxy, helper)));
    EXPECT_EQ(get("org.gnome.system.proxy", "mode"), "'none'");
    EXPECT_FALSE(ModeRecovery::pending().has_value());
}
