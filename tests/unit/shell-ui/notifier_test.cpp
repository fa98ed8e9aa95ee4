// Desktop notifications: what the connection controller reports while the
// user is not looking reaches the tray once, in the current language.
#include "frame/s.h"
#include "ui/messagecatalogue.h"
#include "ui/notifier.h"
#include "ui/traymodel.h"

#include <QSignalSpy>
#include <QWindow>

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace tovana;

namespace {

// Stands in for the connection controller: the two signals only.
class FakeController : public QObject {
    Q_OBJECT

signals:
    void connectionLost(const QString &message);
    void autoConnectFailed(const QString &message);
};

struct RecordingSink : NotificationSink {
    void notify(const QString &title, const QString &body) override { shown.emplace_back(title, body); }
    std::vector<std::pair<QString, QString>> shown;
};

class NotifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::runTask(S::load(QStringLiteral("en")));
        notifier.setSink(&sink);
        notifier.setAttended([this] { return attended; });
        notifier.watch(&controller);
    }

    FakeController controller;
    RecordingSink sink;
    Notifier notifier;
    bool attended = false;
};

}

TEST_F(NotifierTest, ALostConnectionWhileTheWindowIsHiddenGivesExactlyOneNotification)
{
    notifier.setConnected(true);
    emit controller.connectionLost(QStringLiteral("Singapore 02 stopped answering"));
    emit controller.connectionLost(QStringLiteral("Singapore 02 stopped answering"));
    notifier.setConnected(false);
    emit controller.connectionLost(QString());

    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].first, QStringLiteral("Connection lost"));
    EXPECT_EQ(sink.shown[0].second, QStringLiteral("Singapore 02 stopped answering"));
}

TEST_F(NotifierTest, EachConnectionThatCameUpIsToldOnce)
{
    for (int round = 0; round < 3; ++round) {
        notifier.setConnected(true);
        emit controller.connectionLost(QString());
        emit controller.connectionLost(QString());
    }
    ASSERT_EQ(sink.shown.size(), 3u);
    EXPECT_EQ(sink.shown[2].second, QStringLiteral("Tovana is no longer connected.")) << "no message: the default body";
}

TEST_F(NotifierTest, NothingWhileTheUserLooksAndTheEventIsNotToldLater)
{
    attended = true;
    notifier.setConnected(true);
    emit controller.connectionLost(QStringLiteral("lost"));
    emit controller.autoConnectFailed(QStringLiteral("no server"));
    attended = false;
    emit controller.connectionLost(QStringLiteral("lost"));
    emit controller.autoConnectFailed(QStringLiteral("no server"));
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(NotifierTest, AFailedAutomaticConnectIsToldOncePerController)
{
    emit controller.autoConnectFailed(QStringLiteral("  Không Có Máy Chủ  "));
    emit controller.autoConnectFailed(QStringLiteral("again"));
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].first, QStringLiteral("Automatic connection failed"));
    EXPECT_EQ(sink.shown[0].second, QStringLiteral("Không Có Máy Chủ"));

    // The next home screen's controller connects by itself again.
    FakeController next;
    notifier.watch(&next);
    emit controller.autoConnectFailed(QStringLiteral("the old one"));
    emit next.autoConnectFailed(QString());
    ASSERT_EQ(sink.shown.size(), 2u);
    EXPECT_EQ(sink.shown[1].second, QStringLiteral("Open Tovana to connect."));
}

TEST_F(NotifierTest, WithoutASinkOrAControllerNothingHappens)
{
    notifier.setSink(nullptr);
    QSignalSpy notified(&notifier, &Notifier::notified);
    emit controller.connectionLost(QStringLiteral("lost"));
    EXPECT_EQ(notified.count(), 0);

    notifier.setSink(&sink);
    notifier.watch(nullptr);
    notifier.setConnected(true);
    emit controller.connectionLost(QStringLiteral("lost"));
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(NotifierTest, TextsFollowTheLanguage)
{
    struct Case {
        const char *locale;
        const char *lostTitle;
        const char *autoTitle;
    };
    const Case cases[] = {
        {"en", "Connection lost", "Automatic connection failed"},
        {"vi", "Mất kết nối", "Tự động kết nối thất bại"},
        {"zh_CN", "连接已断开", "自动连接失败"},
        {"zh_TW", "Connection lost", "Automatic connection failed"},
    };
    for (const Case &c : cases) {
        testsupport::runTask(S::load(QString::fromLatin1(c.locale)));
        FakeController fresh;
        notifier.watch(&fresh);
        notifier.setConnected(true);
        sink.shown.clear();
        emit fresh.connectionLost(QString());
        emit fresh.autoConnectFailed(QString());
        ASSERT_EQ(sink.shown.size(), 2u) << c.locale;
        EXPECT_EQ(sink.shown[0].first, QString::fromUtf8(c.lostTitle)) << c.locale;
        EXPECT_EQ(sink.shown[1].first, QString::fromUtf8(c.autoTitle)) << c.locale;
    }
    testsupport::runTask(S::load(QStringLiteral("en")));
}

TEST(NotifierWindow, OnlyAShownActiveWindowCountsAsLookedAt)
{
    EXPECT_FALSE(Notifier::windowAttended(nullptr));
    QWindow window;
    EXPECT_FALSE(Notifier::windowAttended(&window)) << "hidden";
    window.show();
    window.setWindowStates(Qt::WindowMinimized);
    EXPECT_FALSE(Notifier::windowAttended(&window)) << "minimised";

    RecordingSink sink;
    FakeController controller;
    Notifier notifier;
    notifier.setSink(&sink);
    notifier.setWindow(&window);
    notifier.watch(&controller);
    window.hide();
    emit controller.autoConnectFailed(QStringLiteral("failed"));
    EXPECT_EQ(sink.shown.size(), 1u);
}

#include "notifier_test.moc"
