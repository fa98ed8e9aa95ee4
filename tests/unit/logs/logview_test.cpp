// The log screen's state: the list following the ring, the level filter and
// search, the texts per language, and the diagnostics.
#include "engine/connectiontype.h"
#include "storage/cacheutil.h"
#include "ui/logviewmodel.h"
#include "support/testsupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tovana;

namespace {

// Reads the TextRole of each row of the view's list model from top to bottom, which is what the
// screen shows.
QStringList shown(const LogViewState &state)
{
    QStringList out;
    const QAbstractItemModel *model = state.lines();
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->data(model->index(row, 0), LogListModel::TextRole).toString();
    return out;
}

// Several event-loop passes let the queued notifications from the ring, and any updates they queue
// in turn, run before the test asserts.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

class LogViewTest : public ::testing::Test {
protected:
    // Each test starts on a fresh in-memory store.
    void SetUp() override { CacheUtil::useInMemoryForTests(); }

    void add(QtMsgType type, const QString &text) { ring.append(type, "tovana.engine", text); }

    // A capacity of 5 is small enough that the tests can push lines out of the ring.
    LogRing ring{5};
};

TEST_F(LogViewTest, FiltersByLevelAndSearchText)
{
    add(QtDebugMsg, QStringLiteral("xray-core started"));
    add(QtWarningMsg, QStringLiteral("Proxy settings slow"));
    add(QtDebugMsg, QStringLiteral("Log Desktop: dial failed"));
    add(QtDebugMsg, QStringLiteral("VPN stopped"));
    // A state built after the lines exist picks up all four lines already in the ring.
    LogViewState state(&ring);
    EXPECT_EQ(state.totalCount(), 4);

    // Level 0 shows everything, 1 shows warnings and above, and 2 shows errors only. The "dial
    // failed" debug line counts as an error, so it passes levels 1 and 2. The search text is
    // trimmed, compared without case and also matched against the category, which is why
    // "tovana.engine" shows all four lines.
    struct Case {
        int level;
        QString search;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {0, {}, {"xray-core started", "Proxy settings slow", "Log Desktop: dial failed", "VPN stopped"}},
        {1, {}, {"Proxy settings slow", "Log Desktop: dial failed"}},
        {2, {}, {"Log Desktop: dial failed"}},
        {0, QStringLiteral("  VPN "), {"VPN stopped"}},
        {0, QStringLiteral("PROXY"), {"Proxy settings slow"}},
        {0, QStringLiteral("tovana.engine"), {"xray-core started", "Proxy settings slow", "Log Desktop: dial failed", "VPN stopped"}},
        {2, QStringLiteral("stopped"), {}},
    };
    for (const Case &c : cases) {
        state.setLevelFilter(c.level);
        state.setSearchText(c.search);
        EXPECT_EQ(shown(state), c.expected) << c.level << " " << c.search.toStdString();
        EXPECT_EQ(state.shownCount(), c.expected.size());
    }
    // After the last case nothing matches, so the empty text is the no-match one and the count
    // reads shown/total as 0/4.
    EXPECT_EQ(state.emptyText(), QStringLiteral("Không có dòng phù hợp"));
    EXPECT_EQ(state.countText(), QStringLiteral("0/4 dòng"));
    // A level above the range is clamped to the highest one, 2.
    state.setLevelFilter(7);
    EXPECT_EQ(state.levelFilter(), 2);
}

TEST_F(LogViewTest, FollowsTheRingAsLinesArriveAndLeave)
{
    LogViewState state(&ring);
    EXPECT_EQ(state.totalCount(), 0);
    EXPECT_EQ(state.emptyText(), QStringLiteral("Chưa có dòng nhật ký nào"));
    QSignalSpy counts(&state, &LogViewState::countsChanged);
    for (int i = 1; i <= 3; ++i)
        add(QtDebugMsg, QStringLiteral("a%1").arg(i));
    settle();
    EXPECT_EQ(shown(state), (QStringList{"a1", "a2", "a3"}));
    // The count is only required to change at least once, because several appends may arrive as
    // one update.
    EXPECT_GE(counts.count(), 1);

    // Four more: the ring (5) drops the two oldest, so does the list.
    for (int i = 4; i <= 7; ++i)
        add(QtDebugMsg, QStringLiteral("a%1").arg(i));
    settle();
    // The list drops the same lines the ring dropped, so it always mirrors the ring's newest five.
    EXPECT_EQ(shown(state), (QStringList{"a3", "a4", "a5", "a6", "a7"}));

    // Many more than the ring holds between two updates.
    for (int i = 8; i <= 30; ++i)
        add(QtDebugMsg, QStringLiteral("a%1").arg(i));
    settle();
    // 23 lines (a8 to a30) arrive between two updates. The list must end as the ring's newest
    // five, a26 to a30, and not replay the lines the ring already evicted.
    EXPECT_EQ(shown(state), (QStringList{"a26", "a27", "a28", "a29", "a30"}));

    // A search keeps applying to new lines.
    state.setSearchText(QStringLiteral("b"));
    add(QtDebugMsg, QStringLiteral("b1"));
    settle();
    // None of a26 to a30 contain "b", so only the new line b1 shows. The search is applied to
    // arriving lines, not just at the moment it was set.
    EXPECT_EQ(shown(state), QStringList{"b1"});
}

TEST_F(LogViewTest, TextsFollowTheCatalogueLanguage)
{
    // A region suffix is ignored: "vi_VN" resolves like "vi", and an empty language falls back to
    // the same texts.
    EXPECT_EQ(LogViewState::textsFor(QStringLiteral("vi_VN")).value("title"), QStringLiteral("Nhật ký"));
    EXPECT_EQ(LogViewState::textsFor(QStringLiteral("en")).value("title"), QStringLiteral("Logs"));
    EXPECT_EQ(LogViewState::textsFor(QStringLiteral("zh_CN")).value("title"), QStringLiteral("日志"));
    EXPECT_EQ(LogViewState::textsFor(QString()).value("title"), QStringLiteral("Nhật ký"));
    // Every language has every text.
    const auto vi = LogViewState::textsFor(QStringLiteral("vi"));
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("zh")}) {
        const auto other = LogViewState::textsFor(language);
        // Each language must carry exactly the key set of "vi", with no empty value, so no label
        // can go blank when the language is switched.
        EXPECT_EQ(other.keys(), vi.keys());
        for (const QString &key : vi.keys())
            EXPECT_FALSE(other.value(key).toString().isEmpty()) << key.toStdString();
    }
}

TEST_F(LogViewTest, DiagnosticsHoldTheHeaderAndTheLastLinesMasked)
{
    // Stores the vpn connection type so the diagnostics header reports it.
    testsupport::runTask(setConnectionType(ConnectionType::vpn));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.3.4"));
    // 701 lines fit in a capacity of 800, so nothing is dropped from the ring, but the diagnostics
    // take only the last 500.
    LogRing big(800);
    for (int i = 1; i <= 700; ++i)
        big.append(QtDebugMsg, "tovana.engine", QStringLiteral("line %1").arg(i));
    big.append(QtDebugMsg, "tovana.engine", QStringLiteral("Log Desktop: 6f1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"));
    LogViewState state(&big);
    state.setCoreVersionSource([] { return QStringLiteral("Xray 25.1.1"); });
    // The filter does not narrow what is copied.
    state.setLevelFilter(2);

    // copyDiagnostics returns the text and also puts it on the clipboard.
    const QString text = state.copyDiagnostics();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    // trimmed drops the trailing newline so split gives no empty last entry. lines[0] is a heading
    // that is not checked here.
    const QStringList lines = text.trimmed().split(u'\n');
    EXPECT_TRUE(lines[1] == QStringLiteral("App version: 2.3.4"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("OS: ")));
    EXPECT_EQ(lines[3], QStringLiteral("Core version: Xray 25.1.1"));
    EXPECT_EQ(lines[4], QStringLiteral("Connection mode: vpn"));
    EXPECT_EQ(lines[5], QStringLiteral("Last 500 log lines:"));
    ASSERT_EQ(lines.size(), 6 + 500);
    EXPECT_TRUE(lines[6].endsWith(QStringLiteral("tovana.engine: line 202")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("Log Desktop: <uuid>")));
    // The UUID is masked in the copied text as well, not only on screen.
    EXPECT_FALSE(text.contains(QStringLiteral("6f1b2c3d")));
}

}
