#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqml.h>

#include <functional>
#include <memory>
#include <optional>

namespace tovana {

class Toaster;

// Starting the program with the user's session, behind one small interface:
// an XDG autostart entry on Linux desktops, a login item on macOS (see
// docs/macos.md), nothing where neither exists.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    // The platform offers a way to start with the session.
    virtual bool supported() const = 0;
    // The program is registered and the desktop has not switched it off.
    virtual bool isEnabled() const = 0;
    // Registers the program; `hidden` adds the argument that starts it in
    // the tray. Registering again replaces the registration. False (with
    // error()) when it could not be done.
    virtual bool enable(bool hidden) = 0;
    // Removes the registration; true when there is none afterwards.
    virtual bool disable() = 0;
    virtual QString error() const = 0;
};

// The argument with which a program started with the session starts without
// its window (where a tray icon is shown).
inline constexpr char kStartHiddenArgument[] = "--hidden";

// The XDG autostart entry `tovana.desktop` in `$XDG_CONFIG_HOME/autostart`
// (~/.config/autostart when the variable is unset, empty or not absolute).
// Its Exec line runs the program by its absolute path. The user's entry
// overrides a system-wide one of the same name: turning autostart off while
// one exists writes an entry with Hidden=true instead of removing ours.
class XdgAutostart : public LoginItem {
public:
    // `program`: the file to run (empty: the running program; inside an
    // AppImage, the image). `configHome`: empty for the environment's.
    explicit XdgAutostart(QString program = {}, QString configHome = {});

    bool supported() const override { return true; }
    bool isEnabled() const override;
    bool enable(bool hidden) override;
    bool disable() override;
    QString error() const override { return m_error; }

    QString entryPath() const;
    QString program() const;
    // Entries of the same name that the system installs for every user
    // (autostart/tovana.desktop under each of $XDG_CONFIG_DIRS, /etc/xdg
    // when unset), the ones that exist.
    QStringList systemEntryPaths() const;

    // The file an autostart entry runs: `appImage` ($APPIMAGE) only when the
    // running file lies inside `appDir` ($APPDIR, the image's mount), so that
    // an inherited or planted variable cannot name another program;
    // otherwise the running file.
    static QString programFor(const QString &running, const QString &appImage, const QString &appDir);
    // What the user's entry says when a system-wide entry would start the
    // program anyway: not at login.
    static QString hiddenEntry();

    // The entry's text for `program` (an absolute path).
    static QString desktopEntry(const QString &program, bool hidden);
    // The Exec value running `program` with `arguments`: each quoted and
    // escaped as desktop entry files require, "%" doubled, then
    // escaped once more as a string value. None for an argument with a
    // control character, which no Exec line can carry.
    static std::optional<QString> execValue(const QString &program, const QStringList &arguments);
    // Whether an entry's text registers a program the desktop will start
    // (neither Hidden=true nor X-GNOME-Autostart-enabled=false).
    static bool entryActive(const QString &text);

private:
    QString m_program;
    QString m_configHome;
    QString m_error;
};

// Where no way of starting with the session is known (and on macOS until the
// login item is built there): unsupported, never enabled.
class UnsupportedLoginItem : public LoginItem {
public:
    bool supported() const override { return false; }
    bool isEnabled() const override { return false; }
    bool enable(bool) override { return false; }
    bool disable() override { return true; }
    QString error() const override { return QCoreApplication::translate("Tovana", "không hỗ trợ trên hệ thống này"); }
};

// The platform's LoginItem.
std::unique_ptr<LoginItem> createLoginItem();

// The settings rows "Khởi động cùng hệ thống" and "Khởi động ẩn trong khay".
// `enabled` shows the registration as it is on disk; a change the system
// refuses leaves the switch where the registration is and says why.
class StartupSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool supported READ supported CONSTANT)
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
    Q_PROPERTY(bool startHidden READ startHidden NOTIFY startHiddenChanged)

public:
    using Factory = std::function<std::unique_ptr<LoginItem>()>;

    explicit StartupSettings(QObject *parent = nullptr);
    StartupSettings(std::unique_ptr<LoginItem> item, Toaster *toaster, QObject *parent = nullptr);
    ~StartupSettings() override;

    // The LoginItem of every StartupSettings created from now on (empty: the platform's).
    static void setDefaultFactory(Factory factory);

    bool supported() const;
    bool enabled() const { return m_enabled; }
    bool startHidden() const { return m_startHidden; }

    Q_INVOKABLE void setEnabled(bool on);
    Q_INVOKABLE void setStartHidden(bool on);
    // Reads the registration again.
    Q_INVOKABLE void refresh();

    static QString failureText(bool enabling, const QString &reason);

signals:
    void enabledChanged();
    void startHiddenChanged();

private:
    void toastError(const QString &text);

    std::unique_ptr<LoginItem> m_item;
    Toaster *m_toaster = nullptr;
    bool m_enabled = false;
    bool m_startHidden = false;
};

}
