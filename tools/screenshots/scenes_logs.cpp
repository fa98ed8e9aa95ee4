// The log screen: a run's lines (the client's own and the core's), then the
// same narrowed to errors with a search.
#include "scene.h"

#include "frame/application.h"
#include "frame/logring.h"
#include "frame/navigator.h"
#include "frame/routepage.h"

#include <QQuickItem>

namespace tovana::screenshots {

namespace {

// Clears the ring first, so each scene that opens the log screen starts from exactly these 20
// lines instead of adding them to earlier ones or to the run's own output.
void fillRing()
{
    // One log record: level, category and text, appended in the order listed.
    struct Line {
        QtMsgType type;
        const char *category;
        const char *text;
    };
    // Only the networksetup line is a warning; the other 19 are debug messages spread over three
    // categories.
    static const Line lines[] = {
        {QtDebugMsg, "tovana.account", "Data getSubs: {\"data\":{\"plan\":{\"id\":3,\"name\":\"Gói Vàng\"},\"expired_at\":4102444800,\"u\":1073741824,\"d\":2147483648,\"transfer_enable\":107374182400,\"subscribe_url\":\"<masked>\"}}"},
        {QtDebugMsg, "tovana.account", "Error Parse CFG: url is invalid, vless://… (61 bytes)"},
        {QtDebugMsg, "tovana.engine", "PingCustom: trojan Singapore 02, false"},
        {QtDebugMsg, "tovana.engine", "Log Desktop: Bypass IPs: 203.0.113.21, 203.0.113.22"},
        {QtDebugMsg, "tovana.engine", "Log Desktop: Starting xray-core on port 10808..."},
        {QtDebugMsg, "tovana.engine", "Log Desktop: [Info] infra/conf/serial: Reading config: &{Name:config.json Format:json}"},
        {QtDebugMsg, "tovana.engine", "Log Desktop: [Warning] core: Xray 25.1.1 started"},
        {QtDebugMsg, "tovana.engine", "Log Desktop: xray-core started"},
        {QtDebugMsg, "tovana.engine", "Log Desktop: Setting system proxy..."},
        {QtDebugMsg, "tovana.engine", "Log Desktop: System proxy set"},
        {QtWarningMsg, "tovana.engine.platform", "networksetup -setwebproxy Wi-Fi exited with 1"},
        {QtDebugMsg, "tovana.engine", "Log Desktop: from 127.0.0.1:53412 accepted tcp:www.google.com:443 [proxy]"},
        {QtDebugMsg, "tovana.engine", "Log Desktop: from 127.0.0.1:53418 accepted tcp:api.github.com:443 [proxy]"},
        {QtDebugMsg, "tovana.engine", "Public IP check failed (SOCKS5): Connection closed"},
        {QtDebugMsg, "tovana.engine", "Log Desktop: app/proxyman/outbound: failed to process outbound traffic > dial tcp 203.0.113.22:443: i/o timeout"},
        {QtDebugMsg, "tovana.engine", "Log Desktop: from 127.0.0.1:53420 accepted udp:1.1.1.1:53 [dns-out]"},
        {QtDebugMsg, "tovana.account", "GetURL Error: Connection refused for https://panel.example.vn"},
        {QtDebugMsg, "tovana.engine", "Log Desktop: from 127.0.0.1:53430 accepted tcp:vnexpress.net:443 [direct]"},
        {QtDebugMsg, "tovana.engine", "Log Desktop: Traffic poll error: stats unavailable"},
        {QtDebugMsg, "tovana.engine", "Log Desktop: from 127.0.0.1:53433 accepted tcp:fonts.gstatic.com:443 [proxy]"},
    };
    LogRing::instance().clear();
    for (const Line &line : lines)
        LogRing::instance().append(line.type, line.category, QString::fromUtf8(line.text));
}

// Fills the ring before pushing, so the screen has its lines when it opens; the page is pushed
// directly by name, not through a route.
bool openLogs(Stage &stage)
{
    fillRing();
    Application::navigator()->push(RoutePage::direct(QStringLiteral("LogViewPage")));
    if (!stage.waitFor([&] { return stage.screenName() == QLatin1String("LogViewPage"); }))
        return stage.fail(QStringLiteral("the log screen did not open (on %1)").arg(stage.screenName()));
    return stage.settle();
}

}

// Two scenes; the second reuses openLogs and then narrows the view.
std::vector<Scene> logsScenes()
{
    return {
        {"logs", "the log screen following a run's lines", {}, Step::start(), openLogs},
        {"logs-errors", "the log screen narrowed to errors, searching \"tcp\"", {}, Step::start(),
         [](Stage &stage) {
             // levelFilter_2 is the filter cell this scene clicks to narrow the view to errors; a
             // failed open or click ends the scene.
             if (!openLogs(stage) || !stage.click(QStringLiteral("levelFilter_2")))
                 return false;
             QQuickItem *page = stage.screen();
             QObject *state = page ? page->property("logState").value<QObject *>() : nullptr;
             if (!state)
                 return stage.fail(QStringLiteral("no log state"));
             // The search is set on the log state; the field's text is set too only so the grab
             // shows the query, and a missing field is tolerated.
             state->setProperty("searchText", QStringLiteral("tcp"));
             QObject *field = stage.find(QStringLiteral("searchField"));
             if (field)
                 field->setProperty("text", QStringLiteral("tcp"));
             stage.settleMotion();
             return stage.settle();
         }},
    };
}

}
