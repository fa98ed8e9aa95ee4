// Desktop notifications: what the connection controller reports while the
// user is not looking reaches the tray once, in the current language.
#include "frame/s.h"
#include "storage/logmask.h"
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

TEST_F(NotifierTest, NotificationsCarryOnlyMaskedText)
{
    // What a refused configuration leaves in the failure's words.
    LogMask::Hold password(QStringLiteral("Pw-7fQ2-zL9x"));
    LogMask::Hold privateKey(QStringLiteral("yAnz5TF+lXXJte14tji3zlMNq+hdRZWDo1rJ2b4GX3U="));
    emit controller.autoConnectFailed(QStringLiteral(
        "failed: \"Pw-7fQ2-zL9x\" for 6f1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d, key yAnz5TF+lXXJte14tji3zlMNq+hdRZWDo1rJ2b4GX3U= "
        "via trojan://Pw-7fQ2-zL9x@203.0.113.11:443"));
    ASSERT_EQ(sink.shown.size(), 1u);
    const QString body = sink.shown[0].second;
    for (const char *secret : {"Pw-7fQ2-zL9x", "6f1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d", "yAnz5TF+lXXJte14tji3zlMNq"})
        EXPECT_FALSE(body.contains(QString::fromLatin1(secret))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("trojan://203.0.113.11:443"))) << body.toStdString();
}

TEST(TrayText, OutsideTextShowsAsThePlainTextItIs)
{
    const struct {
        QString in, menu, markup;
    } cases[] = {
        {"Tom & Jerry 01", "Tom && Jerry 01", "Tom &amp; Jerry 01"},
        {"<b>Fast</b> <a href=\"x\">VN</a>", "<b>Fast</b> <a href=\"x\">VN</a>",
         "&lt;b&gt;Fast&lt;/b&gt; &lt;a href=&quot;x&quot;&gt;VN&lt;/a&gt;"},
        {"Hà Nội 01", "Hà Nội 01", "Hà Nội 01"},
        {"&&", "&&&&", "&amp;&amp;"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TrayModel::menuText(c.in), c.menu);
        EXPECT_EQ(TrayModel::markupSafe(c.in), c.markup);
    }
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
