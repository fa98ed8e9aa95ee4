/*
 * Tests HttpUtils against the simulated server of SimTest, which records the requests it receives
 * and can be told to answer with faults. lastRequest reads the newest record back so headers,
 * query and body can be checked, while addFault and clearFaults set up error statuses, broken
 * transfers, oversized bodies or other content for a path. The tests cover the device headers, how
 * a stored auth token is attached, the status and error text kept after a failure, the kind of
 * each HttpError, address parsing, and that debug logging leaves secrets out.
 */
#include "account/accountlog.h"
#include "account/iddevice.h"
#include "simfixture.h"
#include "storage/keys.h"

#include <QLoggingCategory>
#include <QTcpServer>

using namespace tovana;
using accounttest::SimTest;
using json = nlohmann::ordered_json;

namespace {

class HttpUtilsSim : public SimTest {
protected:
    json lastRequest() const
    {
        const json all = sim->requests();
        // An empty json stands for no recorded request.
        return all.empty() ? json() : all.back();
    }

    // Derived from the same device through Utils::getDeviceID, so the check follows that MD5 id
    // rather than a fixed value.
    QString expectedHwid() const { return testsupport::runTask(Utils::getDeviceID(device)).getMD5ID(); }
};

// Filled by capture while it is installed as the message handler; it is global because a message
// handler is a plain function.
QStringList captured;

void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    captured << message;
}

}

TEST_F(HttpUtilsSim, WithoutATokenSendsDeviceHeadersOnly)
{
    const HttpBody body = testsupport::runTask(http().get(url("ip")));
    ASSERT_TRUE(body.isJson());
    EXPECT_EQ(body.json()["country"], "VN");
    const json request = lastRequest();
    EXPECT_EQ(request["headers"]["user-agent"], "Tovana");
    EXPECT_EQ(request["headers"]["x-hwid"], expectedHwid().toStdString());
    // The non-ASCII characters are gone, the spaces around them stay.
    EXPECT_EQ(request["headers"]["x-device"], "MacBookPro18,3  Tm  macOS 14.4  (1.0.0)");
    // Without a stored token neither the authorization header nor the auth_data query parameter is
    // sent.
    EXPECT_FALSE(request["headers"].contains("authorization"));
    EXPECT_FALSE(request["query"].contains("auth_data"));
    EXPECT_EQ(http().lastStatusCode(), 200);
}

TEST_F(HttpUtilsSim, AStoredTokenTravelsAsHeaderAndQueryParameter)
{
    // The token is stored in the cache under AUTH_DATA, the key the client must read it from for
    // the checks below to pass.
    testsupport::runTask(CacheUtil::setString(QString::fromLatin1(Keys::AUTH_DATA), QStringLiteral("tok-lan-7f3a")));
    const HttpBody body = testsupport::runTask(http().get(url("api/v3/user/info"), {{QStringLiteral("x"), QStringLiteral("a b&c")}}));
    ASSERT_TRUE(body.isJson());
    EXPECT_EQ(body.json()["data"]["subscription_id"], 7);
    const json request = lastRequest();
    EXPECT_EQ(request["headers"]["authorization"], "tok-lan-7f3a");
    EXPECT_EQ(request["query"]["auth_data"], "tok-lan-7f3a");
    // The space and "&" in the value arrive unchanged, so they were percent-encoded on the way out
    // rather than splitting the query.
    EXPECT_EQ(request["query"]["x"], "a b&c");
}

TEST_F(HttpUtilsSim, PostSendsTheMapAsAJsonObject)
{
    const HttpBody body = testsupport::runTask(http().post(url("api/v3/passport/auth/login"),
                                                           json{{"email", "lan@example.vn"}, {"password", "matkhau123"}}));
    ASSERT_TRUE(body.isJson());
    EXPECT_EQ(body.json()["data"]["auth_data"], "tok-lan-7f3a");
    const json request = lastRequest();
    EXPECT_EQ(request["headers"]["content-type"], "application/json");
    // The simulator records the body as a string, so it is parsed again before a field is read.
    EXPECT_EQ(json::parse(request["body"].get<std::string>())["email"], "lan@example.vn");
}

TEST_F(HttpUtilsSim, FailureAnswersSetTheStatusAndTheErrorText)
{
    struct Case {
        const char *label;
        json fault;
        int status;
        std::optional<QString> text;
    };
    // Each case gives a fault for path "ip" and the status and error text it must leave; when
    // every errors entry is empty the message field is used, and an HTML page or a plain 404
    // leaves no text.
    const Case cases[] = {
        {"500 with errors", {{"path", "ip"}, {"mode", "500"}}, 500, QStringLiteral("The email is not valid.")},
        {"403 with message", {{"path", "ip"}, {"mode", "403"}, {"body", R"({"message":"Thiết bị bị khoá"})"}}, 403,
         QStringLiteral("Thiết bị bị khoá")},
        {"empty errors", {{"path", "ip"}, {"mode", "body"}, {"status", 422}, {"contentType", "application/json"},
                          {"body", R"({"message":"Sai dữ liệu","errors":{"email":"","password":""}})"}}, 422,
         QStringLiteral("Sai dữ liệu")},
        {"html error page", {{"path", "ip"}, {"mode", "html"}, {"status", 502}}, 502, std::nullopt},
        {"404", {{"path", "ip"}, {"mode", "body"}, {"status", 404}}, 404, std::nullopt},
    };
    for (const auto &c : cases) {
        // Cleared for each case so only that case's fault applies.
        sim->clearFaults();
        sim->addFault(c.fault);
        const auto error = failureOf(http().get(url("ip")));
        ASSERT_TRUE(error) << c.label;
        EXPECT_EQ(error->kind(), HttpError::Kind::BadResponse) << c.label;
        EXPECT_EQ(error->statusCode(), c.status) << c.label;
        EXPECT_EQ(http().lastStatusCode(), c.status) << c.label;
        EXPECT_EQ(http().lastErrorText(), c.text) << c.label;
        // resultMess gives " - " plus the error text when there is one and otherwise its argument:
        // " - Sai dữ liệu" for the 422 case, "Error: x" for the 404.
        EXPECT_EQ(http().resultMess(QStringLiteral("Error: x")), c.text ? " - " + *c.text : QStringLiteral("Error: x"))
            << c.label;
    }
}

TEST_F(HttpUtilsSim, ASilentPeerTimesOutAndClearsTheErrorText)
{
    // The first failure leaves error text behind so the timeout can be seen to clear it; "times"
    // limits the 500 fault to a single answer.
    sim->addFault({{"path", "ip"}, {"mode", "500"}, {"times", 1}});
    failureOf(http().get(url("ip")));
    ASSERT_TRUE(http().lastErrorText());

    sim->addFault({{"path", "ip"}, {"mode", "timeout"}});
    const auto error = failureOf(http().get(url("ip")));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpError::Kind::ReceiveTimeout);
    EXPECT_FALSE(http().lastErrorText());
    // A timeout has no status, so lastStatusCode is empty and resultMess returns its fallback
    // unchanged.
    EXPECT_FALSE(http().lastStatusCode());
    EXPECT_EQ(http().resultMess(QStringLiteral("Error: timeout")), "Error: timeout");
}

TEST_F(HttpUtilsSim, BrokenTransfersAreFailures)
{
    struct Case {
        const char *label;
        json fault;
        HttpError::Kind kind;
    };
    // Transport failures are Connection errors, a JSON-labelled body that does not parse is
    // BadBody, and none of them sets error text.
    const Case cases[] = {
        {"connection dropped", {{"path", "ip"}, {"mode", "close"}}, HttpError::Kind::Connection},
        {"body cut short", {{"path", "ip"}, {"mode", "truncated"}}, HttpError::Kind::Connection},
        {"json label, not json", {{"path", "ip"}, {"mode", "body"}, {"contentType", "application/json"}, {"body", "{oops"}},
         HttpError::Kind::BadBody},
    };
    for (const auto &c : cases) {
        sim->clearFaults();
        sim->addFault(c.fault);
        const auto error = failureOf(http().get(url("ip")));
        ASSERT_TRUE(error) << c.label;
        EXPECT_EQ(error->kind(), c.kind) << c.label;
        EXPECT_FALSE(http().lastErrorText()) << c.label;
    }
}

TEST_F(HttpUtilsSim, BodiesOverTheLimitAreRefused)
{
    HttpUtils::Options options;
    // A limit of 1 << 20 = 1,048,576 bytes against an answer of 3 << 20 = 3,145,728 bytes must
    // fail with TooLarge.
    options.maxBodyBytes = 1 << 20;
    HttpUtils small(options, device);
    sim->addFault({{"path", "ip"}, {"mode", "large"}, {"size", 3 << 20}});
    const auto error = failureOf(small.get(url("ip")));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpError::Kind::TooLarge);
}

TEST_F(HttpUtilsSim, AnswersOfOtherKinds)
{
    // A 204 answer has no body at all, which is distinct from an empty text body.
    const HttpBody noContent = testsupport::runTask(http().get(url("generate_204")));
    EXPECT_TRUE(noContent.isAbsent());
    EXPECT_EQ(http().lastStatusCode(), 204);

    // Without a status the html fault is not a failure here, and the page comes back as text.
    sim->addFault({{"path", "ip"}, {"mode", "html"}});
    const HttpBody page = testsupport::runTask(http().get(url("ip")));
    ASSERT_TRUE(page.isText());
    EXPECT_NE(page.text().find("<html>"), std::string::npos);

    sim->clearFaults();
    // These body bytes are not valid UTF-8; the invalid part comes back as the replacement
    // character U+FFFD, encoded as EF BF BD.
    sim->addFault({{"path", "ip"}, {"mode", "body"}, {"bodyBase64", "b2v/"}});
    const HttpBody latin = testsupport::runTask(http().get(url("ip")));
    EXPECT_EQ(latin.text(), "ok\xEF\xBF\xBD");
}

TEST_F(HttpUtilsSim, RefusedConnectionsAndForeignSchemes)
{
    // Listening on port 0 reserves a free port, and closing it leaves nothing listening there when
    // the request is made.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    auto error = failureOf(http().get(QStringLiteral("http://127.0.0.1:%1/ip").arg(closedPort)));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpError::Kind::Connection);
    EXPECT_FALSE(http().lastStatusCode());

    // Schemes other than HTTP, a relative path and the empty string are all refused as BadUrl.
    for (const char *bad : {"file:///etc/passwd", "ftp://127.0.0.1/x", "api/v3/user/info", ""}) {
        error = failureOf(http().get(QString::fromLatin1(bad)));
        ASSERT_TRUE(error) << bad;
        EXPECT_EQ(error->kind(), HttpError::Kind::BadUrl) << bad;
    }
}

TEST_F(HttpUtilsSim, AddressesAreReadAsABrowserReadsThem)
{
    // A node-list address pasted with a space and a stray "%" is sent escaped.
    testsupport::runTask(http().get(QStringLiteral(" ") + url("generate_204?token=a b%zz") + QStringLiteral("\n")));
    const json request = lastRequest();
    // Surrounding whitespace is dropped, and the space and the stray "%" reach the server as
    // written.
    EXPECT_EQ(request["path"], "generate_204");
    EXPECT_EQ(request["query"]["token"], "a b%zz");
}

TEST_F(HttpUtilsSim, DeviceFailuresNeverStopARequest)
{
    // A device whose platformUuid throws; the co_return after the throw is only there to make the
    // function a coroutine.
    class Failing : public accounttest::FakeDevice {
        QCoro::Task<QString> platformUuid() override
        {
            throw std::runtime_error("no uuid");
            co_return QString();
        }
    };
    HttpUtils client(HttpUtils::Options{}, std::make_shared<Failing>());
    testsupport::runTask(client.get(url("generate_204")));
    const json request = lastRequest();
    // Both device headers are left out rather than failing the request, and the user agent is
    // still sent.
    EXPECT_FALSE(request["headers"].contains("x-hwid"));
    EXPECT_FALSE(request["headers"].contains("x-device"));
    EXPECT_EQ(request["headers"]["user-agent"], "Tovana");
}

TEST_F(HttpUtilsSim, TracingNeverShowsTheTokenTheHwidOrAPassword)
{
    // Environment rules take precedence over setFilterRules, so the debug lines this test needs
    // might not appear.
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        GTEST_SKIP() << "QT_LOGGING_RULES overrides the rules this test sets";
    testsupport::runTask(CacheUtil::setString(QString::fromLatin1(Keys::AUTH_DATA), QStringLiteral("tok-lan-7f3a")));
    // Enables debug output for every tovana.account category while the two requests run.
    QLoggingCategory::setFilterRules(QStringLiteral("tovana.account*.debug=true"));
    captured.clear();
    // The previous handler is restored and the filter rules reset afterwards, so later tests log
    // as before.
    const auto previous = qInstallMessageHandler(capture);
    testsupport::runTask(http().post(url("api/v3/passport/auth/login"),
                                     json{{"email", "lan@example.vn"}, {"password", "matkhau123"}}));
    // failureOf is used here, and only the log lines this request produces matter, not its result.
    failureOf(http().get(url("api/v1/client/subscribe"), {{QStringLiteral("token"), QStringLiteral("sub-7-a1")}}));
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    // An empty capture would pass the secret checks trivially, so at least one line is required,
    // and the login path must appear to show the requests were traced.
    ASSERT_FALSE(captured.isEmpty());
    const QString all = captured.join(u'\n');
    for (const QString &secret : {QStringLiteral("tok-lan-7f3a"), expectedHwid(), QStringLiteral("matkhau123"),
                                  QStringLiteral("sub-7-a1")})
        EXPECT_FALSE(all.contains(secret)) << secret.toStdString() << " in " << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("api/v3/passport/auth/login")));
}
