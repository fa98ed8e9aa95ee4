// The in-memory log: bounded, masked, in order, and fed by the message handler.
#include "frame/logring.h"
#include "storage/cacheutil.h"
#include "storage/logmask.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

using namespace tovana;

namespace {

Q_LOGGING_CATEGORY(lcRingTest, "tovana.ringtest")

QStringList texts(const std::vector<LogLine> &lines)
{
    // Only the text of each line is kept, in ring order, so assertions can compare against plain
    // string lists.
    QStringList out;
    for (const LogLine &l : lines)
        out << l.text;
    return out;
}

TEST(LogRingTest, KeepsTheNewestLinesInOrderUpToItsCapacity)
{
    LogRing ring(3);
    for (int i = 1; i <= 5; ++i)
        ring.append(QtDebugMsg, "tovana.test", QStringLiteral("line %1").arg(i));
    EXPECT_EQ(ring.size(), 3u);
    EXPECT_EQ(ring.lastSeq(), 5u);
    EXPECT_EQ(texts(ring.linesSince(0)), (QStringList{"line 3", "line 4", "line 5"}));
    // The bound of linesSince is inclusive: since(5) returns the line whose seq is 5. Since(6),
    // past the newest line, returns nothing rather than wrapping.
    EXPECT_EQ(texts(ring.linesSince(5)), QStringList{"line 5"});
    EXPECT_TRUE(ring.linesSince(6).empty());
    EXPECT_EQ(texts(ring.lastLines(2)), (QStringList{"line 4", "line 5"}));
    // Asking for more lines than the ring holds returns the three it has instead of failing.
    EXPECT_EQ(texts(ring.lastLines(10)).size(), 3);
    EXPECT_EQ(ring.linesSince(0).front().seq, 3u);
    EXPECT_EQ(ring.linesSince(0).front().category, QStringLiteral("tovana.test"));

    // clear drops the lines but not the counter, so the next append gets seq 6, not 1, and readers
    // that track seq see no reuse.
    ring.clear();
    EXPECT_EQ(ring.size(), 0u);
    EXPECT_TRUE(ring.lastLines(5).empty());
    // A null category pointer is stored as "default" instead of being dereferenced.
    ring.append(QtDebugMsg, nullptr, QStringLiteral("after"));
    EXPECT_EQ(ring.linesSince(0).front().seq, 6u);
    EXPECT_EQ(ring.linesSince(0).front().category, QStringLiteral("default"));
}

TEST(LogRingTest, LinesAreCutMaskedAndClassified)
{
    CacheUtil::useInMemoryForTests();
    LogRing ring(10);
    // A 5000-character line is over the cap, so the stored text is exactly kMaxLineChars long and
    // its last character is the ellipsis U+2026.
    ring.append(QtDebugMsg, "c", QString(5000, u'x'));
    // The URL keeps only its scheme and host; path and query are dropped. This debug message is
    // still classed as Error, so the level here follows the text.
    ring.append(QtDebugMsg, "c", QStringLiteral("GetURL Error: https://panel.example/sub/abc?token=zzz"));
    ring.append(QtDebugMsg, "c", QStringLiteral("Log Desktop: core warning: slow"));
    // For these three the Qt type decides the level: warning gives Warning, critical gives Error,
    // and info gives Info.
    ring.append(QtWarningMsg, "c", QStringLiteral("something odd"));
    ring.append(QtCriticalMsg, "c", QStringLiteral("broken"));
    ring.append(QtInfoMsg, "c", QStringLiteral("VPN stopped"));
    const auto lines = ring.linesSince(0);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].text.size(), LogRing::kMaxLineChars);
    EXPECT_TRUE(lines[0].text.endsWith(QChar(0x2026)));
    EXPECT_EQ(lines[1].text, QStringLiteral("GetURL Error: https://panel.example"));
    EXPECT_EQ(lines[1].level, LogLine::Level::Error);
    EXPECT_FALSE(lines[1].core);
    EXPECT_TRUE(lines[2].core);
    EXPECT_EQ(lines[2].level, LogLine::Level::Warning);
    EXPECT_EQ(lines[3].level, LogLine::Level::Warning);
    EXPECT_EQ(lines[4].level, LogLine::Level::Error);
    EXPECT_EQ(lines[5].level, LogLine::Level::Info);
    // formatted() writes the level as a padded word, then the category, a colon and the text.
    EXPECT_TRUE(lines[5].formatted().contains(QStringLiteral(" INFO  c: VPN stopped")));
}

TEST(LogRingTest, ManyCategoriesShareABoundedTable)
{
    LogRing ring(4);
    // Appending kMaxCategories + 10 distinct names fills the category table. Names beyond it fold
    // into "other", and the byte count stays within maxBytes.
    for (int i = 0; i < LogRing::kMaxCategories + 10; ++i)
        ring.append(QtDebugMsg, QStringLiteral("cat.%1").arg(i).toLatin1().constData(), QStringLiteral("x"));
    EXPECT_EQ(ring.lastLines(1).front().category, QStringLiteral("other"));
    EXPECT_LE(ring.usedBytes(), ring.maxBytes());
}

TEST(LogRingTest, AppendingFromOtherThreadsIsSafeAndNotifiesOncePerPass)
{
    // Four threads of 200 lines each make 800, which fits the capacity of 1000, so none are
    // dropped and the sequence reaches 800.
    LogRing ring(1000);
    QSignalSpy added(&ring, &LogRing::linesAdded);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&ring, t] {
            for (int i = 0; i < 200; ++i)
                ring.append(QtDebugMsg, "t", QStringLiteral("w%1 %2").arg(t).arg(i));
        });
    for (auto &w : writers)
        w.join();
    EXPECT_EQ(ring.size(), 800u);
    EXPECT_EQ(ring.lastSeq(), 800u);
    // wait runs the event loop until the notification is delivered. processEvents then flushes
    // anything else queued, so a count of 1 means all 800 appends from other threads produced a
    // single linesAdded.
    EXPECT_TRUE(added.wait(2000));
    QCoreApplication::processEvents();
    EXPECT_EQ(added.count(), 1);
}

TEST(LogRingTest, TheMessageHandlerMasksKeepsAndHandsOn)
{
    // Static because the lambda below must be capture-less to convert to the QtMessageHandler
    // function pointer.
    static QStringList handedOn;
    handedOn.clear();
    // The handler that was there before (here: a recorder) gets the masked text.
    const QtMessageHandler recorder = [](QtMsgType, const QMessageLogContext &, const QString &text) {
        handedOn << text;
    };
    // Keeps the handler that was installed before the test so it can be put back at the end.
    const QtMessageHandler original = qInstallMessageHandler(recorder);
    // The ring's handler goes on top of the recorder, so the recorder is the handler it passes
    // messages to.
    LogRing::installMessageHandler();
    // The shared instance may hold lines from earlier tests, so it is cleared to make lastLines(2)
    // return only the two below.
    LogRing::instance().clear();
    // Enables every tovana category, including the debug output of lcRingTest.
    QLoggingCategory::setFilterRules(QStringLiteral("tovana.*=true"));

    // noquote keeps the streamed string free of added quotes, so the stored text can be compared
    // exactly.
    qCDebug(lcRingTest).noquote() << "GetURL Error: https://panel.example/api/v1/client/subscribe?token=sub-7";
    qCWarning(lcRingTest).noquote() << "Log Desktop: 6f1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d failed";

    const auto lines = LogRing::instance().lastLines(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, QStringLiteral("GetURL Error: https://panel.example"));
    EXPECT_EQ(lines[0].category, QStringLiteral("tovana.ringtest"));
    EXPECT_EQ(lines[1].text, QStringLiteral("Log Desktop: <uuid> failed"));
    EXPECT_TRUE(lines[1].core);
    // The recorder gets the masked texts, in the same order the ring keeps them.
    EXPECT_EQ(handedOn, (QStringList{lines[0].text, lines[1].text}));

    // Not installed twice: the recorder stays the handler handed on to.
    LogRing::installMessageHandler();
    // The earlier handler and the default filter rules are restored so later tests log as before.
    qInstallMessageHandler(original);
    QLoggingCategory::setFilterRules(QString());
}

}
