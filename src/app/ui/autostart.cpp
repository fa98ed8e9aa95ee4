/*
 * Implements start-at-login. XdgAutostart writes, hides or removes a per-user desktop entry under
 * the XDG config home. StartupSettings exposes a login item to QML as the enabled and start-hidden
 * properties. After each switch the enabled flag is read back from disk rather than taken from the
 * request, and failures are logged and shown as an error toast. A replaceable factory decides
 * which LoginItem the default constructor builds.
 */
#include "ui/autostart.h"

#include "frame/application.h"
#include "frame/toaster.h"
#include "storage/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>

#include <QCoroTask>

namespace tovana {

namespace {

Q_LOGGING_CATEGORY(lcAutostart, "tovana.ui.autostart")

StartupSettings::Factory &defaultFactory()
{
    // A function-local static, empty until setDefaultFactory installs a factory; while it is
    // empty, createLoginItem decides.
    static StartupSettings::Factory factory;
    return factory;
}

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        // Control characters (codes below 0x20, and DEL) would break the one-line Exec value, so
        // such an argument makes execValue return nullopt.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// One argument of an Exec line: in double quotes, with ", `, $ and \ escaped.
QString quoted(const QString &argument)
{
    QString out;
    out.reserve(argument.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : argument) {
        // Each of the four shell-special characters gets a backslash: a"b$c becomes "a\"b\$c".
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

// Is `text`'s key `key` set to `value` (case-insensitively) in the [Desktop Entry] group?
bool entryHas(const QString &text, QLatin1String key, QLatin1String value)
{
    bool inMainGroup = false;
    // A key is matched only inside the [Desktop Entry] group; the first line with the key decides,
    // and a group without the key gives false.
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq <= 0 skips lines with no '=' and lines that start with one; a commented line such as
        // "#Hidden=true" has a key that never matches.
        if (eq <= 0 || line.left(eq).trimmed() != key)
            continue;
        return line.mid(eq + 1).trimmed().compare(value, Qt::CaseInsensitive) == 0;
    }
    return false;
}

}

XdgAutostart::XdgAutostart(QString program, QString configHome)
    : m_program(std::move(program))
    , m_configHome(std::move(configHome))
{
}

QString XdgAutostart::entryPath() const
{
    // A config home passed to the constructor overrides the environment completely.
    QString home = m_configHome;
    if (home.isEmpty()) {
        home = qEnvironmentVariable("XDG_CONFIG_HOME");
        // XDG base directories: a relative XDG_CONFIG_HOME is ignored.
        if (home.isEmpty() || !QDir::isAbsolutePath(home))
            home = QDir::homePath() + QStringLiteral("/.config");
    }
    // With XDG_CONFIG_HOME unset and the home directory /home/u, the path is
    // /home/u/.config/autostart/tovana.desktop.
    return QDir::cleanPath(home + QStringLiteral("/autostart/tovana.desktop"));
}

QString XdgAutostart::program() const
{
    // A program given at construction wins; otherwise the running file is used, replaced by its
    // AppImage where there is one.
    if (!m_program.isEmpty())
        return m_program;
    return programFor(QCoreApplication::applicationFilePath(), qEnvironmentVariable("APPIMAGE"),
                      qEnvironmentVariable("APPDIR"));
}

// Both APPIMAGE and APPDIR must be absolute; otherwise the running path is returned unchanged.
QString XdgAutostart::programFor(const QString &running, const QString &appImage, const QString &appDir)
{
    // Inside an AppImage the running file is in a mount that ends with it:
    // the image is what starts it again.
    if (appImage.isEmpty() || !QDir::isAbsolutePath(appImage) || appDir.isEmpty() || !QDir::isAbsolutePath(appDir))
        return running;
    const QString mount = QDir::cleanPath(appDir) + u'/';
    // With running /tmp/.mount_x/usr/bin/tovana, APPDIR /tmp/.mount_x and APPIMAGE
    // /home/u/Tovana.AppImage, the result is the image; the trailing '/' stops /tmp/.mount_xy from
    // matching.
    return QDir::cleanPath(running).startsWith(mount) ? QDir::cleanPath(appImage) : running;
}

QStringList XdgAutostart::systemEntryPaths() const
{
    // Without XDG_CONFIG_DIRS, /etc/xdg is searched. Only existing entries are returned, each
    // once, in the order the directories are listed.
    QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/etc/xdg");
    QStringList found;
    for (const QString &dir : dirs.split(u':', Qt::SkipEmptyParts)) {
        // XDG base directories: relative entries are ignored.
        if (!QDir::isAbsolutePath(dir))
            continue;
        const QString path = QDir::cleanPath(dir + QStringLiteral("/autostart/tovana.desktop"));
        if (QFileInfo::exists(path) && !found.contains(path))
            found << path;
    }
    return found;
}

QString XdgAutostart::hiddenEntry()
{
    // Under the XDG autostart rules, a user entry with this name takes precedence over the
    // system's entry, and Hidden=true keeps it from starting.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Tovana\n"
                          "Hidden=true\n");
}

std::optional<QString> XdgAutostart::execValue(const QString &program, const QStringList &arguments)
{
    QStringList parts;
    // The program is the first part; one bad argument makes the whole value nullopt.
    for (const QString &argument : QStringList{program} + arguments) {
        if (hasControlCharacter(argument))
            return std::nullopt;
        parts << quoted(argument);
    }
    // The escaping below runs after the quoting: the argument /opt/a\b is quoted to "/opt/a\\b"
    // and finally written as "/opt/a\\\\b"; 50% becomes "50%%".
    QString value = parts.join(QLatin1Char(' '));
    // A literal "%" is written "%%" (the rest are field codes).
    value.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // The Exec key is a string value: its backslashes are escaped once more.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return value;
}

QString XdgAutostart::desktopEntry(const QString &program, bool hidden)
{
    QStringList arguments;
    if (hidden)
        arguments << QString::fromLatin1(kStartHiddenArgument);
    // A program that fails execValue would give an empty Exec; enable checks the program first so
    // that such an entry is not written.
    const QString exec = execValue(program, arguments).value_or(QString());
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Tovana\n"
                          "Comment=Connect to the Tovana VPN\n"
                          "Exec=%1\n"
                          "Icon=tovana\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(exec);
}

bool XdgAutostart::entryActive(const QString &text)
{
    // The entry is active unless Hidden is true or X-GNOME-Autostart-enabled is false; any other
    // value, or a missing key, leaves it active.
    return !entryHas(text, QLatin1String("Hidden"), QLatin1String("true"))
        && !entryHas(text, QLatin1String("X-GNOME-Autostart-enabled"), QLatin1String("false"));
}

bool XdgAutostart::isEnabled() const
{
    QFile file(entryPath());
    // System entries are consulted only when the user entry is missing; if the user entry exists,
    // even a hidden one, it alone decides.
    if (!file.exists()) {
        // No entry of ours: one installed for every user still starts it.
        for (const QString &path : systemEntryPaths()) {
            QFile system(path);
            // At most the first 64 KiB of an entry is read and parsed.
            if (system.open(QIODevice::ReadOnly) && entryActive(QString::fromUtf8(system.read(64 * 1024))))
                return true;
        }
        return false;
    }
    // A file we cannot read is still there: it counts as registered.
    if (!file.open(QIODevice::ReadOnly))
        return true;
    return entryActive(QString::fromUtf8(file.read(64 * 1024)));
}

bool XdgAutostart::enable(bool hidden)
{
    m_error.clear();
    const QString exe = program();
    // An empty or relative path fails before anything is written, and error() holds a translated
    // reason.
    if (exe.isEmpty() || !QDir::isAbsolutePath(exe)) {
        m_error = QCoreApplication::translate("Tovana", "không xác định được đường dẫn chương trình");
        return false;
    }
    if (!execValue(exe, {})) {
        m_error = QCoreApplication::translate("Tovana", "đường dẫn chương trình có ký tự không hợp lệ");
        return false;
    }
    const QString path = entryPath();
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir)) {
        m_error = QCoreApplication::translate("Tovana", "không tạo được thư mục ") + dir;
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves the previous entry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    file.write(desktopEntry(exe, hidden).toUtf8());
    if (!file.commit()) {
        m_error = file.errorString();
        return false;
    }
    return true;
}

bool XdgAutostart::disable()
{
    m_error.clear();
    // When a system entry exists, the user entry is overwritten with the hidden entry instead of
    // being deleted.
    if (!systemEntryPaths().isEmpty()) {
        // Removing ours would let the system's entry start the program.
        const QString path = entryPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(hiddenEntry().toUtf8());
            if (file.commit())
                return true;
        }
        m_error = file.errorString();
        return false;
    }
    QFile file(entryPath());
    // A missing entry already means disabled, so it counts as success.
    if (!file.exists() || file.remove())
        return true;
    m_error = file.errorString();
    return false;
}

std::unique_ptr<LoginItem> createLoginItem()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD) || defined(Q_OS_OPENBSD) || defined(Q_OS_NETBSD)
    return std::make_unique<XdgAutostart>();
#else
    // macOS: the login item (docs/macos.md) is built in the macOS build only.
    return std::make_unique<UnsupportedLoginItem>();
#endif
}

// Uses the installed factory when one is set, else the platform's item; with no toaster passed,
// toasts go to the application's toaster.
StartupSettings::StartupSettings(QObject *parent)
    : StartupSettings(defaultFactory() ? defaultFactory()() : createLoginItem(), nullptr, parent)
{
}

// A null item is replaced by UnsupportedLoginItem, so m_item is never null afterwards.
StartupSettings::StartupSettings(std::unique_ptr<LoginItem> item, Toaster *toaster, QObject *parent)
    : QObject(parent)
    , m_item(item ? std::move(item) : std::make_unique<UnsupportedLoginItem>())
    , m_toaster(toaster)
{
    m_startHidden = Utils::getStartHidden();
    // Enabled is true only when the item is supported and its entry is currently active.
    m_enabled = m_item->supported() && m_item->isEnabled();
}

StartupSettings::~StartupSettings() = default;

void StartupSettings::setDefaultFactory(Factory factory)
{
    defaultFactory() = std::move(factory);
}

bool StartupSettings::supported() const
{
    return m_item->supported();
}

QString StartupSettings::failureText(bool enabling, const QString &reason)
{
    return (enabling ? tr("Không bật được khởi động cùng hệ thống: ")
                     : tr("Không tắt được khởi động cùng hệ thống: "))
        + reason;
}

void StartupSettings::setEnabled(bool on)
{
    // With an unsupported item the request is ignored and no signal is emitted.
    if (!m_item->supported())
        return;
    // Enabling writes the current start-hidden choice into the entry's command line.
    const bool done = on ? m_item->enable(m_startHidden) : m_item->disable();
    if (!done) {
        qCWarning(lcAutostart).noquote() << failureText(on, m_item->error());
        toastError(failureText(on, m_item->error()));
    }
    // The switch shows what is on disk, whatever was asked.
    const bool now = m_item->isEnabled();
    m_enabled = now;
    emit enabledChanged();
}

void StartupSettings::setStartHidden(bool on)
{
    // The store is written only when the choice changes, but the entry below is rewritten on every
    // call while the item is enabled.
    if (on != m_startHidden) {
        m_startHidden = on;
        emit startHiddenChanged();
        // The coroutine is started and not awaited; its parameter is a copy kept in the
        // coroutine's frame, and a failed store write is only logged.
        [](bool value) -> QCoro::Task<void> {
            const bool wanted = value;
            const bool stored = co_await Utils::setStartHidden(wanted);
            if (!stored)
                qCWarning(lcAutostart) << "The store did not take the start-hidden choice";
        }(on);
    }
    // The registration carries the choice in its command line.
    if (m_enabled && !m_item->enable(on)) {
        qCWarning(lcAutostart).noquote() << failureText(true, m_item->error());
        toastError(failureText(true, m_item->error()));
    }
}

void StartupSettings::refresh()
{
    // Unlike setEnabled, this re-reads the disk and emits only when the state has actually
    // changed.
    const bool now = m_item->supported() && m_item->isEnabled();
    if (now != m_enabled) {
        m_enabled = now;
        emit enabledChanged();
    }
}

void StartupSettings::toastError(const QString &text)
{
    // The injected toaster takes precedence over the application's; when neither exists, the
    // failure is only logged.
    Toaster *toaster = m_toaster ? m_toaster : Application::toaster();
    if (toaster)
        toaster->showToast(text, ToastType::err);
}

}
