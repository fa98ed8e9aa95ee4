// Answers built to hurt the client: JSON nested far too deep from the panel
// and the public-IP service, redirects that would carry the session to
// another host, and cookies.
#include "account/apihelper.h"
#include "account/signinform.h"
#include "account/updatecheck.h"
#include "apisim.h"
#include "engine/publicipclient.h"
#include "frame/s.h"
#include "links/errors.h"
#include "links/externaljson.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QTcpServer>
#include <QTcpSocket>

#include <optional>

using namespace tovana;
using namespace accountapitest;

namespace {

// The session token the redirect tests look for in error text and request headers.
const char kToken[] = "tok-lan-5e1";

std::string nestedArrays(int levels)
{
    // For example, nestedArrays(3) gives "[[[]]]": 2 × levels bytes in all.
    return std::string(std::size_t(levels), '[') + std::string(std::size_t(levels), ']');
}

std::string nestedObjects(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += R"({"a":)";
    // For example, nestedObjects(2) gives {"a":{"a":1}}; each level adds six bytes, so 100000
    // levels take about 600 KB.
    return text + "1" + std::string(std::size_t(levels), '}');
}

// Bodies that must fail the way an unparsable answer does.
const std::vector<std::pair<const char *, std::string>> &hostileBodies()
{
    // Built once on first use and shared by all the tests. The first, truncated body is the
    // baseline; the others are valid or nearly valid text that fails only by depth, the last with
    // depth under a well-formed prefix.
    static const std::vector<std::pair<const char *, std::string>> bodies = {
        {"unparsable", R"({"data":)"},
        {"100000 nested arrays", nestedArrays(100'000)},
        {"100000 nested objects", nestedObjects(100'000)},
        {"deep inside a normal answer", R"({"data":{"token":"t","auth_data":"t","x":)" + nestedArrays(1'000) + "}}"},
    };
    return bodies;
}

// A bare HTTP/1.1 peer on a local address: records every request (head and
// body) and answers each with what `answer` gives for its index.
class RawPeer {
public:
    explicit RawPeer(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost))
    {
        // Port 0 lets the system pick a free port; listening stays false when the address cannot
        // be bound, which the callers check.
        listening = server.listen(address, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] { accept(); });
    }

    QString url(const QString &path) const
    {
        // Built from the address and port actually bound, so a Location header can point here
        // exactly.
        return QStringLiteral("http://%1:%2%3").arg(server.serverAddress().toString()).arg(server.serverPort()).arg(path);
    }

    // The value of header `name` in request `index`; none when absent.
    std::optional<QByteArray> header(int index, const QByteArray &name) const
    {
        // Only the head, up to the blank line, is searched; splitting on '\n' leaves a trailing
        // '\r' that trimmed() removes, names compare case-insensitively, and the first match wins.
        const QByteArray head = requests.at(index).left(requests.at(index).indexOf("\r\n\r\n"));
        for (const QByteArray &line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return line.mid(colon + 1).trimmed();
        }
        return std::nullopt;
    }

    static QByteArray response(const QByteArray &statusLine, const QList<QByteArray> &headers, const QByteArray &body = {})
    {
        QByteArray out = "HTTP/1.1 " + statusLine + "\r\n";
        for (const QByteArray &h : headers)
            out += h + "\r\n";
        // Content-Length and Connection: close are always sent, so the client reads the exact body
        // and opens a new connection for every request.
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        return out;
    }

    bool listening = false;
    // Counts accepted TCP connections, which shows whether the client so much as connected, even
    // if no full request arrived.
    int connections = 0;
    // Each entry is one whole request, head and body, in arrival order across all connections.
    QList<QByteArray> requests;
    // Defaults to a plain 200 JSON answer; tests replace it to return redirects.
    std::function<QByteArray(int)> answer = [](int) {
        return response("200 OK", {"Content-Type: application/json"}, R"({"ok":true})");
    };

private:
    static qsizetype contentLength(const QByteArray &head)
    {
        for (const QByteArray &line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0)
                return line.mid(colon + 1).trimmed().toLongLong();
        }
        // A head without Content-Length counts as having no body, so a GET is complete at the
        // blank line.
        return 0;
    }

    void accept()
    {
        // Takes every pending connection, since several may be queued by the time the signal is
        // handled.
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            ++connections;
            // Each socket gets its own buffer, shared with the lambda, to gather a request that
            // arrives over several reads.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll();
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                // A head ending at offset 100 with Content-Length 17 needs 100 + 4 + 17 = 121
                // bytes before the request counts as complete.
                const qsizetype total = end + 4 + contentLength(buffer->left(end));
                if (buffer->size() < total)
                    return;
                requests << buffer->left(total);
                buffer->clear();
                // The index passed to answer counts requests over the peer's whole life, so a
                // redirect chain can answer 0 and 1 differently.
                socket->write(answer(int(requests.size()) - 1));
                // One request per connection: the peer hangs up after each answer.
                socket->disconnectFromHost();
            });
        }
    }

    QTcpServer server;
};

class HostileSim : public ApiSimTest {
protected:
    static QString panelUrl(const char *path) { return sim->baseUrl() + u'/' + QString::fromLatin1(path); }

    // Unlike SimTest::failureOf this returns the error itself; on an unexpected success it records
    // a failure and returns a BadUrl placeholder so the caller's checks can still run.
    static HttpError failureOf(QCoro::Task<HttpBody> task)
    {
        try {
            testsupport::runTask(std::move(task));
        } catch (const HttpError &e) {
            return e;
        }
        ADD_FAILURE() << "the request succeeded";
        return HttpError(HttpError::Kind::BadUrl, std::nullopt, "none");
    }

    // The status lines of one subscription run, and its result.
    std::pair<QStringList, std::optional<bool>> getSubscribe()
    {
        // Shared so every copy of the callback appends to one list; an absent state is recorded as
        // "<absent>".
        auto states = std::make_shared<QStringList>();
        const std::optional<bool> result = testsupport::runTask(ApiHelper::getSubscribe(
            web(), ScreenRef(&screen), S::of(),
            [states](const SubscribeStatus &s) { *states << s.state.value_or(QStringLiteral("<absent>")); }, [] {}, [] {}));
        return {*states, result};
    }

    QObject screen;
};

TEST_F(HostileSim, DeepJsonAnswersFailLikeUnparsableOnes)
{
    signIn(kToken);
    for (const auto &[name, body] : hostileBodies()) {
        // Reset before every fault so faults from earlier bodies do not stack up on the same path.
        sim->reset();
        fault("api/v3/user/info", "body", {{"contentType", "application/json"}, {"body", body}});
        const HttpError error = failureOf(HttpUtils::instance().get(panelUrl("api/v3/user/info")));
        // With a 200 status the body counts as bad, and no panel error text is taken from it.
        EXPECT_EQ(error.kind(), HttpError::Kind::BadBody) << name;
        EXPECT_EQ(error.statusCode(), std::optional<int>(200)) << name;
        EXPECT_EQ(HttpUtils::instance().lastErrorText(), std::nullopt) << name;

        // A refusal carrying such a body gives no panel text either.
        sim->reset();
        fault("api/v3/user/info", "body", {{"status", 422}, {"contentType", "application/json"}, {"body", body}});
        const HttpError refusal = failureOf(HttpUtils::instance().get(panelUrl("api/v3/user/info")));
        // With 422 the failure is a bad response: the status is kept, but no text is pulled out of
        // the deep body.
        EXPECT_EQ(refusal.kind(), HttpError::Kind::BadResponse) << name;
        EXPECT_EQ(HttpUtils::instance().lastStatusCode(), std::optional<int>(422)) << name;
        EXPECT_EQ(HttpUtils::instance().lastErrorText(), std::nullopt) << name;
    }
}

TEST_F(HostileSim, ASignInAnsweredWithDeepJsonFailsCleanly)
{
    for (const auto &[name, body] : hostileBodies()) {
        // Both a success status and a refusal must end as a plain failed sign-in, with no token
        // stored and no navigation.
        for (const int status : {200, 400}) {
            sim->reset();
            fault("api/v3/passport/auth/login", "body",
                  {{"status", status}, {"contentType", "application/json"}, {"body", body}});
            SignInForm form;
            form.setEmail(QStringLiteral("lan@example.vn"));
            form.setPassword(QStringLiteral("matkhau123"));
            testsupport::runTask(form.submitTask());
            EXPECT_EQ(form.resultText(), QStringLiteral("Login Failed")) << name << ' ' << status;
            EXPECT_FALSE(form.resultSuccess()) << name << ' ' << status;
            EXPECT_FALSE(form.busy()) << name << ' ' << status;
            EXPECT_EQ(stored(Keys::AUTH_DATA), std::nullopt) << name << ' ' << status;
            EXPECT_TRUE(navigator.replaced.isEmpty()) << name << ' ' << status;
        }
    }
}

TEST_F(HostileSim, ASubscriptionAnsweredWithDeepJsonIsNotKept)
{
    signIn(kToken);
    std::optional<QStringList> unparsableStates;
    for (const auto &[name, body] : hostileBodies()) {
        sim->reset();
        // A marker subscription is stored first, so a failed fetch can be seen to leave it in
        // place.
        store(Keys::SUBSCRIBE_INFO, QStringLiteral(R"({"kept":true})"));
        fault("api/v3/user/getSubscribe", "body", {{"contentType", "application/json"}, {"body", body}});
        const auto [states, result] = getSubscribe();
        EXPECT_EQ(result, std::nullopt) << name;
        // The states of the first, unparsable body become the reference, so every deep body must
        // report exactly as an unparsable one does.
        if (!unparsableStates)
            unparsableStates = states;
        EXPECT_EQ(states, *unparsableStates) << name;
        EXPECT_EQ(states.size(), 1) << name;
        EXPECT_EQ(storedSubscription(), json({{"kept", true}})) << name;
        // No subscription download is attempted after the bad answer.
        EXPECT_TRUE(requestsTo("api/v1/client/subscribe").empty()) << name;
    }
}

TEST_F(HostileSim, AnUpdateListSentAsDeepTextIsRefused)
{
    for (const auto &[name, body] : hostileBodies())
        EXPECT_THROW(UpdateCheck::releaseOf(json(body)), FormatError) << name;
}

TEST_F(HostileSim, APublicIpAnswerNestedTooDeepFailsTheLookup)
{
    // Within the lookup's size limit, far beyond the depth limit.
    const std::vector<std::pair<const char *, std::string>> bodies = {
        {"30000 nested arrays", nestedArrays(30'000)},
        {"10000 nested objects", nestedObjects(10'000)},
    };
    ControllerTimings timings;
    timings.publicIpDirectTimeout = std::chrono::seconds(5);
    PublicIpClient client(timings);
    for (const auto &[name, body] : bodies) {
        // 30000 arrays are 60000 bytes and 10000 objects 60001 bytes; staying under the size limit
        // means the depth check is what rejects them.
        ASSERT_LT(qint64(body.size()), PublicIpClient::kMaxBodyBytes) << name;
        sim->reset();
        fault("ip", "body", {{"contentType", "application/json"}, {"body", body}});
        try {
            testsupport::runTask(client.request(QUrl(panelUrl("ip")), std::nullopt));
            ADD_FAILURE() << name << ": the lookup succeeded";
        } catch (const std::runtime_error &e) {
            // The exact message is checked, so another failure on the way, such as a timeout,
            // would not pass.
            EXPECT_STREQ(e.what(), "answer nested too deeply") << name;
        }
    }
    // An ordinary answer and a non-JSON one still arrive as they are.
    sim->reset();
    const PublicIpResponse normal = testsupport::runTask(client.request(QUrl(panelUrl("ip")), std::nullopt));
    EXPECT_EQ(normal.statusCode, 200);
    EXPECT_EQ(json::parse(normal.body.toStdString())["ip"], "203.0.113.7");
    fault("ip", "html");
    // An HTML answer is not rejected for depth: the lookup returns it with its status.
    EXPECT_EQ(testsupport::runTask(client.request(QUrl(panelUrl("ip")), std::nullopt)).statusCode, 200);
}

// A redirect to any other origin ends the request before the other host
// hears anything: neither the session token nor the hardware id leaves.
TEST_F(HostileSim, RedirectsToAnotherOriginAreRefused)
{
    signIn(kToken);
    RawPeer elsewhereSamePortRange;
    RawPeer elsewhereOtherAddress{QHostAddress(QStringLiteral("127.0.0.2"))};
    ASSERT_TRUE(elsewhereSamePortRange.listening);
    struct Case {
        const char *name;
        QByteArray status;
        bool post;
        RawPeer *target;
    };
    std::vector<Case> cases = {
        {"302 GET, other port", "302 Found", false, &elsewhereSamePortRange},
        {"301 GET, other port", "301 Moved Permanently", false, &elsewhereSamePortRange},
        {"307 POST, other port", "307 Temporary Redirect", true, &elsewhereSamePortRange},
        {"308 POST, other port", "308 Permanent Redirect", true, &elsewhereSamePortRange},
    };
    if (elsewhereOtherAddress.listening) {
        cases.push_back({"302 GET, other address", "302 Found", false, &elsewhereOtherAddress});
        cases.push_back({"307 POST, other address", "307 Temporary Redirect", true, &elsewhereOtherAddress});
    }
    for (const Case &c : cases) {
        // A new panel per case, so request 0 is always this case's request.
        RawPeer panel;
        ASSERT_TRUE(panel.listening);
        const QByteArray location = c.target->url(QStringLiteral("/collect")).toLatin1();
        // Every answer from the panel is the redirect, pointing at a path on the other peer.
        panel.answer = [&c, location](int) { return RawPeer::response(c.status, {"Location: " + location}); };
        QCoro::Task<HttpBody> request = c.post
            ? HttpUtils::instance().post(panel.url(QStringLiteral("/api/v3/passport/auth/login")), json{{"email", "x"}})
            : HttpUtils::instance().get(panel.url(QStringLiteral("/api/v3/user/info")));
        const HttpError error = failureOf(std::move(request));
        EXPECT_EQ(error.kind(), HttpError::Kind::Connection) << c.name;
        // The error text must not carry the session token either.
        EXPECT_EQ(QString::fromUtf8(error.what()).contains(QLatin1String(kToken)), false) << c.name;
        ASSERT_EQ(panel.requests.size(), 1) << c.name;
        // The panel itself did get the session: only the other host is kept out.
        EXPECT_EQ(panel.header(0, "authorization"), QByteArray(kToken)) << c.name;
        EXPECT_TRUE(panel.header(0, "X-Hwid").has_value()) << c.name;
    }
    // No case connected to either other peer at all, not just sent no request.
    EXPECT_EQ(elsewhereSamePortRange.connections, 0);
    EXPECT_TRUE(elsewhereSamePortRange.requests.isEmpty());
    EXPECT_EQ(elsewhereOtherAddress.connections, 0);
}

// A redirect within the panel's own origin is followed with the same
// headers, and cookies are neither kept nor sent.
TEST_F(HostileSim, SameOriginRedirectsAreFollowedAndNoCookieIsSent)
{
    signIn(kToken);
    // Even once something has asked the manager for its cookie jar.
    ASSERT_NE(HttpUtils::instance().network()->cookieJar(), nullptr);
    RawPeer panel;
    ASSERT_TRUE(panel.listening);
    // The first request gets a relative redirect that sets a cookie; every later request gets JSON
    // that sets another.
    panel.answer = [](int index) {
        if (index == 0)
            return RawPeer::response("302 Found", {"Location: /api/v3/user/info2", "Set-Cookie: sid=abc123; Path=/"});
        return RawPeer::response("200 OK", {"Content-Type: application/json", "Set-Cookie: other=1; Path=/"},
                                 R"({"data":{"ok":true}})");
    };
    const HttpBody body = testsupport::runTask(HttpUtils::instance().get(panel.url(QStringLiteral("/api/v3/user/info"))));
    ASSERT_TRUE(body.isJson());
    EXPECT_EQ(body.json(), json::parse(R"({"data":{"ok":true}})"));
    // A second request would carry a cookie from either answer if cookies were being kept.
    const HttpBody again = testsupport::runTask(HttpUtils::instance().get(panel.url(QStringLiteral("/api/v3/user/info"))));
    EXPECT_TRUE(again.isJson());

    // The redirect, its target, then the second request.
    ASSERT_EQ(panel.requests.size(), 3);
    // The relative Location is resolved against the panel, and the follow-up keeps the session and
    // the same hwid.
    EXPECT_TRUE(panel.requests[1].startsWith("GET /api/v3/user/info2 ")) << panel.requests[1].toStdString();
    EXPECT_EQ(panel.header(1, "authorization"), QByteArray(kToken));
    EXPECT_EQ(panel.header(1, "X-Hwid"), panel.header(0, "X-Hwid"));
    // No request, whether the redirect, its target or the later one, sends a Cookie header.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(panel.header(i, "Cookie"), std::nullopt) << i;
}


}
