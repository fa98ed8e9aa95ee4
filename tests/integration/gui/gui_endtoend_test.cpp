// The whole window, as a user drives it: first launch, sign-in against the
// panel simulator, the home screen with the plan, the server list, a
// connection in proxy mode through the core library to a local Xray server,
// and the disconnect with its guard. Everything through mouse and key events
// on the real items.
#include "frame/s.h"
#include "integration/controller/localnode.h"

#include "account/deviceinfoservice.h"
#include "account/httputils.h"
#include "engine/connectiontype.h"
#include "engine/desktopservicehost.h"
#include "frame/frametimings.h"
#include "storage/appconfig.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"
#include "storage/settings.h"
#include "support/inputreadiness.h"
#include "support/testsupport.h"
#include "ui/appentry.h"
#include "ui/homecontroller.h"
#include "ui/homeviewmodel.h"
#include "ui/traymodel.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace tovana;
using namespace std::chrono_literals;

namespace {

bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds limit = 10s)
{
    return testsupport::waitUntil(condition, limit);
}

// Every visible item under `root`, depth first.
void collect(QQuickItem *root, QList<QQuickItem *> &out)
{
    if (!root || !root->isVisible())
        return;
    out << root;
    for (QQuickItem *child : root->childItems())
        collect(child, out);
}

class GuiEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString core = controllertest::LocalNodeAndPanel::useBuiltCore();
        ASSERT_FALSE(core.isEmpty()) << "the core library lib/libcore.so is not built";
        const QString error = peers.start();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();

        peers.installClient(core);
    }

    void TearDown() override
    {
        engine.reset();
        testsupport::runTask(DesktopServiceHost::shared()->shutdown(5s), 20s);
        controllertest::LocalNodeAndPanel::uninstallClient();
        peers.stop();
    }

    void start()
    {
        engine = std::make_unique<QQmlApplicationEngine>();
        ASSERT_TRUE(showRoot(*engine));
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    QQuickItem *item(const QString &name) const
    {
        QList<QQuickItem *> all;
        collect(window->contentItem(), all);
        for (QQuickItem *candidate : all) {
            if (candidate->objectName() == name)
                return candidate;
        }
        return nullptr;
    }

    bool appears(const QString &name, std::chrono::milliseconds limit = 10s) const
    {
        return waitFor([&] {
            QQuickItem *found = item(name);
            return found && found->isVisible() && found->width() > 0;
        }, limit);
    }

    // A text shown anywhere in the window.
    bool showsText(const QString &text) const
    {
        return !shownTextWhere([&](const QString &shown) { return shown == text; }).isNull();
    }

    // The first text shown in the window that `matches`; a null text when none.
    QString shownTextWhere(const std::function<bool(const QString &)> &matches) const
    {
        QList<QQuickItem *> all;
        collect(window->contentItem(), all);
        for (QQuickItem *candidate : all) {
            const QString shown = candidate->property("text").toString();
            if (!shown.isEmpty() && matches(shown))
                return shown;
        }
        return {};
    }

    // The item showing exactly `text`.
    QQuickItem *itemShowing(const QString &text) const
    {
        QList<QQuickItem *> all;
        collect(window->contentItem(), all);
        for (QQuickItem *candidate : all) {
            if (candidate->property("text").toString() == text)
                return candidate;
        }
        return nullptr;
    }

    QString textOf(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }

    void click(const QString &name)
    {
        QQuickItem *target = item(name);
        ASSERT_TRUE(target) << "no item " << name.toStdString();
        clickItem(target);
    }

    void clickItem(QQuickItem *target)
    {
        ASSERT_TRUE(target);
        QString why;
        ASSERT_TRUE(testsupport::clickWhenReady(window, target, 10s, &why))
            << target->objectName().toStdString() << " cannot take a click: " << why.toStdString();
    }

    // First launch in Vietnamese, through sign-in to the home screen with
    // the account's node list imported.
    void signInToHome()
    {
        ASSERT_TRUE(appears(QStringLiteral("continueButton")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("continueButton")));
        ASSERT_TRUE(appears(QStringLiteral("signInButton")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("signInButton")));
        ASSERT_TRUE(appears(QStringLiteral("signInEmailInput")));
        ASSERT_NO_FATAL_FAILURE(type(QStringLiteral("signInEmailInput"), QString::fromLatin1(controllertest::LocalNodeAndPanel::email)));
        ASSERT_NO_FATAL_FAILURE(type(QStringLiteral("signInPasswordInput"), QString::fromLatin1(controllertest::LocalNodeAndPanel::password)));
        QTest::keyClick(window, Qt::Key_Return);
        ASSERT_TRUE(appears(QStringLiteral("connectionToggle"), 30s));
        ASSERT_TRUE(waitFor([&] { return !CacheUtil::getList().empty(); }, 30s));
    }

    // Presses the button `name` from the keyboard (it may be scrolled out of view).
    void press(const QString &name)
    {
        QQuickItem *target = item(name);
        ASSERT_TRUE(target) << "no item " << name.toStdString();
        QString why;
        ASSERT_TRUE(testsupport::waitUntilReady(target, 10s, &why))
            << name.toStdString() << " cannot take a key: " << why.toStdString();
        target->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_TRUE(target->hasActiveFocus()) << name.toStdString();
        QTest::keyClick(window, Qt::Key_Space);
    }

    // The sign-in form alone, as it shows after a sign-out.
    void signInAgain()
    {
        ASSERT_TRUE(appears(QStringLiteral("signInEmailInput")));
        ASSERT_NO_FATAL_FAILURE(type(QStringLiteral("signInEmailInput"), QString::fromLatin1(controllertest::LocalNodeAndPanel::email)));
        ASSERT_NO_FATAL_FAILURE(type(QStringLiteral("signInPasswordInput"), QString::fromLatin1(controllertest::LocalNodeAndPanel::password)));
        QTest::keyClick(window, Qt::Key_Return);
        ASSERT_TRUE(appears(QStringLiteral("connectionToggle"), 30s));
    }

    // Every object of type T in the window, shown or not.
    template<typename T>
    QList<T *> living() const
    {
        return window->findChildren<T *>();
    }

    int stackDepth() const
    {
        QQuickItem *stack = item(QStringLiteral("routeStack"));
        return stack ? stack->property("depth").toInt() : -1;
    }

    // Opens the server list and picks the server named `name`.
    void pick(const QString &name)
    {
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("pinnedButton")));
        ASSERT_TRUE(appears(QStringLiteral("serverTile_0")));
        ASSERT_NO_FATAL_FAILURE(clickItem(itemShowing(name)));
        ASSERT_TRUE(appears(QStringLiteral("connectionToggle")));
        ASSERT_TRUE(waitFor([&] { return textOf(QStringLiteral("pinnedName")) == name; }))
            << textOf(QStringLiteral("pinnedName")).toStdString();
    }

    void type(const QString &field, const QString &text)
    {
        ASSERT_NO_FATAL_FAILURE(click(field));
        QTest::keySequence(window, QKeySequence::SelectAll);
        QTest::keyClick(window, Qt::Key_Backspace);
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }

    controllertest::LocalNodeAndPanel peers;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
};

TEST_F(GuiEndToEnd, FirstLaunchSignInConnectAndDisconnect)
{
    ASSERT_NO_FATAL_FAILURE(start());

    // Start screen with Vietnamese selected, onboarding, sign-in, then home
    // once the sign-in has imported the account's node list.
    ASSERT_NO_FATAL_FAILURE(signInToHome());
    EXPECT_EQ(CacheUtil::getString(QString::fromLatin1(Keys::KEY_LOCALE)), std::optional<QString>("vi"));
    EXPECT_TRUE(showsText(QStringLiteral("Đã Ngắt Kết Nối")));

    // The server list: pick the node.
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("pinnedButton")));
    ASSERT_TRUE(appears(QStringLiteral("serverTile_0")));
    EXPECT_TRUE(showsText(QString::fromLatin1(controllertest::LocalNodeAndPanel::nodeName)));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("serverTile_0")));
    ASSERT_TRUE(appears(QStringLiteral("connectionToggle")));
    ASSERT_TRUE(waitFor([&] { return textOf(QStringLiteral("pinnedName")) == QString::fromLatin1(controllertest::LocalNodeAndPanel::nodeName); }))
        << textOf(QStringLiteral("pinnedName")).toStdString();
    EXPECT_EQ(CacheUtil::getInt(QString::fromLatin1(Keys::DATA_INDEX)), std::optional<qint64>(0));

    // Through the tunnel the simulator's IP service answers differently.
    peers.setPublicIpAnswer("203.0.113.77", "Tunnel City");
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("connectionToggle")));
    ASSERT_TRUE(waitFor([&] { return textOf(QStringLiteral("statusTitle")) == QStringLiteral("Đã Kết Nối"); }, 30s))
        << textOf(QStringLiteral("statusTitle")).toStdString();
    ASSERT_TRUE(waitFor([&] { return textOf(QStringLiteral("ipLine")).contains(QStringLiteral("203.0.113.77")); }, 30s))
        << textOf(QStringLiteral("ipLine")).toStdString();

    // The clock moves and the traffic grows.
    const QString firstClock = textOf(QStringLiteral("statClockValue"));
    ASSERT_TRUE(waitFor([&] { return textOf(QStringLiteral("statClockValue")) != firstClock; }, 5s));
    ASSERT_TRUE(waitFor([&] { return textOf(QStringLiteral("statDownloadValue")) != QStringLiteral("0.00 B"); }, 15s));

    // Off: the guard first ("Vui Lòng Chờ..."), during which the switch
    // ignores presses, then disconnected.
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("connectionToggle")));
    ASSERT_TRUE(waitFor([&] { return textOf(QStringLiteral("statusTitle")) == QStringLiteral("Vui Lòng Chờ..."); }, 15s))
        << textOf(QStringLiteral("statusTitle")).toStdString();
    EXPECT_FALSE(DesktopServiceHost::shared()->service().isRunning());
    QQuickItem *toggle = item(QStringLiteral("connectionToggle"));
    ASSERT_TRUE(toggle);
    // Pressed during the guard on purpose: no wait for the switch to take it.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)).toPoint());
    ASSERT_TRUE(waitFor([&] { return textOf(QStringLiteral("statusTitle")) == QStringLiteral("Đã Ngắt Kết Nối"); }, 10s))
        << textOf(QStringLiteral("statusTitle")).toStdString();
    // Whatever the press in the guard might have set off has run by now.
    testsupport::handlePostedEvents();
    EXPECT_FALSE(DesktopServiceHost::shared()->service().isRunning());
    EXPECT_EQ(textOf(QStringLiteral("statusTitle")), QStringLiteral("Đã Ngắt Kết Nối"));
}

// The system proxy of this test's own home, through gsettings with the keyfile backend.
QString gsetting(const QString &schema, const QString &key)
{
    QProcess process;
    process.start(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key});
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool portOpen(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    return socket.waitForConnected(1000);
}

TEST_F(GuiEndToEnd, SignOutWhileConnectedEndsTheConnectionAndTheSession)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // This test's environment only.
    struct Restore {
        std::vector<std::pair<const char *, std::optional<QByteArray>>> saved;
        ~Restore()
        {
            for (const auto &[name, value] : saved) {
                if (value)
                    qputenv(name, *value);
                else
                    qunsetenv(name);
            }
        }
    } restore;
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "GSETTINGS_BACKEND"})
        restore.saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt);
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("GSETTINGS_BACKEND", "keyfile");
    if (gsetting("org.gnome.system.proxy", "mode").isEmpty())
        GTEST_SKIP() << "gsettings or the org.gnome.system.proxy schema (gsettings-desktop-schemas) is missing";
    testsupport::runTask(setConnectionType(ConnectionType::systemProxy));
    TrayModel tray;
    TrayModel::setCurrent(&tray);

    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(signInToHome());
    ASSERT_NO_FATAL_FAILURE(pick(QString::fromLatin1(controllertest::LocalNodeAndPanel::nodeName)));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("connectionToggle")));
    ASSERT_TRUE(waitFor([&] { return textOf(QStringLiteral("statusTitle")) == QStringLiteral("Đã Kết Nối"); }, 30s))
        << textOf(QStringLiteral("statusTitle")).toStdString();
    EXPECT_EQ(gsetting("org.gnome.system.proxy", "mode"), "'manual'");
    const int socksPort = DesktopServiceHost::shared()->service().socksPort();
    const int httpPort = DesktopServiceHost::shared()->service().httpPort();
    ASSERT_TRUE(portOpen(socksPort));

    // Settings, "Đăng xuất", then "Đồng ý" in the confirmation.
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("menuButton")));
    ASSERT_TRUE(appears(QStringLiteral("signOutButton")));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("signOutButton")));
    ASSERT_TRUE(appears(QStringLiteral("signOutConfirmButton")));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("signOutConfirmButton")));
    ASSERT_TRUE(appears(QStringLiteral("signInScreen"), 20s));

    // The connection is gone: proxy back to none, the core's ports closed.
    EXPECT_FALSE(DesktopServiceHost::shared()->service().isRunning());
    EXPECT_EQ(gsetting("org.gnome.system.proxy", "mode"), "'none'");
    EXPECT_FALSE(portOpen(socksPort));
    EXPECT_FALSE(portOpen(httpPort));
    // Only the sign-in screen: no home screen, controller or view model beneath it.
    EXPECT_TRUE(waitFor([&] { return stackDepth() == 1; })) << stackDepth();
    EXPECT_TRUE(waitFor([&] { return living<HomeController>().isEmpty() && living<HomeViewModel>().isEmpty(); }))
        << living<HomeController>().size() << " controllers, " << living<HomeViewModel>().size() << " view models";
    EXPECT_EQ(tray.home(), nullptr);
    EXPECT_TRUE(CacheUtil::getList().size() > 0) << "the stored servers stay";

    // Signing in again: one home screen, one controller, and the tray follows them.
    ASSERT_NO_FATAL_FAILURE(signInAgain());
    EXPECT_EQ(stackDepth(), 1);
    ASSERT_EQ(living<HomeController>().size(), 1);
    ASSERT_EQ(living<HomeViewModel>().size(), 1);
    EXPECT_EQ(tray.home(), living<HomeViewModel>().first());
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("connectionToggle")));
    ASSERT_TRUE(waitFor([&] { return textOf(QStringLiteral("statusTitle")) == QStringLiteral("Đã Kết Nối"); }, 30s))
        << textOf(QStringLiteral("statusTitle")).toStdString();
    EXPECT_EQ(tray.iconState(), TrayModel::IconState::Connected);
    EXPECT_EQ(gsetting("org.gnome.system.proxy", "mode"), "'manual'");
    testsupport::runTask(DesktopServiceHost::shared()->shutdown(5s), 20s);
    EXPECT_EQ(gsetting("org.gnome.system.proxy", "mode"), "'none'");
    TrayModel::setCurrent(nullptr);
}

// A server whose configuration the core refuses: the core's reason as an
// error toast, the switch back to off, nothing left running, and the next
// server connects.
class GuiEndToEndRefused : public GuiEndToEnd {
protected:
    void SetUp() override
    {
        // The builder takes any REALITY public key; the core does not.
        peers.addNodeLink(QStringLiteral("vless://5783a3e7-e373-51cd-8642-c83782b807c5@127.0.0.1:9?encryption=none"
                                         "&security=reality&sni=peer.tovana.test&fp=chrome&pbk=not-a-key&type=tcp"
                                         "#Broken%20reality"));
        GuiEndToEnd::SetUp();
    }
};

TEST_F(GuiEndToEndRefused, TheCoresReasonIsShownAndTheClientStaysUsable)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(signInToHome());

    ASSERT_NO_FATAL_FAILURE(pick(QStringLiteral("Broken reality")));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("connectionToggle")));
    QString toast;
    ASSERT_TRUE(waitFor([&] {
        toast = shownTextWhere([](const QString &t) { return t.startsWith(S::of().coreRefused()); });
        return !toast.isNull();
    }, 30s));
    // After the fixed sentence, the innermost of the core's words: the
    // refused value is a public key, no secret, so it is named.
    EXPECT_TRUE(toast.endsWith(QStringLiteral("not-a-key)"))) << toast.toStdString();
    EXPECT_FALSE(toast.contains(QStringLiteral("5783a3e7"))) << toast.toStdString();
    ASSERT_TRUE(waitFor([&] { return textOf(QStringLiteral("statusTitle")) == QStringLiteral("Đã Ngắt Kết Nối"); }, 15s))
        << textOf(QStringLiteral("statusTitle")).toStdString();
    EXPECT_FALSE(DesktopServiceHost::shared()->service().isRunning());

    // Still usable: the working server connects.
    ASSERT_NO_FATAL_FAILURE(pick(QString::fromLatin1(controllertest::LocalNodeAndPanel::nodeName)));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("connectionToggle")));
    ASSERT_TRUE(waitFor([&] { return textOf(QStringLiteral("statusTitle")) == QStringLiteral("Đã Kết Nối"); }, 30s))
        << textOf(QStringLiteral("statusTitle")).toStdString();
    EXPECT_TRUE(DesktopServiceHost::shared()->service().isRunning());
}

}
