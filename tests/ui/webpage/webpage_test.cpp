// The web page screen on the real web engine: the application's root with
// the store in memory, the screen pushed through the "/web-view" route, and
// small pages served by the test on 127.0.0.1.
#include "frame/application.h"
#include "frame/frametimings.h"
#include "frame/navigator.h"
#include "frame/navigatorutil.h"
#include "frame/platformservices.h"
#include "frame/router.h"
#include "storage/appconfig.h"
#include "storage/cacheutil.h"
#include "ui/appentry.h"
#include "ui/webpagestate.h"
#include "ui/websession.h"
#include "support/inputreadiness.h"
#include "support/testsupport.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QJSEngine>
#include <QJSValue>
#include <QMutex>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace tovana;

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer: the web engine's own code (Chromium inside
// libQt6WebEngineCore, built without the sanitizer) frees some of its objects
// with a sized delete whose size is not the allocated one; every frame of
// those reports lies inside libQt6WebEngineCore. That one check is off for
// this program only; every other check stays on, and the environment's
// ASAN_OPTIONS still apply on top.
extern "C" const char *__asan_default_options()
{
    // AddressSanitizer looks up this function by its fixed name at start-up and parses the
    // returned text as option=value pairs. The literal has static storage, so the pointer stays
    // valid after the function returns.
    return "new_delete_type_mismatch=0";
}
#endif

// GoogleTest uses this overload whenever it prints a QString, for example in a failed EXPECT_EQ,
// so the message shows the text in quotes.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Default bound in milliseconds for every waitFor poll in this file; a caller can pass its own
// bound instead.
constexpr int kWaitMs = 20000;

// Warnings about the application's own QML files fail the case.
QMutex g_mutex;
// capture appends to this list under g_mutex, and TearDown reads it under the same lock to decide
// whether the case fails.
QStringList g_qmlWarnings;
// Holds the handler that was installed before SetUp. capture forwards every message to it, so
// normal logging still appears, and TearDown puts it back.
QtMessageHandler g_previous = nullptr;

// Keeps only warnings and critical messages whose text names a qrc:/qt/qml/Tovana resource, so
// messages about Qt's own or the web engine's files never fail a case.
void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if ((type == QtWarningMsg || type == QtCriticalMsg) && message.contains(QLatin1String("qrc:/qt/qml/Tovana"))) {
        QMutexLocker lock(&g_mutex);
        g_qmlWarnings << message;
    }
    // Forwarding happens for every message, whether or not it was kept; if no handler was
    // installed before, nothing is printed from here.
    if (g_previous)
        g_previous(type, context, message);
}

// Converts the millisecond count into the duration testsupport::waitUntil takes and returns its
// result unchanged.
bool waitFor(const std::function<bool()> &condition, int ms = kWaitMs)
{
    return testsupport::waitUntil(condition, std::chrono::milliseconds(ms));
}

// Serves a few pages; remembers every path asked for.
class PageServer : public QObject {
public:
    // Request paths in arrival order, query strings included, for example '/?x' or '/favicon.ico'.
    // Cases read it to show that an address was never fetched.
    QStringList requested;

    // Port 0 lets the system choose a free port on the loopback address. base() gives a usable
    // address only after this returns true.
    bool start() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    PageServer()
    {
        // Drains every pending connection each time the signal fires, because one signal can stand
        // for several sockets.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // The event loop deletes each socket after it disconnects; the server keeps no
                // other owner of it.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                // readyRead can fire several times for one request, so answer collects the bytes
                // until the headers are complete.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            }
        });
    }

private:
    // Every page has a 60px #page-header and a #main-container with 60px top padding. The style
    // script's effect therefore shows as display 'none' and padding '0px' in the computed style.
    static QByteArray page(const QByteArray &title, const QByteArray &body)
    {
        return "<!doctype html><html><head><meta charset='utf-8'><title>" + title
               + "</title></head><body style='margin:0'>"
                 "<div id='page-header' style='height:60px;background:#ccc'>Header</div>"
                 "<div id='main-container' style='padding-top:60px'>"
               + body + "</div></body></html>";
    }

    // Parses only the request line, sends a single fixed response and closes the connection, so
    // each connection serves exactly one request.
    void answer(QTcpSocket *socket)
    {
        // operator[] creates an empty buffer the first time a socket is seen.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        // Nothing is answered until the blank line that ends the headers arrives. Any bytes after
        // that line are ignored.
        if (!buffer.contains("\r\n\r\n"))
            return;
        // The request line, for example 'GET /two HTTP/1.1', is split on spaces, and its second
        // part is the path. A line with no space gives an empty path.
        const QByteArray line = buffer.left(buffer.indexOf("\r\n"));
        const QList<QByteArray> parts = line.split(' ');
        const QString path = parts.size() > 1 ? QString::fromLatin1(parts[1]) : QString();
        // The entry is removed before the reply is sent, so a buffer never outlives its request.
        m_buffers.remove(socket);
        requested << path;

        QByteArray status = "200 OK";
        QByteArray body;
        // '/' and '/?query' give the first page, which links to /two. '/two' gives the second
        // page. Any path starting with '/favicon' gives a 404 with an empty body. Every other
        // path, '/done' included, gives an 'other' page.
        if (path == QLatin1String("/") || path.startsWith(QLatin1String("/?")))
            body = page("one", "<p>First page</p><a id='next' href='/two'>Next</a>");
        else if (path == QLatin1String("/two"))
            body = page("two", "<p>Second page</p>");
        else if (path.startsWith(QLatin1String("/favicon")))
            status = "404 Not Found";
        else
            body = page("other", "<p>Other page</p>");
        // Content-Length is the body size in bytes, and Connection: close matches the disconnect
        // that follows. no-store keeps the engine from reusing a cached copy instead of asking the
        // server again.
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                      "Connection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    // Holds the bytes of a partial request for each socket until the header terminator arrives.
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// Receives one result of runJavaScript.
class JsResult : public QObject {
    Q_OBJECT

public:
    // Set by finish. evaluate polls it because runJavaScript answers through a callback rather
    // than a return value.
    bool done = false;
    QString value;

    // Called from the JavaScript closure built in evaluate. The result has already been passed
    // through String(), so undefined arrives as the text 'undefined'.
    Q_INVOKABLE void finish(const QString &result)
    {
        value = result;
        done = true;
    }
};

class WebPageTest : public ::testing::Test {
protected:
    // The order of steps matters. The message handler goes in before the engine, so warnings from
    // loading the root QML are caught. The server must be listening before its base address goes
    // into the config. Config, timings and platform services are set before showRoot builds the
    // screens that read them.
    void SetUp() override
    {
        g_qmlWarnings.clear();
        g_previous = qInstallMessageHandler(capture);
        ASSERT_TRUE(server.start());
        CacheUtil::useInMemoryForTests();
        // The start screen stays where it is for the whole case.
        FrameTimings::current().startScreenDelay = std::chrono::hours(1);
        AppConfig config = AppConfig::defaults();
        // Points the blocked prefix at this server's /video/ path, so a case can navigate there
        // and then show that the server never received the request.
        config.blockedVideoPrefix = server.base() + QStringLiteral("/video/");
        AppConfig::setInstanceForTests(config);
        // Marks the web view as available. Without this the screen takes its Unavailable state
        // instead of creating a view (see ContentAndMessage in the unit cases).
        PlatformServices::registerWebView(true);

        engine = std::make_unique<QQmlApplicationEngine>();
        ASSERT_TRUE(showRoot(*engine));
        // The window is the first root object. value(0) returns null when there are none, and the
        // next assert catches that.
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
        ASSERT_TRUE(window);
        stack = window->findChild<QQuickItem *>(QStringLiteral("routeStack"));
        ASSERT_TRUE(stack);
        // Depth 1 is the start screen alone. Each case pushes its web screen on top of it, so
        // depth 2 means the web screen is showing.
        ASSERT_TRUE(waitFor([this] { return depth() == 1; }));
    }

    // The engine is destroyed before the previous handler is restored, so warnings raised while
    // the QML tears down still count against the case.
    void TearDown() override
    {
        engine.reset();
        qInstallMessageHandler(g_previous);
        // Restores default timings, which undoes the one-hour start-screen delay for cases that
        // run later in the same process.
        FrameTimings::current() = FrameTimings{};
        AppConfig::resetInstanceForTests();
        PlatformServices::reset();
        QMutexLocker lock(&g_mutex);
        EXPECT_TRUE(g_qmlWarnings.isEmpty()) << g_qmlWarnings.join('\n').toStdString();
    }

    // Both helpers read QML properties of the route stack by name, so they follow whatever the
    // stack itself reports.
    int depth() const { return stack->property("depth").toInt(); }
    QQuickItem *current() const { return stack->property("currentItem").value<QQuickItem *>(); }

    // Pushes the web page screen through the route table, as a screen that
    // shows a web page does.
    QQuickItem *openPage(const QString &url, bool clear = false)
    {
        // onExitedUrl treats any address starting with base/done as the exit, and callbackExitUrl
        // counts how often the exit action runs. The clear flag travels as the text 'true' or
        // 'false'.
        ArgumentMap arguments{
            {QStringLiteral("onExitedUrl"),
             ExitUrlPredicate([this](const QString &address) {
                 return address.startsWith(server.base() + QStringLiteral("/done"));
             })},
            {QStringLiteral("callbackExitUrl"), ExitCallback([this] { ++exits; })},
            {QStringLiteral("requiredClearCacheAndStorage"), clear ? QStringLiteral("true") : QStringLiteral("false")},
        };
        // Resolves the screen through the router, using the route name that NavigatorUtil builds
        // from the subtitle and the address. An empty optional means no route matched.
        std::optional<RoutePage> page = Application::router()->match(
            NavigatorUtil::webViewRouteName(QStringLiteral("Hướng dẫn & hỏi đáp"), url), RouteArguments(arguments));
        EXPECT_TRUE(page);
        if (!page)
            return nullptr;
        const int before = depth();
        Application::navigator()->push(std::move(*page));
        // Waits until the stack is one deeper and has a current item. That item is then the web
        // page screen, which is returned.
        EXPECT_TRUE(waitFor([&] { return depth() == before + 1 && current(); }));
        return current();
    }

    // Returns null for a null screen, so helpers can be chained after a failed openPage without
    // dereferencing null.
    static QQuickItem *viewOf(QQuickItem *screen)
    {
        return screen ? screen->property("view").value<QQuickItem *>() : nullptr;
    }
    static WebPageState *stateOf(QQuickItem *screen)
    {
        return screen ? screen->property("pageState").value<WebPageState *>() : nullptr;
    }
    static QString urlOf(QQuickItem *view) { return view->property("url").toUrl().toString(); }
    // styledLoads is a counter exposed by the view. loaded compares it with the number of loads a
    // case expects.
    static int styledLoads(QQuickItem *view) { return view->property("styledLoads").toInt(); }

    // The view once it has loaded `url` and styled it.
    QQuickItem *loaded(QQuickItem *screen, const QString &url, int loads = 1)
    {
        // Passes only when the view exists, shows exactly `url` and has a styledLoads count of at
        // least `loads`; after one followed link the count needs to reach 2. On timeout the
        // failure message reports where the view actually is.
        QQuickItem *view = nullptr;
        const bool ok = waitFor([&] {
            view = viewOf(screen);
            return view && urlOf(view) == url && styledLoads(view) >= loads;
        });
        EXPECT_TRUE(ok) << "page " << url.toStdString() << " not loaded; view at "
                        << (view ? urlOf(view).toStdString() : std::string("(none)"));
        return ok ? view : nullptr;
    }

    QString evaluate(QQuickItem *view, const QString &script)
    {
        // owner frees the object when the function returns. CppOwnership keeps the JS garbage
        // collector from deleting it while the callback still refers to it.
        auto *result = new JsResult;
        QQmlEngine::setObjectOwnership(result, QQmlEngine::CppOwnership);
        std::unique_ptr<JsResult> owner(result);
        // Builds a JS closure bound to the result object, so runJavaScript's callback calls finish
        // with the result as text.
        QJSValue callback = engine->evaluate(QStringLiteral(
                                                 "(function (target) { return function (r) { target.finish(String(r)) } })"))
                                .call({engine->newQObject(result)});
        // Calls the view's runJavaScript by name through the meta-object system, passing the
        // script and the callback as a QJSValue.
        const bool invoked = QMetaObject::invokeMethod(view, "runJavaScript", Q_ARG(QString, script),
                                                       Q_ARG(QJSValue, callback));
        EXPECT_TRUE(invoked);
        // If no answer arrives in time, value stays empty, and the caller's comparison then fails
        // on that empty string.
        EXPECT_TRUE(waitFor([&] { return result->done; })) << "no answer to " << script.toStdString();
        return result->value;
    }

    QString headerDisplay(QQuickItem *view)
    {
        // Reads the computed style, so the result reflects any stylesheet added to the page; cases
        // expect 'none' here and '0px' from containerPaddingTop.
        return evaluate(view, QStringLiteral("getComputedStyle(document.getElementById('page-header')).display"));
    }
    QString containerPaddingTop(QQuickItem *view)
    {
        return evaluate(view, QStringLiteral("getComputedStyle(document.getElementById('main-container')).paddingTop"));
    }

    // Declared before engine, so the server is destroyed after the engine.
    PageServer server;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
    QQuickItem *stack = nullptr;
    // Increased by the callbackExitUrl of every page opened through openPage.
    int exits = 0;
};

TEST_F(WebPageTest, TheHeaderIsHiddenAfterLoadingAndAfterFollowingALink)
{
    QQuickItem *screen = openPage(server.base() + QStringLiteral("/"));
    ASSERT_TRUE(screen);
    // Both texts are read from the screen's named text items, found by objectName.
    EXPECT_EQ(screen->findChild<QObject *>(QStringLiteral("webPageTitle"))->property("text").toString(),
              QStringLiteral("Tovana"));
    EXPECT_EQ(screen->findChild<QObject *>(QStringLiteral("webPageSubtitle"))->property("text").toString(),
              QStringLiteral("Hướng dẫn & hỏi đáp"));
    QQuickItem *view = loaded(screen, server.base() + QStringLiteral("/"));
    ASSERT_TRUE(view);
    // After the first load, the header is hidden and the container's 60px padding is gone.
    EXPECT_EQ(headerDisplay(view), QStringLiteral("none"));
    EXPECT_EQ(containerPaddingTop(view), QStringLiteral("0px"));

    // The click starts a real navigation. The second load has to raise styledLoads to 2, and the
    // depth and exit count must stay unchanged.
    evaluate(view, QStringLiteral("document.getElementById('next').click()"));
    ASSERT_TRUE(loaded(screen, server.base() + QStringLiteral("/two"), 2));
    EXPECT_EQ(headerDisplay(view), QStringLiteral("none"));
    EXPECT_EQ(containerPaddingTop(view), QStringLiteral("0px"));
    EXPECT_EQ(depth(), 2);
    EXPECT_EQ(exits, 0);
}

TEST_F(WebPageTest, AnExitAddressLeavesTheScreenOnceAndRunsTheActionOnce)
{
    QQuickItem *screen = openPage(server.base() + QStringLiteral("/"));
    QQuickItem *view = loaded(screen, server.base() + QStringLiteral("/"));
    ASSERT_TRUE(view);
    // The page moves to the exit address by itself (no navigation request).
    evaluate(view, QStringLiteral("history.pushState({}, '', '/done?ok=1'); 'moved'"));
    // pushState changes the address without a request. The exit check accepts base/done?ok=1, and
    // the screen pops back to depth 1.
    ASSERT_TRUE(waitFor([&] { return depth() == 1; }));
    EXPECT_EQ(exits, 1);
    // Nothing else is popped, the action does not run again (the page that
    // could ask is gone with its screen).
    testsupport::handlePostedEvents();
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(exits, 1);
    // pushState never fetches, so the server must not have seen the exit address.
    EXPECT_FALSE(server.requested.contains(QStringLiteral("/done?ok=1")));
}

TEST_F(WebPageTest, ANavigationToAnExitAddressIsRefused)
{
    QQuickItem *screen = openPage(server.base() + QStringLiteral("/"));
    QQuickItem *view = loaded(screen, server.base() + QStringLiteral("/"));
    ASSERT_TRUE(view);
    QSignalSpy refused(stateOf(screen), &WebPageState::navigationRefused);
    // Setting location.href asks for a real navigation, and the screen refuses it. The signal
    // carries the full address, the view stays on '/', the depth stays 2, the action does not run
    // and the server gets no request.
    evaluate(view, QStringLiteral("location.href = '/done'; 'asked'"));
    ASSERT_TRUE(waitFor([&] { return refused.count() > 0; }));
    EXPECT_EQ(refused.at(0).at(0).toString(), server.base() + QStringLiteral("/done"));
    EXPECT_EQ(urlOf(view), server.base() + QStringLiteral("/"));
    EXPECT_EQ(depth(), 2);
    EXPECT_EQ(exits, 0);
    EXPECT_FALSE(server.requested.contains(QStringLiteral("/done")));
}

TEST_F(WebPageTest, TheBlockedPrefixIsRefusedAndThePageStays)
{
    QQuickItem *screen = openPage(server.base() + QStringLiteral("/"));
    QQuickItem *view = loaded(screen, server.base() + QStringLiteral("/"));
    ASSERT_TRUE(view);
    QSignalSpy refused(stateOf(screen), &WebPageState::navigationRefused);
    // The relative '/video/...' resolves against the server base and so starts with the blocked
    // prefix set in SetUp.
    evaluate(view, QStringLiteral("location.href = '/video/watch?v=1'; 'asked'"));
    ASSERT_TRUE(waitFor([&] { return refused.count() > 0; }));
    EXPECT_EQ(refused.at(0).at(0).toString(), server.base() + QStringLiteral("/video/watch?v=1"));
    // A later allowed navigation goes through: the refusal held the page, not the view.
    evaluate(view, QStringLiteral("document.getElementById('next').click()"));
    ASSERT_TRUE(loaded(screen, server.base() + QStringLiteral("/two"), 2));
    EXPECT_FALSE(server.requested.contains(QStringLiteral("/video/watch?v=1")));
    EXPECT_EQ(depth(), 2);
}

TEST_F(WebPageTest, AnEmptyAddressShowsAMessageAndNoView)
{
    // With an empty address, the screen shows its message item and never creates a view or
    // contacts the server.
    QQuickItem *screen = openPage(QString());
    ASSERT_TRUE(screen);
    QObject *message = screen->findChild<QObject *>(QStringLiteral("webPageMessageText"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->property("text").toString(), QStringLiteral("Không có địa chỉ trang web để mở."));
    EXPECT_TRUE(screen->findChild<QQuickItem *>(QStringLiteral("webPageMessage"))->isVisible());
    EXPECT_EQ(viewOf(screen), nullptr);
    EXPECT_TRUE(server.requested.isEmpty());
}

TEST_F(WebPageTest, TheClearFlagStartsWithEmptyStorage)
{
    const QString url = server.base() + QStringLiteral("/");
    QQuickItem *first = openPage(url);
    QQuickItem *view = loaded(first, url);
    ASSERT_TRUE(view);
    // Stores a value and reads it back as 'yes', showing that storage works before the clear flag
    // is tried.
    EXPECT_EQ(evaluate(view, QStringLiteral("localStorage.setItem('seen', 'yes'); localStorage.getItem('seen')")),
              QStringLiteral("yes"));
    NavigatorUtil::goBack(Application::navigator());
    ASSERT_TRUE(waitFor([&] { return depth() == 1; }));

    // Same address with the clear flag set: storage starts empty, so getItem gives null, which
    // String() turns into 'null'.
    QQuickItem *cleared = openPage(url, true);
    view = loaded(cleared, url);
    ASSERT_TRUE(view);
    EXPECT_EQ(evaluate(view, QStringLiteral("String(localStorage.getItem('seen'))")), QStringLiteral("null"));
    // Clearing storage does not change the styling; the header is still hidden.
    EXPECT_EQ(headerDisplay(view), QStringLiteral("none"));
    NavigatorUtil::goBack(Application::navigator());
    ASSERT_TRUE(waitFor([&] { return depth() == 1; }));

    // Without the flag the page keeps what this run stored.
    QQuickItem *again = openPage(url);
    view = loaded(again, url);
    ASSERT_TRUE(view);
    EXPECT_EQ(evaluate(view, QStringLiteral("String(localStorage.getItem('seen'))")), QStringLiteral("yes"));
}

TEST_F(WebPageTest, TheSessionsCookiesAndStorageGoWithTheSession)
{
    const QString url = server.base() + QStringLiteral("/");
    // document.cookie shows only name=value pairs, so the cookie just set reads back as 'sid=abc'.
    const QString store = QStringLiteral(
        "localStorage.setItem('seen', 'yes'); document.cookie = 'sid=abc; max-age=3600'; document.cookie");
    // Joins storage and cookies as 'storage|cookies'. After sign-out, 'null|' means both are
    // empty.
    const QString read = QStringLiteral("String(localStorage.getItem('seen')) + '|' + document.cookie");
    QQuickItem *view = loaded(openPage(url), url);
    ASSERT_TRUE(view);
    ASSERT_EQ(evaluate(view, store), QStringLiteral("sid=abc"));
    NavigatorUtil::goBack(Application::navigator());
    ASSERT_TRUE(waitFor([&] { return depth() == 1; }));

    // The same session: kept from page to page.
    view = loaded(openPage(url), url);
    ASSERT_TRUE(view);
    EXPECT_EQ(evaluate(view, read), QStringLiteral("yes|sid=abc"));

    // Signed out: the sign-in screen replaces the session's screens.
    QPointer<QQuickItem> shown = view;
    NavigatorUtil::goLoginPage(Application::navigator());
    ASSERT_TRUE(waitFor([&] { return depth() == 1 && !shown; }));
    // Looks up the WebSession QML singleton in the running engine by module, version and type
    // name.
    auto *session = engine->singletonInstance<WebSession *>(qmlTypeId("Tovana", 1, 0, "WebSession"));
    ASSERT_TRUE(session);
    // The profile count has to drop to zero once no page holds the signed-out session's profile.
    EXPECT_TRUE(waitFor([&] { return session->profilesAlive() == 0; })) << "the session's profile outlived its pages";

    view = loaded(openPage(url), url);
    ASSERT_TRUE(view);
    EXPECT_EQ(evaluate(view, read), QStringLiteral("null|"));
    // Two profiles in all: one used before sign-out and a new one after.
    EXPECT_EQ(session->profilesMade(), 2);
}

}

#include "webpage_test.moc"
