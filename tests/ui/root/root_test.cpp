// Loads the application's root as the program does, with the store in memory.
#include "frame/appmodel.h"
#include "frame/application.h"
#include "frame/frametimings.h"
#include "frame/navigatorutil.h"
#include "frame/screenpresence.h"
#include "frame/statemodel.h"
#include "frame/toaster.h"
#include "frame/webviewrequest.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"
#include "ui/appentry.h"
#include "support/inputreadiness.h"
#include "support/testsupport.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every message captured while a test runs, each stored as "kind: text"; SetUp empties it, and
// capture appends to it under g_mutex.
QStringList g_messages;
QMutex g_mutex;

// Installed by SetUp for each test in place of the previous handler, so messages are collected
// here instead of being printed on their own; TearDown puts the previous handler back.
void capture(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&g_mutex);
    // Any type other than debug, info or warning is labelled "critical", so a fatal message is
    // labelled that way too.
    const char *kind = type == QtDebugMsg ? "debug" : type == QtInfoMsg ? "info" : type == QtWarningMsg ? "warning" : "critical";
    g_messages << QStringLiteral("%1: %2").arg(QLatin1String(kind), message);
}

// Bounded generously: a busy machine (a sanitizer build beside another
// build) draws a screen's transition late, and a passing wait ends at once.
bool waitFor(const std::function<bool()> &condition, int ms = 15000)
{
    return testsupport::waitUntil(condition, std::chrono::milliseconds(ms));
}

class RootTest : public ::testing::Test {
protected:
    // Each test begins as a fresh install: no captured messages, an empty in-memory store, and a
    // start screen that waits only 100 ms before moving on.
    void SetUp() override
    {
        g_messages.clear();
        previous = qInstallMessageHandler(capture);
        tovana::CacheUtil::useInMemoryForTests();
        tovana::FrameTimings::current().startScreenDelay = std::chrono::milliseconds(100);
    }

    // The engine goes first, so messages written while the screens are torn down still reach
    // capture. The timings are shared by all tests and some set a 60 s start delay, so they are
    // reset to their defaults.
    void TearDown() override
    {
        engine.reset();
        qInstallMessageHandler(previous);
        tovana::FrameTimings::current() = tovana::FrameTimings{};
    }

    // ASSERT in a void helper only returns from the helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test. If showRoot fails, the captured messages are
    // printed to show why.
    void start()
    {
        engine = std::make_unique<QQmlApplicationEngine>();
        ASSERT_TRUE(tovana::showRoot(*engine)) << g_messages.join('\n').toStdString();
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
        ASSERT_TRUE(window);
        stack = window->findChild<QQuickItem *>(QStringLiteral("routeStack"));
        ASSERT_TRUE(stack);
    }

    QQuickItem *current() const { return stack->property("currentItem").value<QQuickItem *>(); }
    // A QML-defined type's class name carries a generated suffix after an underscore, so the part
    // before the first '_' is the screen's name, e.g. "HomeExPage_QMLTYPE_3" gives "HomeExPage".
    // An empty stack gives "".
    QString currentScreen() const
    {
        QQuickItem *item = current();
        return item ? QString::fromLatin1(item->metaObject()->className()).section('_', 0, 0) : QString();
    }
    int depth() const { return stack->property("depth").toInt(); }
    // A screen still in its transition does not count, because busy must be false; a wait on this
    // ends only once the transition is over.
    bool onScreen(const char *screen) const
    {
        return currentScreen() == QLatin1String(screen) && !stack->property("busy").toBool();
    }

    // Every info, warning or critical line is a problem. A debug line counts only when it mentions
    // qrc:/ or qml in any case, e.g. "debug: qml: x" counts but "debug: connecting" does not.
    QStringList problems() const
    {
        QStringList found;
        for (const QString &line : g_messages) {
            if (!line.startsWith(QLatin1String("debug:")) || line.contains(QLatin1String("qrc:/"))
                || line.contains(QLatin1String("qml"), Qt::CaseInsensitive))
                found << line;
        }
        return found;
    }

    QtMessageHandler previous = nullptr;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
    QQuickItem *stack = nullptr;
};

// With the 100 ms delay from SetUp, the start screen gives way to the language choice. Depth stays
// 1 on both, so the second screen replaces the first instead of being pushed.
TEST_F(RootTest, FreshInstallShowsTheStartScreenThenLanguageChoice)
{
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(window->title(), QStringLiteral("Tovana"));
    EXPECT_TRUE(window->isVisible());
    // The start screen first (it stays until its wait is over)...
    ASSERT_TRUE(waitFor([&] { return onScreen("DefaultAuthPage"); })) << problems().join('\n').toStdString();
    EXPECT_EQ(depth(), 1);
    // Vietnamese until a language is chosen.
    EXPECT_EQ(window->property("locale").value<QLocale>().name(), QStringLiteral("vi_VN"));

    ASSERT_TRUE(waitFor([&] { return onScreen("LanguageSelectPage"); })) << currentScreen().toStdString();
    EXPECT_EQ(depth(), 1);

    // Screenshots are saved only when TOVANA_SCREENSHOT_DIR is set; otherwise the test just
    // checks.
    if (const QString shot = qEnvironmentVariable("TOVANA_SCREENSHOT_DIR"); !shot.isEmpty())
        window->grabWindow().save(shot + QStringLiteral("/language.png"));
    EXPECT_TRUE(problems().isEmpty()) << problems().join('\n').toStdString();
}

TEST_F(RootTest, StartScreenShowsTheProductAndLoadingText)
{
    // A 60 s delay keeps the start screen in place for the whole test, so its texts can be read
    // before it is replaced.
    tovana::FrameTimings::current().startScreenDelay = std::chrono::seconds(60);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(waitFor([&] { return onScreen("DefaultAuthPage"); }));

    QStringList texts;
    // texts is kept after each call, so a failed wait reports the visible texts seen on the last
    // try.
    auto shown = [&] {
        texts.clear();
        for (QQuickItem *item : current()->findChildren<QQuickItem *>()) {
            const QVariant text = item->property("text");
            if (text.isValid() && item->isVisible())
                texts << text.toString();
        }
        return texts.contains(QStringLiteral("Tovana")) && texts.contains(QStringLiteral("Đang Tải"));
    };
    EXPECT_TRUE(waitFor(shown)) << texts.join('|').toStdString();

    if (const QString shot = qEnvironmentVariable("TOVANA_SCREENSHOT_DIR"); !shot.isEmpty())
        window->grabWindow().save(shot + QStringLiteral("/start.png"));
    EXPECT_TRUE(problems().isEmpty()) << problems().join('\n').toStdString();
}

TEST_F(RootTest, StoredStateDecidesTheSecondScreen)
{
    struct Case {
        bool signedIn;
        bool onboarded;
        const char *screen;
    };
    // A user who is signed in but not onboarded lands on home; one who is signed out but onboarded
    // lands on login. Each case gets its own store and its own engine.
    for (const Case &c : {Case{true, false, "HomeExPage"}, Case{false, true, "AuthLoginExactV2Page"}}) {
        tovana::CacheUtil::useInMemoryForTests();
        tovana::CacheUtil::setBool(QString::fromLatin1(tovana::Keys::IS_LOGIN_WEB), c.signedIn);
        tovana::CacheUtil::setBool(QString::fromLatin1(tovana::Keys::ONBOARDED), c.onboarded);
        ASSERT_NO_FATAL_FAILURE(start());
        EXPECT_TRUE(waitFor([&] { return onScreen(c.screen); })) << c.screen << " " << currentScreen().toStdString();
        EXPECT_EQ(depth(), 1);
        // Destroyed here so the next case's start() builds a new root from that case's store.
        engine.reset();
    }
    EXPECT_TRUE(problems().isEmpty()) << problems().join('\n').toStdString();
}

TEST_F(RootTest, NavigationsReachTheScreensWithTheirState)
{
    // The long start delay stops the start screen from navigating by itself while the test drives
    // the navigator.
    tovana::FrameTimings::current().startScreenDelay = std::chrono::seconds(60);
    ASSERT_NO_FATAL_FAILURE(start());
    tovana::Navigator *navigator = tovana::Application::navigator();
    ASSERT_TRUE(navigator);

    tovana::NavigatorUtil::goDashboardPage(navigator);
    ASSERT_TRUE(waitFor([&] { return onScreen("HomeExPage"); }));
    EXPECT_EQ(depth(), 1);
    QPointer<tovana::StateModel> firstState = current()->property("model").value<tovana::StateModel *>();
    ASSERT_TRUE(firstState);

    tovana::NavigatorUtil::goSettingPage(navigator);
    ASSERT_TRUE(waitFor([&] { return onScreen("SettingExPage"); }));
    EXPECT_EQ(depth(), 2);
    tovana::NavigatorUtil::goBack(navigator);
    ASSERT_TRUE(waitFor([&] { return onScreen("HomeExPage") && depth() == 1; }));
    // The first screen is never popped.
    tovana::NavigatorUtil::goBack(navigator);
    // Any queued pop from the second goBack has run by now, so depth 1 shows that the first screen
    // was kept.
    testsupport::handlePostedEvents();
    EXPECT_EQ(depth(), 1);

    // The subtitle holds '&', '?', '=' and Vietnamese letters, and the URL has a query, so the
    // checks below show that both arrive unaltered.
    const QString subtitle = QStringLiteral("Điều khoản & quyền riêng tư? a=b");
    tovana::NavigatorUtil::goWebView(navigator, subtitle, QStringLiteral("https://example.com/?a=1&b=2"));
    ASSERT_TRUE(waitFor([&] { return onScreen("WebViewWidgetCustom"); }));
    auto *request = current()->property("model").value<tovana::WebViewRequest *>();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->subtitleName(), subtitle);
    auto *page = current()->property("pageState").value<QObject *>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->property("subtitle").toString(), subtitle);

    // Leaving the home route disposes its state with it.
    tovana::NavigatorUtil::goLoginPage(navigator);
    ASSERT_TRUE(waitFor([&] { return onScreen("AuthLoginExactV2Page"); }));
    tovana::NavigatorUtil::goDashboardPage(navigator);
    ASSERT_TRUE(waitFor([&] { return onScreen("HomeExPage"); }));
    auto *secondState = current()->property("model").value<tovana::StateModel *>();
    EXPECT_NE(secondState, nullptr);
    EXPECT_EQ(secondState->serverChangedAt(), 0);

    EXPECT_TRUE(problems().isEmpty()) << problems().join('\n').toStdString();
}

TEST_F(RootTest, APoppedOrReplacedScreenIsNoLongerShownDuringItsExit)
{
    tovana::FrameTimings::current().startScreenDelay = std::chrono::seconds(60);
    ASSERT_NO_FATAL_FAILURE(start());
    tovana::Navigator *navigator = tovana::Application::navigator();
    tovana::NavigatorUtil::goDashboardPage(navigator);
    ASSERT_TRUE(waitFor([&] { return onScreen("HomeExPage"); }));
    QPointer<QQuickItem> home = current();
    QPointer<QObject> homeState = home->property("model").value<QObject *>();
    ASSERT_TRUE(homeState);

    tovana::NavigatorUtil::goSettingPage(navigator);
    ASSERT_TRUE(waitFor([&] { return onScreen("SettingExPage"); }));
    QPointer<QQuickItem> settings = current();
    EXPECT_TRUE(tovana::ScreenPresence::isShown(settings));

    // The checks below run right after goBack without waiting, so they see presence while the exit
    // is still in progress.
    tovana::NavigatorUtil::goBack(navigator);
    // Taken away at once, while the exit animation still holds the item.
    ASSERT_TRUE(settings);
    EXPECT_FALSE(tovana::ScreenPresence::isShown(settings));
    EXPECT_TRUE(tovana::ScreenPresence::isShown(home));
    EXPECT_TRUE(tovana::ScreenPresence::isShown(homeState));

    // Replacing the home route withdraws its state's presence at once, before the login screen has
    // finished appearing.
    tovana::NavigatorUtil::goLoginPage(navigator);
    ASSERT_TRUE(homeState);
    EXPECT_FALSE(tovana::ScreenPresence::isShown(homeState));
    ASSERT_TRUE(waitFor([&] { return onScreen("AuthLoginExactV2Page"); }));
    EXPECT_TRUE(tovana::ScreenPresence::isShown(current()));
    EXPECT_TRUE(problems().isEmpty()) << problems().join('\n').toStdString();
}

TEST_F(RootTest, ThemeLanguageAndToastReachTheWindow)
{
    tovana::FrameTimings::current().startScreenDelay = std::chrono::seconds(60);
    ASSERT_NO_FATAL_FAILURE(start());
    auto *model = engine->singletonInstance<tovana::AppModel *>(
        qmlTypeId("Tovana", 1, 0, "AppModel"));
    ASSERT_TRUE(model);

    // The window's color follows the theme mode; in dark mode it is expected to be #101828.
    model->setThemeMode(tovana::AppModel::ThemeMode::Dark);
    EXPECT_TRUE(waitFor([&] { return window->color() == QColor(QStringLiteral("#101828")); }))
        << window->color().name().toStdString();

    // The locale name "en" must come through as en_US on the window, and the S singleton's texts
    // must switch to English with it.
    model->setLocate(QStringLiteral("en"));
    EXPECT_TRUE(waitFor([&] {
        return window->property("locale").value<QLocale>().name() == QLatin1String("en_US");
    }));
    QObject *messages = engine->singletonInstance<QObject *>(qmlTypeId("Tovana", 1, 0, "S"));
    ASSERT_TRUE(messages);
    EXPECT_EQ(messages->property("loading").toString(), QStringLiteral("Loading"));

    tovana::Toaster *toaster = tovana::Application::toaster();
    ASSERT_TRUE(toaster);
    // Showing an error toast must bring the "toast" item to full opacity with this text and a
    // three-line limit.
    toaster->showToast(QStringLiteral("Update Server Failed"), tovana::ToastType::err);
    QObject *toast = window->findChild<QObject *>(QStringLiteral("toast"));
    ASSERT_TRUE(toast);
    EXPECT_TRUE(waitFor([&] { return toast->property("opacity").toDouble() == 1.0; }));
    EXPECT_EQ(toast->property("text").toString(), QStringLiteral("Update Server Failed"));
    EXPECT_EQ(toast->property("maxLines").toInt(), 3);
    if (const QString shot = qEnvironmentVariable("TOVANA_SCREENSHOT_DIR"); !shot.isEmpty())
        window->grabWindow().save(shot + QStringLiteral("/dark-toast.png"));
    // After dismiss, the toast must end up invisible, which confirms it closes again.
    toaster->dismiss();
    EXPECT_TRUE(waitFor([&] { return !toast->property("visible").toBool(); }));

    EXPECT_TRUE(problems().isEmpty()) << problems().join('\n').toStdString();
}

}
