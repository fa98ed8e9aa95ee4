// The update check against the panel simulator.
#include "account/accounttimings.h"
#include "account/updatecheck.h"
#include "account/updatedialogmodel.h"
#include "apisim.h"

#include <QSignalSpy>

using namespace tovana;
using namespace accountapitest;

namespace {

class UpdateCheckSim : public ApiSimTest {
protected:
    void SetUp() override
    {
        ApiSimTest::SetUp();
        // The tests change the check interval, so the timings are saved here and restored in
        // TearDown.
        saved = AccountTimings::current();
        // Resets the shared UpdateCheck so that no state from an earlier test carries over.
        UpdateCheck::instance().reset();
        // By default the installed build matches the 1.1.0 (11) that the panel offers, so no
        // dialog is expected.
        installed("1.1.0", 11);
        // Every dialog is closed as soon as it is shown.
        connection = QObject::connect(&UpdateCheck::instance(), &UpdateCheck::dialogRequested,
                                      [this](UpdateDialogModel *dialog) {
                                          // Records the dialog's version line and closes it at
                                          // once, so every check runs to the end.
                                          shown << dialog->versionLine();
                                          dialog->close();
                                      });
    }

    void TearDown() override
    {
        // Disconnects first so the lambda, which captures this, cannot fire after the fixture is
        // gone.
        QObject::disconnect(connection);
        UpdateCheck::instance().reset();
        AccountTimings::current() = saved;
        ApiSimTest::TearDown();
    }

    static void installed(const char *name, qint64 build)
    {
        // Copies the current config, changes only the version name and build number, and installs
        // the copy.
        AppConfig config = AppConfig::instance();
        config.appVersionName = QString::fromLatin1(name);
        config.appBuildNumber = build;
        AppConfig::setInstanceForTests(config);
    }

    void check() { testsupport::runTask(tryUpdateApp(ScreenRef(&screen))); }
    // Each update check that reaches the panel is one request to app_update.
    static std::size_t checks() { return requestsTo("app_update").size(); }

    AccountTimings saved;
    QMetaObject::Connection connection;
    QStringList shown;
    QObject screen;
};

TEST_F(UpdateCheckSim, AnOlderBuildShowsTheDialogOncePerRun)
{
    installed("1.0.0", 10);
    check();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Phiên bản mới: 1.1.0 (11)")});
    EXPECT_TRUE(UpdateCheck::instance().dialogShown());

    // No further request in this run, however long one waits.
    AccountTimings::current().updateCheckInterval = std::chrono::milliseconds(0);
    check();
    EXPECT_EQ(checks(), 1u);
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(UpdateCheckSim, TheCurrentBuildShowsNothingAndIsCheckedAgainAfterTheInterval)
{
    // With a 300 ms interval, a second check right away sends nothing.
    AccountTimings::current().updateCheckInterval = std::chrono::milliseconds(300);
    check();
    check();
    EXPECT_EQ(checks(), 1u);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(UpdateCheck::instance().dialogShown());

    // The predicate never holds, so this simply waits the full 350 ms, which is past the 300 ms
    // interval.
    waitUntil([] { return false; }, std::chrono::milliseconds(350));
    check();
    EXPECT_EQ(checks(), 2u);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(UpdateCheckSim, AnswersWithoutAUsableEntryEndSilently)
{
    // Each answer has to cost exactly one request and show nothing.
    const std::vector<std::pair<const char *, json>> faults = {
        {"no entry for this client", {{"mode", "body"}, {"contentType", "application/json"},
                                      {"body", R"([{"device":"Android","version_name":"9","version_code":99,"link":"x"}])"}}},
        {"missing link", {{"mode", "body"}, {"contentType", "application/json"},
                          {"body", R"([{"device":"Unsupported Device","version_name":"2.0","version_code":20}])"}}},
        {"not an array", {{"mode", "body"}, {"contentType", "application/json"}, {"body", R"({"data":[]})"}}},
        {"html page", {{"mode", "html"}}},
        {"refused", {{"mode", "500"}}},
        {"empty", {{"mode", "body"}, {"body", ""}}},
    };
    installed("1.0.0", 10);
    for (const auto &[name, f] : faults) {
        sim->reset();
        // Resetting on each case lets every case make its own request.
        UpdateCheck::instance().reset();
        json withPath = f;
        withPath["path"] = "app_update";
        sim->addFault(withPath);
        check();
        EXPECT_EQ(checks(), 1u) << name;
        EXPECT_TRUE(shown.isEmpty()) << name;
        EXPECT_FALSE(UpdateCheck::instance().dialogShown()) << name;
    }
    // An answer sent as text is read as well.
    sim->reset();
    UpdateCheck::instance().reset();
    // There is no JSON content type this time, and version_code is the string "20". The answer is
    // still read and the dialog shows 2.0 (20).
    fault("app_update", "body",
          {{"body", R"([{"device":"Unsupported Device","version_name":"2.0","version_code":"20","link":"x"}])"}});
    check();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Phiên bản mới: 2.0 (20)")});
}

TEST_F(UpdateCheckSim, NoDialogForAScreenThatWentAway)
{
    installed("1.0.0", 10);
    // With an empty ScreenRef the request is still made, but no dialog is requested and
    // dialogShown stays false.
    testsupport::runTask(tryUpdateApp(ScreenRef()));
    EXPECT_EQ(checks(), 1u);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(UpdateCheck::instance().dialogShown());
}

}
