// The simulator answers every request the client makes of the panel, with
// the envelope the client expects. These run through the real HttpUtils.
#include "simfixture.h"
#include "storage/keys.h"

#include <QTcpSocket>

using namespace tovana;
using accounttest::SimTest;
using json = nlohmann::ordered_json;

namespace {

// Adds helpers that run one request to completion through the shared HttpUtils and either return
// its parsed JSON or capture the status and error text the client recorded for a failed request.
class PanelSim : public SimTest {
protected:
    void signIn(const char *token)
    {
        // Stores the token under the AUTH_DATA cache key; UserEndpointsNeedTheSession shows that
        // later requests through http() are refused with 403 before this and accepted after it.
        testsupport::runTask(CacheUtil::setString(QString::fromLatin1(Keys::AUTH_DATA), QString::fromLatin1(token)));
    }

    json getJson(const char *path, HttpUtils::Parameters parameters = {})
    {
        // runTask blocks until the coroutine finishes, so the body is complete here.
        const HttpBody body = testsupport::runTask(http().get(url(path), std::move(parameters)));
        // EXPECT rather than ASSERT lets the test go on after a non-JSON answer, and the path is
        // printed to show which request it was.
        EXPECT_TRUE(body.isJson()) << path;
        return body.json();
    }

    json postJson(const char *path, json map)
    {
        const HttpBody body = testsupport::runTask(http().post(url(path), std::move(map)));
        // Same contract as getJson, but the map is sent as the POST body.
        EXPECT_TRUE(body.isJson()) << path;
        return body.json();
    }

    // Status and the client's error text of a failing request.
    std::pair<std::optional<int>, std::optional<QString>> failure(QCoro::Task<HttpBody> task)
    {
        // If the request unexpectedly succeeds, a failure is recorded here, but the status and
        // text below are still read and returned.
        const auto error = failureOf(std::move(task));
        EXPECT_TRUE(error);
        // These read the singleton's record of the most recent request, so they must be taken
        // straight after the failing call and before any other request.
        return {http().lastStatusCode(), http().lastErrorText()};
    }
};

}

// Shows the panel's two refusal kinds: wrong credentials answer 400, and missing fields answer 422
// with a validation message.
TEST_F(PanelSim, SignIn)
{
    const json ok = postJson("api/v3/passport/auth/login", {{"email", "lan@example.vn"}, {"password", "matkhau123"}});
    EXPECT_EQ(ok["data"]["auth_data"], "tok-lan-7f3a");

    auto [status, text] = failure(http().post(url("api/v3/passport/auth/login"), {{"email", "lan@example.vn"}, {"password", "wrongpass"}}));
    EXPECT_EQ(status, 400);
    EXPECT_EQ(text, "Incorrect email or password");

    // std::tie reuses the structured bindings from the first failure instead of declaring new
    // names.
    std::tie(status, text) = failure(http().post(url("api/v3/passport/auth/login"), {{"email", ""}, {"password", ""}}));
    EXPECT_EQ(status, 422);
    EXPECT_EQ(text, "The email field is required.");
}

// Covers the session gate, then the fields the client reads from the active subscription, the
// chosen one and the list.
TEST_F(PanelSim, UserEndpointsNeedTheSession)
{
    auto [status, text] = failure(http().get(url("api/v3/user/info")));
    EXPECT_EQ(status, 403);
    // Only the presence of some error text is checked, not its wording.
    EXPECT_TRUE(text);

    signIn("tok-lan-7f3a");
    EXPECT_EQ(getJson("api/v3/user/info")["data"]["subscription_id"], 7);

    const json active = getJson("api/v3/user/getSubscribe")["data"];
    EXPECT_EQ(active["subscription_id"], 7);
    EXPECT_EQ(active["plan"]["name"], "Gói Vàng");
    EXPECT_EQ(active["transfer_enable"], 107374182400LL);
    EXPECT_EQ(active["u"], 1073741824);
    EXPECT_EQ(active["user_id"], 41);
    // The simulator builds the subscribe URL from its own base URL, so later downloads come back
    // to the same simulator.
    EXPECT_EQ(active["subscribe_url"], (sim->baseUrl() + QStringLiteral("/api/v1/client/subscribe?token=sub-7-a1")).toStdString());

    // A subscription_id query parameter selects another of the account's subscriptions; this one
    // has no expiry, so expired_at is JSON null.
    const json chosen = getJson("api/v3/user/getSubscribe", {{QStringLiteral("subscription_id"), QStringLiteral("9")}})["data"];
    EXPECT_EQ(chosen["plan"]["name"], "Gói Bạc");
    EXPECT_TRUE(chosen["expired_at"].is_null());

    std::tie(status, text) = failure(http().get(url("api/v3/user/getSubscribe"), {{QStringLiteral("subscription_id"), QStringLiteral("10")}}));
    // An id that does not select one of the account's subscriptions is refused with 400.
    EXPECT_EQ(status, 400);

    const json list = getJson("api/v3/user/subscription/fetch")["data"];
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1]["id"], 8);
    // In the list, expired_at arrives as a string of digits rather than a number, and device_limit
    // is carried under plan rather than at the top level of the entry.
    EXPECT_EQ(list[1]["expired_at"], "1767225600");
    EXPECT_FALSE(list[1].contains("device_limit"));
    EXPECT_EQ(list[0]["plan"]["device_limit"], 3);

    // A second account with no plan: getSubscribe still succeeds, and plan is null rather than an
    // error.
    signIn("tok-noplan-1c2d");
    EXPECT_TRUE(getJson("api/v3/user/getSubscribe")["data"]["plan"].is_null());
}

TEST_F(PanelSim, RegistrationValidatesAndCreatesTheAccount)
{
    // Password, invite code and email are all unacceptable here, yet only the duplicate-email
    // message is reported, with 422.
    auto [status, text] = failure(http().post(url("api/v3/passport/auth/register"),
                                              {{"email", "lan@example.vn"}, {"password", "short"}, {"email_code", ""},
                                               {"invite_code", "NOPE"}, {"recaptcha_data", ""}}));
    EXPECT_EQ(status, 422);
    EXPECT_EQ(text, "This email has already been registered.");

    const json created = postJson("api/v3/passport/auth/register",
                                  {{"email", "moi@example.vn"}, {"password", "matkhau456"}, {"email_code", ""},
                                   {"invite_code", "FRIEND1"}, {"recaptcha_data", ""}});
    // The new account is kept by the simulator: the same credentials can sign in straight
    // afterwards.
    EXPECT_TRUE(created["data"]["auth_data"].is_string());
    EXPECT_TRUE(postJson("api/v3/passport/auth/login", {{"email", "moi@example.vn"}, {"password", "matkhau456"}})["data"].is_object());
}

TEST_F(PanelSim, PasswordResetWithTheMailedCode)
{
    // The simulator does not mail anything; it records the code per address in sentCodes, which
    // the test reads back.
    EXPECT_EQ(postJson("api/v3/passport/comm/sendEmailVerify", {{"email", "lan@example.vn"}, {"recaptcha_data", ""}})["data"], true);
    EXPECT_EQ(sim->sentCodes()["lan@example.vn"], "246810");

    // A code that differs from the recorded one is refused with 400 before the password changes.
    auto [status, text] = failure(http().post(url("api/v3/passport/auth/forget"),
                                              {{"email", "lan@example.vn"}, {"password", "matkhaumoi1"},
                                               {"email_code", "000000"}, {"recaptcha_data", ""}}));
    EXPECT_EQ(status, 400);
    EXPECT_EQ(text, "Incorrect email verification code");

    // The answer is only required to be JSON; the sign-in with the new password below proves the
    // reset took effect.
    postJson("api/v3/passport/auth/forget",
             {{"email", "lan@example.vn"}, {"password", "matkhaumoi1"}, {"email_code", "246810"}, {"recaptcha_data", ""}});
    EXPECT_TRUE(postJson("api/v3/passport/auth/login", {{"email", "lan@example.vn"}, {"password", "matkhaumoi1"}})["data"].is_object());
}

TEST_F(PanelSim, UpdateListPublicIpAndConnectivityCheck)
{
    // The update list is fetched raw because it is a top-level JSON array rather than the usual
    // data envelope.
    const HttpBody update = testsupport::runTask(http().get(url("app_update")));
    ASSERT_TRUE(update.isJson());
    ASSERT_TRUE(update.json().is_array());
    EXPECT_EQ(update.json()[1]["device"], "Unsupported Device");
    EXPECT_EQ(update.json()[1]["version_code"], 11);

    const json ip = getJson("ip");
    EXPECT_EQ(ip, (json{{"ip", "203.0.113.7"}, {"city", "Hanoi"}, {"country", "VN"}}));
    // generate_204 answers with no body, which the client reports as an absent body rather than as
    // empty JSON.
    EXPECT_TRUE(testsupport::runTask(http().get(url("generate_204"))).isAbsent());
}

// Uses sim->request directly so each header set can be chosen freely; the header names mix upper
// and lower case in the cases below.
TEST_F(PanelSim, RefusesRequestsWithoutTheClientsHeaders)
{
    const std::string hwid = "x-hwid: 0123456789abcdef0123456789abcdef";
    struct Case {
        const char *label;
        std::vector<std::string> headers;
        int status;
    };
    // Only the full set passes. The accepted hwid is 32 hex characters and a three-letter one is
    // refused, as are a missing hwid, a missing device header and another User-Agent.
    const Case cases[] = {
        {"all present", {"User-Agent: Tovana", hwid, "X-Device: MacBookPro18,3  macOS 14.4 (1.0.0)"}, 200},
        {"no hwid", {"User-Agent: Tovana", "X-Device: Mac"}, 403},
        {"hwid not md5", {"User-Agent: Tovana", "X-Hwid: ABC", "X-Device: Mac"}, 403},
        {"no device", {"User-Agent: Tovana", hwid}, 403},
        {"other agent", {"User-Agent: curl/8", hwid, "X-Device: Mac"}, 403},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sim->request("GET", "app_update", {}, c.headers).status, c.status) << c.label;
    // Each token is valid on its own, but a query token and an authorization header that disagree
    // are refused with 403.
    EXPECT_EQ(sim->request("GET", "api/v3/user/info?auth_data=tok-lan-7f3a", {},
                           {"User-Agent: Tovana", hwid, "X-Device: Mac", "authorization: tok-noplan-1c2d"})
                  .status,
              403)
        << "header and query token differ";
}

// Three distinct hwids for one account are accepted; the client's own hwid then exceeds the plan's
// device_limit of 3.
TEST_F(PanelSim, TheDeviceLimitHolds)
{
    signIn("tok-lan-7f3a");
    for (int i = 0; i < 3; ++i) {
        // char('0' + i) gives hwids of 31 'a' characters followed by 0, 1 and 2: each is 32
        // characters, and all three differ.
        const std::string hwid = "x-hwid: " + std::string(31, 'a') + char('0' + i);
        EXPECT_EQ(sim->request("GET", "api/v3/user/info?auth_data=tok-lan-7f3a", {},
                               {"User-Agent: Tovana", hwid, "X-Device: Mac", "authorization: tok-lan-7f3a"})
                      .status,
                  200);
    }
    // The client's own device is the fourth.
    auto [status, text] = failure(http().get(url("api/v3/user/info")));
    EXPECT_EQ(status, 403);
    EXPECT_EQ(text, "Too many devices on this account");
}

TEST_F(PanelSim, FaultsApplyToAnyEndpointAndCanRunOut)
{
    signIn("tok-lan-7f3a");
    // A fault with times 1 is used up by the first matching request, so the retry below gets the
    // normal answer.
    sim->addFault({{"path", "api/v3/user/getSubscribe"}, {"mode", "403"}, {"times", 1}});
    auto [status, text] = failure(http().get(url("api/v3/user/getSubscribe")));
    EXPECT_EQ(status, 403);
    EXPECT_EQ(getJson("api/v3/user/getSubscribe")["data"]["subscription_id"], 7);

    // The "*" path matches any endpoint; after the timeout is spent on app_update, the ip request
    // is answered normally.
    sim->addFault({{"path", "*"}, {"mode", "timeout"}, {"times", 1}});
    const auto silent = failureOf(http().get(url("app_update")));
    ASSERT_TRUE(silent);
    // The silent answer reaches the client as a receive timeout, not as a connection error.
    EXPECT_EQ(silent->kind(), HttpError::Kind::ReceiveTimeout);
    EXPECT_TRUE(getJson("ip").is_object());
}

// Control routes under /_sim need the simulator's own host and port in Host and the exact control
// token; everything else is 403.
TEST_F(PanelSim, ControlEndpointsAnswerOnlyTheRunsOwnerOnTheLoopbackAddress)
{
    // A raw request, as a page in a browser (or anyone else on the machine) could send it.
    const auto ask = [&](const std::string &host, const std::string &token) {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), sim->port());
        // A return value of 0 means the connection never opened, which matches no expected status.
        if (!socket.waitForConnected(5000))
            return 0;
        // Connection: close makes the simulator close after answering, so the read loop below ends
        // without waiting out its timeout.
        std::string head = "GET /_sim/requests HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n";
        if (!token.empty())
            head += "X-Sim-Token: " + token + "\r\n";
        socket.write(QByteArray::fromStdString(head + "\r\n"));
        QByteArray raw;
        while (socket.waitForReadyRead(5000))
            raw += socket.readAll();
        // Skipping the nine characters of "HTTP/1.1 " leaves the three status digits, e.g.
        // "HTTP/1.1 403 Forbidden" gives 403.
        return raw.mid(9, 3).toInt();
    };
    const std::string port = std::to_string(sim->port());
    const std::string token = sim->controlToken();
    // The guessed token below has the same 32-character length, so it is refused on its value, not
    // its length.
    ASSERT_EQ(token.size(), 32u);
    const struct {
        const char *who;
        std::string host, token;
        int status;
    } cases[] = {
        {"the owner", "127.0.0.1:" + port, token, 200},
        {"the owner, by name", "localhost:" + port, token, 200},
        {"no token", "127.0.0.1:" + port, "", 403},
        {"a guessed token", "127.0.0.1:" + port, std::string(32, '0'), 403},
        {"another host name (a rebound DNS name)", "panel.attacker.example:" + port, token, 403},
        {"another port", "127.0.0.1:1", token, 403},
    };
    for (const auto &c : cases) {
        // Labels any failure with the case, because the loop gives no line of its own.
        SCOPED_TRACE(c.who);
        EXPECT_EQ(ask(c.host, c.token), c.status);
    }
}
