// The server list in order of latency: results shown, the order button on,
// the second-fastest server chosen.
#include "scene.h"

#include "storage/keys.h"
#include "ui/serversfiltermodel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QVariantList>

namespace tovana::screenshots {

namespace {

// Ten stored servers (DATA_LIST: an array of the servers' JSON texts) whose
// links have no address: their probes fail at once, before any core.
QString sortedListServers()
{
    const char *const names[] = {"Hà Nội VNPT 01", "Singapore Premium 02", "Tokyo 03", "Hồ Chí Minh Viettel 04",
                                 "Seoul 05", "Frankfurt 06", "Sydney 07", "Los Angeles 08", "Amsterdam 09",
                                 "London 10"};
    const char *const flags[] = {"VN", "SG", "JP", "VN", "KR", "DE", "AU", "US", "NL", "GB"};
    const char *const links[] = {"vless://scene-1", "vmess://", "trojan://scene-3", "hy2://scene-4", "ss://",
                                 "wg://scene-6", "vless://scene-7", "tuic://scene-8", "socks5://scene-9", "http://"};
    QJsonArray list;
    for (int i = 0; i < 10; ++i) {
        const QJsonObject server{{"name", QString::fromUtf8(names[i])},
                                 {"info", QJsonValue()},
                                 {"data", QString::fromUtf8(links[i])},
                                 {"flag", QString::fromLatin1(flags[i])},
                                 {"ping", QJsonValue()}};
        list.append(QString::fromUtf8(QJsonDocument(server).toJson(QJsonDocument::Compact)));
    }
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

}

std::vector<Scene> serversScenes()
{
    return {
        {"servers-sorted", "the server list in order of latency: fastest first, timeouts and unmeasured last",
         {{Keys::DATA_LIST, sortedListServers()}, {Keys::SORT_BY_LATENCY, true}, {Keys::DATA_INDEX, 3}},
         Step::direct("ServerListPage"),
         [](Stage &stage) {
             QQuickItem *screen = stage.screen();
             screen->setProperty("currentIndex", 3);
             QObject *state = screen->findChild<QObject *>(QStringLiteral("serverListState"));
             if (!state)
                 return stage.fail(QStringLiteral("the server list has no state object"));
             // Opened now: the probes after the first frame would replace the results.
             QMetaObject::invokeMethod(state, "open");
             const QVariantList latencies{212, -1, 48, 35, 299, QVariant(), 1234, 87, 300, -1};
             if (!QMetaObject::invokeMethod(state, "showLatencies", Q_ARG(QVariantList, latencies)))
                 return stage.fail(QStringLiteral("showLatencies failed"));
             if (!state->property("sortByLatency").toBool())
                 return stage.fail(QStringLiteral("the remembered order was not taken"));
             // The results move the rows once their interval is over: the
             // fastest (35 ms, the fourth server) comes first.
             auto *filter = state->property("filter").value<ServerFilterModel *>();
             if (!filter || !stage.waitFor([filter] { return filter->sourceIndex(0) == 3 && !filter->reorderPending(); }))
                 return stage.fail(QStringLiteral("the rows did not take the order of the results"));
             stage.settleMotion();
             return stage.settle();
         }},
    };
}

}
