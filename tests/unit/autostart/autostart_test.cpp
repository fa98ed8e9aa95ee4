// Starting with the system: the XDG autostart entry's text and Exec line,
// writing and removing it under a temporary XDG_CONFIG_HOME, and the state
// behind the settings rows.
#include "storage/cacheutil.h"
#include "storage/keys.h"
#include "storage/settings.h"
#include "support/recordingui.h"
#include "support/testsupport.h"
#include "ui/autostart.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace tovana;

// Lets gtest print QString values, also those inside std::optional in the Exec cases, as quoted
// UTF-8 text when an expectation fails.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A file that cannot be opened reads as empty text, so a missing entry simply has no keys instead
// of failing the test here.
QString readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The value of `key` in an entry's text.
QString valueOf(const QString &entry, const QString &key)
{
    // Returns the first line that starts with the key and '=', with no trimming and no regard for
    // groups; because the '=' is part of the prefix, "Name" does not match a line such as
    // "NameX=...".
    for (const QString &line : entry.split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    // An absent key gives an empty string, the same as a key with an empty value.
    return {};
}

// XDG_CONFIG_HOME (and HOME) pointed into a temporary folder for one test.
class TemporaryHome {
public:
    // dir is declared before the saved values, so it is built first and its path is ready in the
    // body. Only the environment is changed: the home and config folders are not made here, so the
    // code under test must create any folder it writes into.
    TemporaryHome()
        : m_config(qgetenv("XDG_CONFIG_HOME"))
        , m_home(qgetenv("HOME"))
        , m_hadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", QFile::encodeName(dir.filePath(QStringLiteral("home"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    }
    // XDG_CONFIG_HOME is unset again when it had been unset, because an empty value and no value
    // are told apart by where the entry goes (see the fallback test).
    ~TemporaryHome()
    {
        qputenv("HOME", m_home);
        if (m_hadConfig)
            qputenv("XDG_CONFIG_HOME", m_config);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    // Paths are relative to the temporary folder, e.g. "config/autostart/tovana.desktop" is where
    // the entry lands under the XDG_CONFIG_HOME set above.
    QString path(const QString &relative) const { return dir.filePath(relative); }

    // Public so that tests can check isValid before relying on the folder.
    QTemporaryDir dir;

private:
    QByteArray m_config;
    QByteArray m_home;
    // Kept apart from m_config because qgetenv returns the same empty bytes for an unset and an
    // empty variable.
    bool m_hadConfig;
};

}

TEST(XdgAutostartExec, QuotesAndEscapesAsDesktopEntriesNeed)
{
    struct Case {
        const char *what;
        QString program;
        QStringList arguments;
        // nullopt means the program cannot be written into an Exec line at all, as with the
        // newline and tab cases.
        std::optional<QString> exec;
    };
    // A backslash takes both steps: inside the quotes it becomes two, and the string escape makes
    // those four. A percent sign is doubled instead, and a single quote, a semicolon, blanks and
    // diacritics need only the surrounding quotes.
    const Case cases[] = {
        {"plain", QStringLiteral("/usr/bin/Tovana"), {}, QStringLiteral("\"/usr/bin/Tovana\"")},
        {"with the start-hidden argument", QStringLiteral("/usr/bin/Tovana"), {QStringLiteral("--hidden")},
         QStringLiteral("\"/usr/bin/Tovana\" \"--hidden\"")},
        {"a blank", QStringLiteral("/opt/My Apps/Tovana"), {}, QStringLiteral("\"/opt/My Apps/Tovana\"")},
        // $, " and ` take a backslash inside the quotes; each backslash is
        // then doubled once more as the string value's escape.
        {"dollar", QStringLiteral("/home/a$b/Tovana"), {}, QStringLiteral("\"/home/a\\\\$b/Tovana\"")},
        {"double quote", QStringLiteral("/x\"y/Tovana"), {}, QStringLiteral("\"/x\\\\\"y/Tovana\"")},
        {"backtick", QStringLiteral("/x`y/Tovana"), {}, QStringLiteral("\"/x\\\\`y/Tovana\"")},
        {"backslash", QStringLiteral("/x\\y/Tovana"), {}, QStringLiteral("\"/x\\\\\\\\y/Tovana\"")},
        {"percent", QStringLiteral("/opt/100%/Tovana"), {}, QStringLiteral("\"/opt/100%%/Tovana\"")},
        {"quote and semicolon need only the quotes", QStringLiteral("/o'k;/Tovana"), {},
         QStringLiteral("\"/o'k;/Tovana\"")},
        {"diacritics", QStringLiteral("/home/người dùng/Tovana"), {}, QStringLiteral("\"/home/người dùng/Tovana\"")},
        {"a newline cannot be carried", QStringLiteral("/opt/a\nb/Tovana"), {}, std::nullopt},
        {"a tab cannot be carried", QStringLiteral("/opt/a\tb/Tovana"), {}, std::nullopt},
    };
    // Each argument is quoted on its own and joined to the program by one blank, as the "--hidden"
    // case shows.
    for (const Case &c : cases)
        EXPECT_EQ(XdgAutostart::execValue(c.program, c.arguments), c.exec) << c.what;
}

TEST(XdgAutostartEntry, HoldsTheKeysOfAnAutostartEntry)
{
    // The second argument chooses whether the Exec line carries "--hidden".
    const QString entry = XdgAutostart::desktopEntry(QStringLiteral("/opt/Tovana/bin/Tovana"), false);
    // The entry must open with its group header, since entryActive reads keys only within [Desktop
    // Entry].
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_EQ(valueOf(entry, QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(valueOf(entry, QStringLiteral("Name")), QStringLiteral("Tovana"));
    EXPECT_EQ(valueOf(entry, QStringLiteral("Exec")), QStringLiteral("\"/opt/Tovana/bin/Tovana\""));
    EXPECT_EQ(valueOf(entry, QStringLiteral("X-GNOME-Autostart-enabled")), QStringLiteral("true"));
    EXPECT_TRUE(XdgAutostart::entryActive(entry));

    const QString hidden = XdgAutostart::desktopEntry(QStringLiteral("/opt/Tovana/bin/Tovana"), true);
    EXPECT_EQ(valueOf(hidden, QStringLiteral("Exec")), QStringLiteral("\"/opt/Tovana/bin/Tovana\" \"--hidden\""));
}

TEST(XdgAutostartEntry, AnEntryTheDesktopSwitchedOffIsNotActive)
{
    const QString base = XdgAutostart::desktopEntry(QStringLiteral("/usr/bin/Tovana"), false);
    // Keys appended to base fall into its [Desktop Entry] group, since base holds no other group
    // header. Either Hidden=true or X-GNOME-Autostart-enabled=false makes the entry inactive,
    // while Hidden=false leaves it active.
    EXPECT_FALSE(XdgAutostart::entryActive(base + QStringLiteral("Hidden=true\n")));
    EXPECT_FALSE(XdgAutostart::entryActive(QString(base).replace(QStringLiteral("X-GNOME-Autostart-enabled=true"),
                                                                 QStringLiteral("X-GNOME-Autostart-enabled=false"))));
    EXPECT_TRUE(XdgAutostart::entryActive(base + QStringLiteral("Hidden=false\n")));
    // Keys of other groups do not count.
    EXPECT_TRUE(XdgAutostart::entryActive(base + QStringLiteral("[Desktop Action x]\nHidden=true\n")));
}

TEST(XdgAutostartFile, IsWrittenUnderXdgConfigHomeAndRemoved)
{
    TemporaryHome home;
    ASSERT_TRUE(home.dir.isValid());
    XdgAutostart autostart(QStringLiteral("/opt/Tovana/Tovana"));
    // The entry goes to $XDG_CONFIG_HOME/autostart/tovana.desktop; the autostart folder does not
    // exist yet and enable has to make it.
    const QString path = home.path(QStringLiteral("config/autostart/tovana.desktop"));
    EXPECT_EQ(autostart.entryPath(), path);
    // With no file written, and no system entry under XDG_CONFIG_DIRS, the program does not start
    // with the system.
    EXPECT_FALSE(autostart.isEnabled());

    ASSERT_TRUE(autostart.enable(true)) << autostart.error().toStdString();
    EXPECT_TRUE(autostart.isEnabled());
    EXPECT_EQ(valueOf(readAll(path), QStringLiteral("Exec")), QStringLiteral("\"/opt/Tovana/Tovana\" \"--hidden\""));
    // Enabling again rewrites the existing file in place with the new Exec line rather than
    // failing because it exists.
    ASSERT_TRUE(autostart.enable(false));
    EXPECT_EQ(valueOf(readAll(path), QStringLiteral("Exec")), QStringLiteral("\"/opt/Tovana/Tovana\""));

    ASSERT_TRUE(autostart.disable());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(autostart.isEnabled());
    // Removing an entry that is already gone still returns true.
    EXPECT_TRUE(autostart.disable()) << "nothing to remove is no failure";
}

TEST(XdgAutostartFile, WithoutAnAbsoluteXdgConfigHomeItIsUnderHomeDotConfig)
{
    // Both an empty and a relative XDG_CONFIG_HOME are passed over, so the entry falls back under
    // $HOME/.config. Each pass builds a fresh TemporaryHome, so HOME points into a new folder
    // every time.
    for (const char *value : {"", "relative/config"}) {
        TemporaryHome home;
        // Set after the constructor has saved the old value, so the destructor still restores what
        // was there before the test.
        qputenv("XDG_CONFIG_HOME", value);
        EXPECT_EQ(XdgAutostart().entryPath(), home.path(QStringLiteral("home/.config/autostart/tovana.desktop")))
            << value;
    }
}

TEST(XdgAutostartFile, TheRunningProgramByItsAbsolutePath)
{
    TemporaryHome home;
    // The default constructor takes the running program, which must be given by an absolute path
    // for the Exec line to work from any folder.
    XdgAutostart autostart;
    ASSERT_TRUE(QDir::isAbsolutePath(autostart.program()));
    ASSERT_TRUE(autostart.enable(false));
    // The dereference expects the test binary's path to be one that execValue can carry, with no
    // newline or tab.
    EXPECT_EQ(valueOf(readAll(autostart.entryPath()), QStringLiteral("Exec")),
              *XdgAutostart::execValue(QCoreApplication::applicationFilePath(), {}));
}

// programFor(running, image, appDir) chooses the image only when the image path is absolute and
// the running program lies inside appDir as a whole path component. A value inherited from another
// program, a mount folder that only shares a name prefix, a missing APPDIR or a relative image all
// give the running program.
TEST(XdgAutostartFile, TheImageIsRunOnlyWhenTheProgramRunsFromItsMount)
{
    const struct {
        const char *name;
        QString running, image, appDir, chosen;
    } cases[] = {
        {"inside the image's mount", "/tmp/.mount_TovanaX1/usr/bin/tovana", "/home/u/Apps/Tovana.AppImage",
         "/tmp/.mount_TovanaX1", "/home/u/Apps/Tovana.AppImage"},
        {"an inherited variable, another program", "/opt/Tovana/Tovana", "/home/u/Apps/Tovana.AppImage",
         "/tmp/.mount_TovanaX1", "/opt/Tovana/Tovana"},
        {"a mount whose name only starts the same", "/tmp/.mount_TovanaX1-evil/tovana", "/home/u/Evil.AppImage",
         "/tmp/.mount_TovanaX1", "/tmp/.mount_TovanaX1-evil/tovana"},
        {"APPIMAGE without APPDIR", "/tmp/.mount_TovanaX1/usr/bin/tovana", "/home/u/Apps/Tovana.AppImage", "",
         "/tmp/.mount_TovanaX1/usr/bin/tovana"},
        {"a relative image", "/tmp/.mount_TovanaX1/usr/bin/tovana", "Tovana.AppImage", "/tmp/.mount_TovanaX1",
         "/tmp/.mount_TovanaX1/usr/bin/tovana"},
        {"no AppImage", "/usr/bin/tovana", "", "", "/usr/bin/tovana"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(XdgAutostart::programFor(c.running, c.image, c.appDir), c.chosen) << c.name;
}

TEST(XdgAutostartFile, OffOverASystemWideEntryWritesAHiddenEntry)
{
    TemporaryHome home;
    // TemporaryHome leaves XDG_CONFIG_DIRS alone, so this test saves the value here and restores
    // it itself at the end.
    const QByteArray dirsBefore = qgetenv("XDG_CONFIG_DIRS");
    const QString system = home.path(QStringLiteral("etc-xdg"));
    ASSERT_TRUE(QDir().mkpath(system + QStringLiteral("/autostart")));
    // The list is colon-separated. The first folder does not exist, so systemEntryPaths is
    // expected to list only entries that are actually present.
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(home.path(QStringLiteral("elsewhere")) + u':' + system));
    {
        // The inner scope closes the file, so the entry is written out before XdgAutostart reads
        // it.
        QFile entry(system + QStringLiteral("/autostart/tovana.desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(XdgAutostart::desktopEntry(QStringLiteral("/usr/bin/tovana"), true).toUtf8());
    }
    XdgAutostart autostart(QStringLiteral("/opt/Tovana/Tovana"));
    EXPECT_EQ(autostart.systemEntryPaths(), QStringList{system + QStringLiteral("/autostart/tovana.desktop")});
    // With no user entry, an active system-wide entry alone makes isEnabled true.
    EXPECT_TRUE(autostart.isEnabled()) << "the system's entry starts it";

    ASSERT_TRUE(autostart.enable(false));
    // Removing our file would leave the system entry active, so disable writes a user entry with
    // Hidden=true in its place; this works because a user entry of the same name overrides the
    // system one.
    ASSERT_TRUE(autostart.disable()) << autostart.error().toStdString();
    EXPECT_TRUE(QFile::exists(autostart.entryPath())) << "ours overrides the system's";
    EXPECT_EQ(valueOf(readAll(autostart.entryPath()), QStringLiteral("Hidden")), QStringLiteral("true"));
    EXPECT_FALSE(autostart.isEnabled());
    qputenv("XDG_CONFIG_DIRS", dirsBefore);
}

TEST(XdgAutostartFile, AFolderThatCannotBeMadeIsReported)
{
    TemporaryHome home;
    // "autostart" is a file: the folder cannot be made.
    ASSERT_TRUE(QDir().mkpath(home.path(QStringLiteral("config"))));
    // A plain file named autostart stands where the folder must go, so making the folder fails.
    QFile blocker(home.path(QStringLiteral("config/autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    XdgAutostart autostart(QStringLiteral("/opt/Tovana/Tovana"));
    // The failure is reported as false with an error text, and no entry counts as enabled.
    EXPECT_FALSE(autostart.enable(false));
    EXPECT_FALSE(autostart.error().isEmpty());
    EXPECT_FALSE(autostart.isEnabled());

    // A program with a newline has no valid Exec value (see the escaping cases), so enable must
    // fail before writing anything.
    XdgAutostart unwritable(QStringLiteral("/opt/a\nb/Tovana"));
    // Pointed at a fresh folder so that the blocking file is not what makes enable fail.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path(QStringLiteral("other"))));
    EXPECT_FALSE(unwritable.enable(false));
    EXPECT_FALSE(QFile::exists(unwritable.entryPath())) << "no entry with a broken Exec line";
}

class StartupSettingsTest : public ::testing::Test {
protected:
    // Members are built before SetUp runs, so the environment already points into the temporary
    // folder when the cache is switched for each test.
    void SetUp() override { CacheUtil::useInMemoryForTests(); }

    // Each call builds a new StartupSettings over a new XdgAutostart, so several instances can
    // look at the same entry file, all reporting to the shared toaster.
    std::unique_ptr<StartupSettings> make(const QString &program = QStringLiteral("/opt/Tovana/Tovana"))
    {
        return std::make_unique<StartupSettings>(std::make_unique<XdgAutostart>(program), &toaster);
    }

    // Built with the fixture and restored when it is destroyed after each test.
    TemporaryHome home;
    testsupport::RecordingToaster toaster;
};

TEST_F(StartupSettingsTest, TheSwitchWritesAndRemovesTheEntryAndShowsWhetherItExists)
{
    auto settings = make();
    EXPECT_TRUE(settings->supported());
    EXPECT_FALSE(settings->enabled()) << "off by default";
    EXPECT_FALSE(settings->startHidden());
    const QString path = home.path(QStringLiteral("config/autostart/tovana.desktop"));

    settings->setEnabled(true);
    EXPECT_TRUE(settings->enabled());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(valueOf(readAll(path), QStringLiteral("Exec")), QStringLiteral("\"/opt/Tovana/Tovana\""));

    // A later visit of the screen reads the file.
    EXPECT_TRUE(make()->enabled());
    // The file is removed behind the old instance's back; it keeps its earlier state until refresh
    // reads the file again.
    QFile::remove(path);
    EXPECT_FALSE(make()->enabled());
    settings->refresh();
    EXPECT_FALSE(settings->enabled());

    settings->setEnabled(true);
    settings->setEnabled(false);
    EXPECT_FALSE(settings->enabled());
    EXPECT_FALSE(QFile::exists(path));
    // Successful changes raise no toast; only failures are reported to the user.
    EXPECT_TRUE(toaster.toasts.empty());
}

TEST_F(StartupSettingsTest, StartingHiddenIsRememberedAndCarriedByTheEntry)
{
    auto settings = make();
    settings->setEnabled(true);
    // The path stays empty if enabling failed, so the later reads find no file instead of checking
    // the wrong one.
    const QString path = settings->enabled() ? home.path(QStringLiteral("config/autostart/tovana.desktop")) : QString();
    // With an entry present, changing the choice rewrites the Exec line at once.
    settings->setStartHidden(true);
    EXPECT_TRUE(settings->startHidden());
    EXPECT_EQ(valueOf(readAll(path), QStringLiteral("Exec")), QStringLiteral("\"/opt/Tovana/Tovana\" \"--hidden\""));
    // The stored flag is polled rather than read once, so the test does not assume it is saved
    // before setStartHidden returns.
    ASSERT_TRUE(testsupport::waitUntil([] { return Utils::getStartHidden(); }));

    // A fresh instance reads the remembered choice, and re-enabling writes "--hidden" from it
    // without setStartHidden being called again.
    auto again = make();
    EXPECT_TRUE(again->startHidden());
    again->setEnabled(false);
    again->setEnabled(true);
    EXPECT_EQ(valueOf(readAll(path), QStringLiteral("Exec")), QStringLiteral("\"/opt/Tovana/Tovana\" \"--hidden\""));

    again->setStartHidden(false);
    EXPECT_EQ(valueOf(readAll(path), QStringLiteral("Exec")), QStringLiteral("\"/opt/Tovana/Tovana\""));

    // Without the entry the choice is only remembered.
    again->setEnabled(false);
    // With no entry, only the stored choice changes and no file is created.
    again->setStartHidden(true);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(StartupSettingsTest, ARefusedChangeLeavesTheSwitchOffAndSaysWhy)
{
    ASSERT_TRUE(QDir().mkpath(home.path(QStringLiteral("config"))));
    QFile blocker(home.path(QStringLiteral("config/autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    auto settings = make();
    QSignalSpy changed(settings.get(), &StartupSettings::enabledChanged);
    // The change is refused because the autostart folder cannot be made, so enabled stays false.
    settings->setEnabled(true);
    EXPECT_FALSE(settings->enabled());
    // The signal fires even though the value did not change, so a switch the user has flipped
    // returns to the file's state.
    EXPECT_EQ(changed.count(), 1) << "the switch is told to show the file's state";
    ASSERT_EQ(toaster.toasts.size(), 1u);
    // The toast text begins with a fixed prefix followed by the reason, and it is shown as an
    // error.
    EXPECT_TRUE(toaster.toasts[0].text.startsWith(QStringLiteral("Không bật được khởi động cùng hệ thống: ")));
    EXPECT_EQ(toaster.toasts[0].type, ToastType::err);
}

TEST(UnsupportedStartup, IsNeverEnabledAndOffersNothing)
{
    // This test uses no fixture, so it switches the cache to memory itself.
    CacheUtil::useInMemoryForTests();
    testsupport::RecordingToaster toaster;
    // UnsupportedLoginItem reports that it is not supported; setEnabled is then ignored, enabled
    // stays false and no toast is raised.
    StartupSettings settings(std::make_unique<UnsupportedLoginItem>(), &toaster);
    EXPECT_FALSE(settings.supported());
    settings.setEnabled(true);
    EXPECT_FALSE(settings.enabled());
    EXPECT_TRUE(toaster.toasts.empty());
}
