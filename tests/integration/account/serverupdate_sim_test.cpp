/*
 * Drives the client's subscription download, through ApiHelper::getServerFromURL and
 * tryUpdateServer, against the simulator and checks what ends up stored: the server list, the
 * update timestamp and the StateModel's change time. Each test starts with a session token, one
 * stored server named "kept" and a timestamp of 1, so a test can tell whether a download replaced
 * the list or restamped it. Faults injected on the subscribe path show which bad answers still
 * count as a success, and that none of them replace the stored list. Stored values are read back
 * through Utils after its cache is cleared.
 */
#include "account/apihelper.h"
#include "account/serverlistupdated.h"
#include "frame/s.h"
#include "simfixture.h"
#include "storage/keys.h"
#include "storage/settings.h"

#include <QDateTime>

using namespace tovana;
using accounttest::SimTest;
using json = nlohmann::ordered_json;

namespace {

// Result messages are compared whole, so these must match the client's text exactly, spaces and
// punctuation included.
const QString kSuccess = QStringLiteral("Update Server Successfully !!");
const QString kFailed = QStringLiteral("Update Server Failed");
// The message the client gives for a 403 while the screen is still alive.
const QString kDevice = QStringLiteral("Thiết bị không hợp lệ hoặc lỗi máy chủ");

class ServerUpdateSim : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        // The download sends this token both as a header and as a query parameter; see
        // TheDownloadCarriesTheSessionAndDeviceHeaders.
        testsupport::runTask(CacheUtil::setString(QString::fromLatin1(Keys::AUTH_DATA), QStringLiteral("tok-lan-7f3a")));
        Server old;
        old.name = "kept";
        old.data = "trojan://old@203.0.113.1:443#kept";
        testsupport::runTask(Utils::setListData({old}));
        // A timestamp of 1 ms after the epoch can never pass stampedJustNow, so a recent stamp
        // proves that this run wrote it.
        testsupport::runTask(Utils::setTimeUpdateServer(1));
    }

    static QString subscribeUrl(const char *subToken, const char *format = nullptr)
    {
        // format is sent as a query parameter and selects the layer the simulator wraps the
        // payload in; without it the simulator picks its default.
        QString u = sim->baseUrl() + QStringLiteral("/api/v1/client/subscribe?token=") + QString::fromLatin1(subToken);
        if (format)
            u += QStringLiteral("&format=") + QString::fromLatin1(format);
        return u;
    }

    ServerDownload download(const QString &u, StatusCallback callback = {})
    {
        // The ScreenRef carries both the QObject and the StateModel, so a successful import is
        // visible through state.serverChangedAt().
        return testsupport::runTask(ApiHelper::getServerFromURL(S::of(), std::move(callback), ScreenRef(&screen, &state), u));
    }

    static std::vector<std::string> storedNames()
    {
        // Drops Utils' cached copy so the names come from storage; a server without a name is
        // listed as an empty string.
        Utils::clearListDataCache();
        std::vector<std::string> names;
        for (const auto &s : Utils::getListData())
            names.push_back(s.name.value_or(""));
        return names;
    }

    // True only for a stamp written within the last 60 seconds.
    static bool stampedJustNow() { return Utils::getTimeUpdateServer().value_or(0) > QDateTime::currentMSecsSinceEpoch() - 60'000; }

    QObject screen;
    StateModel state;
};

// The expected import, in order, with flag emoji at the start or end of some names.
const std::vector<std::string> kImported = {"🇯🇵 Tokyo 01", "Hanoi VNPT 02", "Singapore Premium", "Hong Kong 03",
                                            "Seoul Fiber",  "Phnom Penh",    "Fast Lane 🇸🇬"};

}

TEST_F(ServerUpdateSim, EveryPayloadLayerImportsTheSameList)
{
    for (const char *format : {"plain", "base64", "encrypted", "hidden"}) {
        // Each format starts from an empty list and an old stamp, so every iteration must import
        // and stamp on its own.
        testsupport::runTask(Utils::setListData({}));
        testsupport::runTask(Utils::setTimeUpdateServer(1));
        const ServerDownload result = download(subscribeUrl("sub-7-a1", format));
        EXPECT_EQ(result.message, kSuccess) << format;
        EXPECT_TRUE(result.payload) << format;
        EXPECT_EQ(storedNames(), kImported) << format;
        EXPECT_TRUE(stampedJustNow()) << format;
    }
    // A successful import also moves the StateModel's change time off zero.
    EXPECT_GT(state.serverChangedAt(), 0);
    Utils::clearListDataCache();
    // The cache is cleared again so the first server's flag, JP, is read from storage.
    EXPECT_EQ(Utils::getListData()[0].flag, "JP");
}

TEST_F(ServerUpdateSim, TheDownloadCarriesTheSessionAndDeviceHeaders)
{
    download(subscribeUrl("sub-7-a1"));
    // The last logged request is the subscription download itself.
    const json request = sim->requests().back();
    EXPECT_EQ(request["headers"]["authorization"], "tok-lan-7f3a");
    EXPECT_EQ(request["query"]["auth_data"], "tok-lan-7f3a");
    EXPECT_EQ(request["query"]["token"], "sub-7-a1");
    EXPECT_EQ(request["headers"]["x-hwid"].get<std::string>().size(), 32u);
}

TEST_F(ServerUpdateSim, TheCallbackHearsAnAbsentState)
{
    int calls = 0;
    // This subscription reports an absent state: the callback runs exactly once with no state, and
    // the list is still replaced.
    download(subscribeUrl("sub-9-c3"), [&](const SubscribeStatus &status) {
        ++calls;
        EXPECT_FALSE(status.state);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(storedNames(), std::vector<std::string>{"Taiwan Edge"});
}

TEST_F(ServerUpdateSim, BadAnswersLeaveTheStoredListAlone)
{
    struct Case {
        const char *label;
        json fault;
        QString message;
        bool stamped;  // TIME_SERVER follows a successful download, whatever it held
    };
    // In every case the list stays "kept"; html, invalid UTF-8, unpadded base64 and an empty body
    // still report success and restamp, but import nothing.
    const Case cases[] = {
        {"403", {{"mode", "403"}}, kDevice, false},
        {"500", {{"mode", "500"}}, kFailed, false},
        {"html", {{"mode", "html"}}, kSuccess, true},
        {"json body", {{"mode", "body"}, {"contentType", "application/json"}, {"body", R"({"data":[]})"}}, kFailed, true},
        {"unpadded base64", {{"mode", "body"}, {"body", "dHJvamFuOi8vcHdAMjAzLjAuMTEzLjMwOjQ0MyNUVw"}}, kSuccess, true},
        {"not utf-8", {{"mode", "body"}, {"bodyBase64", "//79CoA="}}, kSuccess, true},
        {"empty", {{"mode", "body"}, {"body", ""}}, kSuccess, true},
        {"truncated", {{"mode", "truncated"}}, kFailed, false},
        {"50 MB", {{"mode", "large"}, {"size", 50 * 1000 * 1000}}, kFailed, false},
        {"silence", {{"mode", "timeout"}}, kFailed, false},
        {"dropped", {{"mode", "close"}}, kFailed, false},
    };
    for (const auto &c : cases) {
        // Without this, faults left over from the previous case would apply as well.
        sim->clearFaults();
        json fault = c.fault;
        fault["path"] = "api/v1/client/subscribe";
        sim->addFault(fault);
        testsupport::runTask(Utils::setTimeUpdateServer(1));
        const ServerDownload result = download(subscribeUrl("sub-7-a1"));
        EXPECT_EQ(result.message, c.message) << c.label;
        // A payload comes back exactly when the message is the success text.
        EXPECT_EQ(result.payload.has_value(), c.message == kSuccess) << c.label;
        EXPECT_EQ(storedNames(), std::vector<std::string>{"kept"}) << c.label;
        EXPECT_EQ(stampedJustNow(), c.stamped) << c.label;
    }
    // None of the cases count as a server change for the screen.
    EXPECT_EQ(state.serverChangedAt(), 0);
}

TEST_F(ServerUpdateSim, A403AfterTheScreenWentIsTheGeneralFailure)
{
    sim->addFault({{"path", "api/v1/client/subscribe"}, {"mode", "403"}});
    // The QObject dies at the end of the block, so gone refers to a screen that no longer exists.
    ScreenRef gone;
    {
        QObject temporary;
        gone = ScreenRef(&temporary);
    }
    const auto result = testsupport::runTask(ApiHelper::getServerFromURL(S::of(), {}, gone, subscribeUrl("sub-7-a1")));
    // With the screen gone, a 403 gives the general failure message instead of kDevice.
    EXPECT_EQ(result.message, kFailed);
}

TEST_F(ServerUpdateSim, ARefreshReadsTheStoredSubscription)
{
    // The subscription as the panel hands it out, stored the way the sign-in stores it.
    const HttpBody answer = testsupport::runTask(http().get(url("api/v3/user/getSubscribe")));
    ASSERT_TRUE(answer.isJson());
    // The data object is stored as the sign-in would store it; its subscribe_url points back at
    // the simulator.
    testsupport::runTask(Utils::setSubscribeInfo(QString::fromStdString(answer.json()["data"].dump())));

    const ServerDownload result = testsupport::runTask(tryUpdateServer(ScreenRef(&screen, &state), S::of()));
    EXPECT_EQ(result.message, kSuccess);
    EXPECT_EQ(storedNames(), kImported);
}

TEST_F(ServerUpdateSim, ARefreshWithoutAUrl)
{
    // An empty string, a null plan, a blank URL and text that is not JSON all end in the same
    // missing-URL message.
    for (const char *info : {"", R"({"plan":null})", R"({"subscribe_url":"   "})", "not json"}) {
        testsupport::runTask(Utils::setSubscribeInfo(QString::fromLatin1(info)));
        const ServerDownload shown = testsupport::runTask(tryUpdateServer(ScreenRef(&screen, &state), S::of()));
        EXPECT_FALSE(shown.payload) << info;
        EXPECT_EQ(shown.message, kFailed + QStringLiteral(": Không tìm thấy URL")) << info;
    }
    // A default ScreenRef has no screen, which tryUpdateServer reports with its own message.
    const ServerDownload gone = testsupport::runTask(tryUpdateServer(ScreenRef(), S::of()));
    EXPECT_EQ(gone.message, kFailed + QStringLiteral(": Context is unmounted"));
    // No failing refresh touches the stored list.
    EXPECT_EQ(storedNames(), std::vector<std::string>{"kept"});
}
