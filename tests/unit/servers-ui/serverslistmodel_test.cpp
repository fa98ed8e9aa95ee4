// The entries, the search and the latency of the server list.
#include "serverstestsupport.h"

#include "ui/serversfiltermodel.h"
#include "ui/serverslistmodel.h"

#include <QColor>
#include <QSignalSpy>

using tovana::ServerFilterModel;
using tovana::ServerListModel;
using namespace serverstest;

namespace {

// Reads one role of one row straight from the list model, bypassing the filter.
QVariant role(const ServerListModel &model, int row, int role)
{
    return model.data(model.index(row), role);
}

// Maps every shown filter row back to its row in the full list. This is what the page passes on
// when a row is chosen.
QList<int> shownSourceIndices(const ServerFilterModel &filter)
{
    QList<int> rows;
    for (int row = 0; row < filter.count(); ++row)
        rows << filter.sourceIndex(row);
    return rows;
}

}

TEST(ServerFilter, AMatchOfTheThirdServerReportsItsFullListIndex)
{
    // Three servers. Only the third matches the search, which shows whether row numbers are
    // reported as filtered or full indices.
    ServerListModel model;
    model.setServers({server("Hà Nội 01", "vless://a@1.1.1.1:1"), server("Singapore 02", "vless://b@1.1.1.2:1"),
                      server("Tokyo 03", "vless://c@1.1.1.3:1")});
    ServerFilterModel filter;
    filter.setServerModel(&model);

    // The lower-case "tokyo" matches "Tokyo 03".
    filter.setFilterText(QStringLiteral("tokyo"));

    ASSERT_EQ(filter.count(), 1);
    EXPECT_EQ(filter.sourceIndex(0), 2);
    EXPECT_EQ(filter.data(filter.index(0, 0), ServerListModel::SourceIndexRole).toInt(), 2);
    // proxyRow maps the other way. A hidden row (0) and a row past the list (3) give -1, and so
    // does a filter row past the end (sourceIndex(1)).
    EXPECT_EQ(filter.proxyRow(2), 0);
    EXPECT_EQ(filter.proxyRow(0), -1);
    EXPECT_EQ(filter.sourceIndex(1), -1);
    EXPECT_EQ(filter.proxyRow(3), -1);
}

TEST(ServerFilter, MatchesTheTrimmedLowerCaseTextInsideTheStoredName)
{
    ServerListModel model;
    // The fourth server has a null name.
    model.setServers({server("Hà Nội 01", "x://1"), server("Singapore 02", "x://2"), server("Tokyo 03", "x://3"),
                      server(nullptr, "x://4"), server("SG Premium", "x://5")});
    ServerFilterModel filter;
    filter.setServerModel(&model);

    const struct {
        const char *text;
        QList<int> shown;
    } cases[] = {
        {"", {0, 1, 2, 3, 4}},
        {"   ", {0, 1, 2, 3, 4}},
        {"  TOKYO  ", {2}},
        {"nội", {0}},
        {"NỘI 0", {0}},
        {"0", {0, 1, 2}},
        {"sg", {4}},
        {"s", {1, 4}},
        // A server without a name shows "Unknown" but matches as "".
        {"unknown", {}},
        {"tokyo 04", {}},
    };
    for (const auto &c : cases) {
        filter.setFilterText(QString::fromUtf8(c.text));
        EXPECT_EQ(shownSourceIndices(filter), c.shown) << c.text;
    }
}

TEST(ServerFilter, ManyScatteredChangesArriveAsOneRemovalAndOneInsertion)
{
    // 200 servers alternate between "Alpha" for even i and "Bravo" for odd i.
    std::vector<tovana::Server> servers;
    for (int i = 0; i < 200; ++i)
        servers.push_back(server((std::string(i % 2 ? "Bravo " : "Alpha ") + std::to_string(i)).c_str(), "x://"));
    ServerListModel model;
    model.setServers(servers);
    ServerFilterModel filter;
    filter.setServerModel(&model);
    QSignalSpy removed(&filter, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&filter, &QAbstractItemModel::rowsInserted);

    // Scattered: every other row changes. Few runs: a handful of contiguous blocks.
    const std::pair<const char *, int> cases[] = {
        {"alpha", 1}, {"alpha 1", 1}, {"", 1}, {"bravo 19", 32}, {"a", 32},
    };
    // most is the allowed number of rowsRemoved and rowsInserted signals. Scattered changes, such
    // as "alpha" hiding the 100 odd rows, must arrive as one signal each. Texts whose matches form
    // few contiguous blocks, such as "bravo 19" (19 and 191 to 199), may use up to 32.
    for (const auto &[text, most] : cases) {
        SCOPED_TRACE(text);
        removed.clear();
        inserted.clear();
        filter.setFilterText(QString::fromLatin1(text));
        QList<int> expected;
        for (int i = 0; i < 200; ++i) {
            // The expected rows come from nameKey, the form of each name that the filter matches
            // against, so the check follows the model's own keys.
            if (model.nameKey(i).contains(QString::fromLatin1(text)))
                expected << i;
        }
        EXPECT_EQ(shownSourceIndices(filter), expected);
        EXPECT_LE(removed.count(), most);
        EXPECT_LE(inserted.count(), most);
    }
}

TEST(ServerFilter, TheSearchStaysAppliedWhenTheEntriesAreReplaced)
{
    ServerListModel model;
    // Two of the three names match the search set below.
    model.setServers({server("Tokyo 1", "x://"), server("Seoul", "x://"), server("Tokyo 2", "x://")});
    ServerFilterModel filter;
    filter.setServerModel(&model);
    filter.setFilterText(QStringLiteral("tokyo"));
    ASSERT_EQ(shownSourceIndices(filter), (QList<int>{0, 2}));

    model.setServers({server("Osaka", "x://"), server("Tokyo 3", "x://"), server("Paris", "x://"),
                      server("Tokyo 4", "x://")});
    // setServers re-applies the current search to the new list, so rows 1 and 3 show without
    // setting the text again.
    EXPECT_EQ(shownSourceIndices(filter), (QList<int>{1, 3}));
    filter.setFilterText(QStringLiteral("tokyo 4"));
    EXPECT_EQ(shownSourceIndices(filter), (QList<int>{3}));
    filter.setFilterText(QString());
    // An empty text shows all four entries again.
    EXPECT_EQ(filter.count(), 4);
}

TEST(ServerFilter, CountFollowsEachKeystroke)
{
    ServerListModel model;
    model.setServers(numberedServers(30));
    ServerFilterModel filter;
    filter.setServerModel(&model);
    QSignalSpy counts(&filter, &ServerFilterModel::countChanged);

    QString typed;
    QList<int> seen;
    // Types "server 2" one character at a time and records the count after each key.
    for (QChar c : QStringLiteral("server 2")) {
        typed += c;
        filter.setFilterText(typed);
        seen << filter.count();
    }
    EXPECT_EQ(seen, (QList<int>{30, 30, 30, 30, 30, 30, 30, 11}));  // "server 2", "server 20".."29"
    // countChanged is only required to fire at least once, since most keystrokes leave the count
    // at 30.
    EXPECT_GE(counts.count(), 1);
}

TEST(ServerEntries, ProtocolTagsFromTheLinksScheme)
{
    // The tag is the link's scheme, upper-cased after trimming. Aliases fold together: socks5
    // becomes SOCKS, hysteria2 and hy2 become HYSTERIA, and wg becomes WIREGUARD. Other schemes
    // such as naive+https are kept as they are. JSON, an empty scheme, plain text and an empty
    // string all give an empty tag.
    const std::pair<const char *, const char *> cases[] = {
        {"vless://id@host:443#a", "VLESS"},
        {"  VMess://eyJ2IjoiMiJ9  ", "VMESS"},
        {"trojan://pw@host:443", "TROJAN"},
        {"ss://YWVz@host:8388", "SS"},
        {"ssr://abc", "SSR"},
        {"socks://u:p@host:1080", "SOCKS"},
        {"socks5://host:1080", "SOCKS"},
        {"hysteria://host:443", "HYSTERIA"},
        {"hysteria2://pw@host:443", "HYSTERIA"},
        {"hy2://pw@host:443", "HYSTERIA"},
        {"tuic://uuid:pw@host:443", "TUIC"},
        {"wireguard://key@host:51820", "WIREGUARD"},
        {"wg://key@host:51820", "WIREGUARD"},
        {"http://host:8080", "HTTP"},
        {"naive+https://u@host:443", "NAIVE+HTTPS"},
        {"{\"outbounds\":[{\"protocol\":\"vless\"}]}", ""},
        {"://host", ""},
        {"just text", ""},
        {"", ""},
    };
    std::vector<tovana::Server> servers;
    for (const auto &[data, tag] : cases)
        servers.push_back(server("s", data));
    ServerListModel model;
    model.setServers(servers);
    // Servers are added in case order, so row equals the case index.
    for (int row = 0; row < model.count(); ++row) {
        EXPECT_EQ(role(model, row, ServerListModel::TagRole).toString(), QString::fromUtf8(cases[row].second))
            << cases[row].first;
    }
}

TEST(ServerEntries, MissingNameAndFlagShowUnknownAndVietnam)
{
    ServerListModel model;
    // The first server has neither a name nor a flag.
    model.setServers({server(nullptr, "vless://a@h:1", nullptr), server("Tokyo", "vless://a@h:1", "JP")});

    EXPECT_EQ(role(model, 0, ServerListModel::NameRole).toString(), QStringLiteral("Unknown"));
    EXPECT_EQ(role(model, 0, ServerListModel::FlagRole).toString(), QStringLiteral("VN"));
    EXPECT_EQ(role(model, 1, ServerListModel::NameRole).toString(), QStringLiteral("Tokyo"));
    EXPECT_EQ(role(model, 1, ServerListModel::FlagRole).toString(), QStringLiteral("JP"));
    // Without a filter, SourceIndexRole is the row itself.
    EXPECT_EQ(role(model, 1, ServerListModel::SourceIndexRole).toInt(), 1);
    EXPECT_FALSE(model.balancing());
}

TEST(ServerEntries, BalancingModeListsTheThreeProfiles)
{
    ServerListModel model;
    // setProfiles replaces the entries with three balancing profiles. The 12 only shows in each
    // tag as the server count.
    model.setProfiles(12);

    ASSERT_EQ(model.count(), 3);
    EXPECT_TRUE(model.balancing());
    const std::tuple<const char *, const char *> expected[] = {
        {"Load Balancing · Ping thấp nhất", "Ưu tiên máy chủ khả dụng có độ trễ thấp nhất"},
        {"Load Balancing · Ổn định", "Tự chọn trong nhóm máy chủ ổn định và chuyển khi lỗi"},
        {"Load Balancing · Luân phiên", "Phân phối kết nối lần lượt qua máy chủ khả dụng"},
    };
    const char *data[] = {"lb://leastPing", "lb://leastLoad", "lb://roundRobin"};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(role(model, row, ServerListModel::NameRole).toString(), QString::fromUtf8(std::get<0>(expected[row])));
        EXPECT_EQ(role(model, row, ServerListModel::InfoRole).toString(), QString::fromUtf8(std::get<1>(expected[row])));
        EXPECT_EQ(role(model, row, ServerListModel::FlagRole).toString(), QStringLiteral("AUTO"));
        EXPECT_EQ(role(model, row, ServerListModel::TagRole).toString(), QStringLiteral("12 MÁY CHỦ"));
        EXPECT_EQ(model.entry(row).data, QLatin1String(data[row]));
    }
}

// Latencies from 1 to 299 are Good, 300 to 4999 are Slow, and 0 or below is Timeout. No value is
// Unknown, and loading wins over any value.
TEST(ServerLatency, ThresholdsGiveStateTextAndColour)
{
    const struct {
        std::optional<int> value;
        bool loading;
        ServerListModel::LatencyState state;
        const char *text;
        QColor color;
    } cases[] = {
        {1, false, ServerListModel::Good, "1 ms", QColor(0x12, 0xA1, 0x5E)},
        {299, false, ServerListModel::Good, "299 ms", QColor(0x12, 0xA1, 0x5E)},
        {300, false, ServerListModel::Slow, "300 ms", QColor(0xB6, 0x77, 0x0A)},
        {4999, false, ServerListModel::Slow, "4999 ms", QColor(0xB6, 0x77, 0x0A)},
        {0, false, ServerListModel::Timeout, "timeout", QColor(0xD4, 0x18, 0x35)},
        {-1, false, ServerListModel::Timeout, "timeout", QColor(0xD4, 0x18, 0x35)},
        {std::nullopt, false, ServerListModel::Unknown, "", QColor(Qt::transparent)},
        {std::nullopt, true, ServerListModel::Loading, "", QColor(Qt::transparent)},
        // A new probe of a measured server shows it running, not the old value.
        {120, true, ServerListModel::Loading, "", QColor(Qt::transparent)},
    };
    ServerListModel model;
    // One server per case, so row equals the case index.
    model.setServers(numberedServers(int(std::size(cases))));
    for (int row = 0; row < model.count(); ++row) {
        // markLoading is called after setLatency, so the last case has a value and a running probe
        // at once.
        if (cases[row].value)
            model.setLatency(row, *cases[row].value);
        if (cases[row].loading)
            model.markLoading(row);
    }
    // Applies the pending results now instead of waiting for the batch interval.
    model.flushLatencyChanges();

    for (int row = 0; row < model.count(); ++row) {
        const auto &c = cases[row];
        SCOPED_TRACE(row);
        EXPECT_EQ(role(model, row, ServerListModel::LatencyStateRole).toInt(), int(c.state));
        EXPECT_EQ(role(model, row, ServerListModel::LatencyTextRole).toString(), QString::fromUtf8(c.text));
        EXPECT_EQ(role(model, row, ServerListModel::LatencyColorRole).value<QColor>(), c.color);
        // LatencyRole still returns the stored value while loading (120 in the last case), even
        // though the state and text show a running probe.
        EXPECT_EQ(role(model, row, ServerListModel::LatencyRole), c.value ? QVariant(*c.value) : QVariant());
    }
}

TEST(ServerLatency, ResultsWithinTheBatchIntervalArriveAsOneChangeOnTheLatencyRolesOnly)
{
    ServerListModel model;
    model.setServers(numberedServers(100));
    // Results are held for 60 ms and then sent together.
    model.setBatchInterval(60ms);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    // Four updates on rows 40, 20, 5 and 41 fall into one batch.
    model.setLatency(40, 120);
    model.markLoading(20);
    model.setLatency(5, -1);
    model.setLatency(41, 400);
    EXPECT_EQ(changes.count(), 0) << "sent before the batch interval ended";

    ASSERT_TRUE(changes.wait(2000));
    ASSERT_EQ(changes.count(), 1);
    const QList<QVariant> args = changes.takeFirst();
    // The single signal spans the lowest to the highest row touched, 5 to 41, including the rows
    // between that did not change.
    EXPECT_EQ(args.at(0).toModelIndex().row(), 5);
    EXPECT_EQ(args.at(1).toModelIndex().row(), 41);
    EXPECT_EQ(args.at(2).value<QList<int>>(), ServerListModel::latencyRoles());
    const QList<int> latencyRoles = ServerListModel::latencyRoles();
    // Only the latency roles are announced, so name, tag and selection are not re-read for a
    // latency result.
    for (int r : {int(ServerListModel::NameRole), int(ServerListModel::TagRole), int(ServerListModel::SelectedRole)})
        EXPECT_FALSE(latencyRoles.contains(r));

    // Waiting well past the interval shows that a batch is sent once and not repeated.
    spin(150ms);
    EXPECT_EQ(changes.count(), 0) << "one batch, one change";

    // A later result opens a new batch of its own.
    model.setLatency(90, 80);
    ASSERT_TRUE(changes.wait(2000));
    EXPECT_EQ(changes.takeFirst().at(0).toModelIndex().row(), 90);
}

TEST(ServerLatency, SelectionChangesOnlyTheTwoRowsSelectedRole)
{
    ServerListModel model;
    model.setServers(numberedServers(10));
    // Row 3 starts selected, before the spy is attached.
    model.setSelectedIndex(3);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    model.setSelectedIndex(7);

    // Moving the selection from 3 to 7 sends two signals, the old row first and then the new, each
    // limited to SelectedRole.
    ASSERT_EQ(changes.count(), 2);
    for (int i = 0; i < 2; ++i) {
        const QList<QVariant> args = changes.at(i);
        EXPECT_EQ(args.at(0).toModelIndex().row(), i == 0 ? 3 : 7);
        EXPECT_EQ(args.at(2).value<QList<int>>(), QList<int>{ServerListModel::SelectedRole});
    }
    EXPECT_FALSE(role(model, 3, ServerListModel::SelectedRole).toBool());
    EXPECT_TRUE(role(model, 7, ServerListModel::SelectedRole).toBool());

    // Automatic choice marks no entry.
    model.setSelectedIndex(-1);
    for (int row = 0; row < model.count(); ++row)
        EXPECT_FALSE(role(model, row, ServerListModel::SelectedRole).toBool()) << row;
}
