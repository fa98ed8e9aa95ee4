// The about screen, the support and hotline sheets, and the web page screen:
// without an address, without a web view, and showing a real page (served on
// 127.0.0.1 by the tool itself, rendered by the web engine in software).
#include "scene.h"

#include "frame/application.h"
#include "frame/navigator.h"
#include "frame/navigatorutil.h"
#include "frame/platformservices.h"
#include "frame/router.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <optional>

namespace tovana::screenshots {

namespace {

// Pushes the route table's page for `routeName` (the start screen stays below).
bool pushRoute(Stage &stage, const QString &routeName, const QString &screen)
{
    // When there is no router, the route is treated as missing.
    Router *router = Application::router();
    std::optional<RoutePage> page = router ? router->match(routeName) : std::nullopt;
    if (!page)
        return stage.fail(QStringLiteral("no route %1").arg(routeName));
    Application::navigator()->push(std::move(*page));
    // The failure message names the screen that is showing instead.
    if (!stage.waitFor([&] { return stage.screenName() == screen; }))
        return stage.fail(QStringLiteral("%1 did not open (on %2)").arg(screen, stage.screenName()));
    return stage.settle();
}

bool openAbout(Stage &stage)
{
    // The package info is registered before the page is pushed, so the about screen reads these
    // values. The registration repeats on every run.
    PlatformServices::registerPackageInfo(
        PackageInfo{QStringLiteral("Tovana"), QStringLiteral("tovana.app"), QStringLiteral("1.4.2"), QStringLiteral("42")});
    return pushRoute(stage, QStringLiteral("/about"), QStringLiteral("AboutPage"));
}

// Clicks `item` and waits until the sheet with objectName `sheet` has slid in.
bool openSheet(Stage &stage, const char *item, const char *sheet)
{
    if (!stage.click(QString::fromLatin1(item)))
        return false;
    // popup is set inside the wait, and the search covers all of the window's descendants.
    QObject *popup = nullptr;
    if (!stage.waitFor([&] {
            popup = stage.window()->findChild<QObject *>(QString::fromLatin1(sheet));
            return popup && popup->property("opened").toBool();
        }))
        return stage.fail(QStringLiteral("the sheet %1 did not open").arg(QLatin1String(sheet)));
    stage.settleMotion();
    return stage.settle();
}

QString webRoute(const QString &url)
{
    // Every web scene uses the same title. url may be empty, as the web-page-empty scene passes
    // it.
    return NavigatorUtil::webViewRouteName(QStringLiteral("Hướng dẫn sử dụng"), url);
}

// One page in the look of the product's site: a header the screen hides, and
// some text with Vietnamese diacritics.
class DemoSite {
public:
    bool start()
    {
        // Each pending connection gets its own handlers. A socket deletes itself once
        // disconnected.
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // The handler waits until the header's blank line is buffered. peek leaves the
                    // bytes in place, so the next readyRead sees the whole request again.
                    if (!socket->peek(65536).contains("\r\n\r\n"))
                        return;
                    // The request is discarded, so every path gets the same page.
                    socket->readAll();
                    const QByteArray body = page();
                    // With Connection: close and the disconnect after the write, one request is
                    // served per connection.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
                                  "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
            }
        });
        // Port 0 lets the system choose a free port, and url() reads the chosen port back.
        return m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/huong-dan").arg(m_server.serverPort()); }

private:
    static QByteArray page()
    {
        // The main container's top padding of 64px equals the header's height, so the text starts
        // below the header.
        return QStringLiteral(
                   "<!doctype html><html lang='vi'><head><meta charset='utf-8'>"
                   "<meta name='viewport' content='width=device-width'><title>Hướng dẫn</title>"
                   "<style>body{margin:0;font-family:sans-serif;color:#111827;background:#fff}"
                   "#page-header{height:64px;background:#D41835;color:#fff;padding:20px;box-sizing:border-box}"
                   "#main-container{padding:64px 20px 20px}h1{font-size:22px}p{line-height:1.5;color:#5E697D}</style>"
                   "</head><body><div id='page-header'>Thanh điều hướng của trang</div>"
                   "<div id='main-container'><h1>Bắt đầu với Tovana</h1>"
                   "<p>Đăng nhập bằng tài khoản của bạn, chọn máy chủ gần nhất rồi bật công tắc kết nối. "
                   "Ứng dụng tự chọn máy chủ nhanh nhất khi bạn bật chế độ tự động.</p>"
                   "<p>Nếu không kết nối được, hãy thử đổi máy chủ hoặc liên hệ đội hỗ trợ 24/7.</p>"
                   "</div></body></html>")
            .toUtf8();
    }

    QTcpServer m_server;
};

bool showRealPage(Stage &stage)
{
    // A single site is shared by every web-page stage of the process and started on the first one.
    static std::unique_ptr<DemoSite> site;
    if (!site) {
        site = std::make_unique<DemoSite>();
        if (!site->start())
            return stage.fail(QStringLiteral("the demo site did not start"));
    }
    // The web view is registered as available before the push, so the screen takes its web view
    // branch.
    PlatformServices::registerWebView(true);
    const bool pushed = pushRoute(stage, webRoute(site->url()), QStringLiteral("WebViewWidgetCustom"));
    if (!pushed)
        return false;
    QQuickItem *view = nullptr;
    // The wait gets 30000 ms, because the web engine renders in software. A styledLoads count of
    // at least 1 marks the first finished load.
    if (!stage.waitFor([&] {
            view = stage.screen()->property("view").value<QQuickItem *>();
            return view && view->property("styledLoads").toInt() >= 1;
        }, 30000))
        return stage.fail(QStringLiteral("the page did not load"));
    // The engine draws its first frames after the load.
    stage.settleMotion();
    return stage.settle();
}

}

std::vector<Scene> aboutScenes()
{
    return {
        {"about", "the about screen with its version, contacts and footer", {}, Step::start(), openAbout},
        {"about-support-sheet", "the support sheet over the about screen: four channels", {}, Step::start(),
         [](Stage &stage) { return openAbout(stage) && openSheet(stage, "supportRow", "adminContactSheet"); }},
        {"about-hotline-sheet", "the hotline sheet: three numbers with their flags", {}, Step::start(),
         [](Stage &stage) {
             // The hotline sheet is opened from a channel row of the support sheet, which is still
             // open.
             return openAbout(stage) && openSheet(stage, "supportRow", "adminContactSheet")
                 && openSheet(stage, "supportChannel_hotline", "hotlineSheet");
         }},
        {"web-page-empty", "the web page screen asked for no address", {}, Step::start(),
         [](Stage &stage) {
             PlatformServices::registerWebView(true);
             return pushRoute(stage, webRoute(QString()), QStringLiteral("WebViewWidgetCustom"));
         }},
        {"web-page-unavailable", "the web page screen where there is no web view", {}, Step::start(),
         [](Stage &stage) {
             // Without a web view registered, the same route opens the screen's unavailable state.
             PlatformServices::registerWebView(false);
             return pushRoute(stage, webRoute(QStringLiteral("https://tovana.app/huong-dan")),
                              QStringLiteral("WebViewWidgetCustom"));
         }},
        {"web-page", "the web page screen showing a page without its header", {}, Step::start(), showRealPage},
    };
}

}
