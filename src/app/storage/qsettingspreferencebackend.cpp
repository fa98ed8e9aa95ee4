/*
 * Wraps QSettings with an in-memory hash that answers every read, so value(), contains() and
 * keys() never touch the platform. Each setValue or remove updates the hash, then QSettings under
 * an escaped key, then calls persist(). On Unix, persist() prepares an owner-only folder and file,
 * syncs, resets the file mode and reports failure from QSettings::status(). reload() syncs, opens
 * a fresh QSettings and rebuilds the hash by unescaping each stored key. Both constructors open
 * before reloading, so m_settings exists before any read.
 */
#include "storage/qsettingspreferencebackend.h"

#include "storage/storagelog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tovana {

QSettingsPreferenceBackend::QSettingsPreferenceBackend()
{
    m_settings = open();
    reload();
}

QSettingsPreferenceBackend::QSettingsPreferenceBackend(QString iniPath)
    : m_iniPath(std::move(iniPath))
{
    m_settings = open();
    reload();
}

QSettingsPreferenceBackend::~QSettingsPreferenceBackend() = default;

std::unique_ptr<QSettings> QSettingsPreferenceBackend::open() const
{
    if (!m_iniPath.isEmpty())
        return std::make_unique<QSettings>(m_iniPath, QSettings::IniFormat);
    QString org = QCoreApplication::organizationName();
    QString app = QCoreApplication::applicationName();
    if (org.isEmpty())
        org = QStringLiteral("Tovana");
    if (app.isEmpty())
        app = QStringLiteral("Tovana");
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, org, app);
}

QString QSettingsPreferenceBackend::toStoredKey(const QString &key)
{
    QString out;
    out.reserve(key.size() + 8);
    // Escaping '%' as well keeps the mapping reversible: the key "a%2Fb" is stored as "a%252Fb"
    // and reads back as "a%2Fb", not as "a/b".
    for (QChar c : key) {
        if (c == u'%')
            out += QStringLiteral("%25");
        else if (c == u'/')
            out += QStringLiteral("%2F");
        else if (c == u'\\')
            out += QStringLiteral("%5C");
        else
            out += c;
    }
    return out;
}

QString QSettingsPreferenceBackend::fromStoredKey(const QString &stored)
{
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        // A '%' needs two characters after it, so a trailing "%" or "%2" is copied as is. Only
        // "25" must match exactly; "2F" and "5C" match in either case ("x%2fy" gives "x/y"). Any
        // other code is copied literally.
        if (stored[i] == u'%' && i + 2 < stored.size()) {
            const QStringView code = QStringView(stored).mid(i + 1, 2);
            if (code == u"25") { out += u'%'; i += 2; continue; }
            if (code.compare(u"2F", Qt::CaseInsensitive) == 0) { out += u'/'; i += 2; continue; }
            if (code.compare(u"5C", Qt::CaseInsensitive) == 0) { out += u'\\'; i += 2; continue; }
        }
        out += stored[i];
    }
    return out;
}

QVariant QSettingsPreferenceBackend::value(const QString &key) const
{
    return m_memory.value(key);
}

bool QSettingsPreferenceBackend::contains(const QString &key) const
{
    return m_memory.contains(key);
}

QStringList QSettingsPreferenceBackend::keys() const
{
    return m_memory.keys();
}

namespace {

#ifdef Q_OS_UNIX
constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;

// Creates the missing levels of `folder`, each owner-only.
void createOwnerOnlyFolders(const QString &folder)
{
    // Walks up from the cleaned folder until it reaches a level that exists, collecting the
    // missing levels outermost first so that mkdir creates each parent before its child. At the
    // root, path() returns the same text, which ends the loop.
    QStringList missing;
    QString level = QDir::cleanPath(folder);
    while (!QFileInfo::exists(level)) {
        missing.prepend(level);
        const QString up = QFileInfo(level).path();
        if (up == level)
            break;
        level = up;
    }
    for (const QString &path : std::as_const(missing)) {
        const QByteArray native = QFile::encodeName(path);
        // mkdir's mode is reduced by the umask, hence the chmod that follows. After the first
        // failure the deeper levels are not attempted.
        if (::mkdir(native.constData(), kFolderMode) != 0)
            return;
        ::chmod(native.constData(), kFolderMode);
    }
}

// Gives `path` exactly `mode` when it is this user's directory (or regular
// file) and not a link.
void restrictMode(const QString &path, mode_t mode, bool directory)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // lstat does not follow links, so a symbolic link fails both the directory and the
    // regular-file test below and is left alone, as is a path owned by another user.
    if (::lstat(native.constData(), &st) != 0 || st.st_uid != ::geteuid())
        return;
    if (directory ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        return;
    // All permission bits are compared, including setuid, setgid and sticky, and chmod runs only
    // when they differ: a 0644 file becomes 0600.
    if ((st.st_mode & 07777) != mode)
        ::chmod(native.constData(), mode);
}
#endif

}

bool QSettingsPreferenceBackend::keepsOwnerOnly() const
{
#if defined(Q_OS_DARWIN)
    // The native store of macOS is the user defaults system's, not a file of ours.
    return !m_iniPath.isEmpty();
#elif defined(Q_OS_UNIX)
    // On the other Unix systems the native store is a file, so its mode is always managed.
    return true;
#else
    return false;
#endif
}

void QSettingsPreferenceBackend::prepareFile() const
{
#ifdef Q_OS_UNIX
    if (!keepsOwnerOnly())
        return;
    const QString file = m_settings->fileName();
    const QString folder = QFileInfo(file).absolutePath();
    createOwnerOnlyFolders(folder);
    // The native store's folder is the application's own; the folder of an
    // INI path given by the caller may be shared (a temporary directory) and
    // keeps its mode unless it was created above.
    if (m_iniPath.isEmpty())
        restrictMode(folder, kFolderMode, true);
    const QByteArray native = QFile::encodeName(file);
    // Created owner-only before QSettings writes into it, so it is never
    // readable by others; an existing file is left to restrictFile().
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
    // Because of O_EXCL, the open fails when the file already exists, so only a new file gets 0600
    // here. The descriptor is closed at once, leaving an empty file for QSettings to fill.
    if (fd >= 0)
        ::close(fd);
#endif
}

void QSettingsPreferenceBackend::restrictFile() const
{
#ifdef Q_OS_UNIX
    if (keepsOwnerOnly())
        restrictMode(m_settings->fileName(), kFileMode, false);
#endif
}

bool QSettingsPreferenceBackend::persist()
{
    // The order matters: the file must exist at 0600 before sync() writes it, and restrictFile()
    // must run after sync() because the write may leave a replaced file.
    prepareFile();
    m_settings->sync();
    restrictFile();
    // status() reflects the sync above. Any result other than NoError makes the write report
    // false, yet the in-memory hash keeps the new value.
    const auto status = m_settings->status();
    if (status != QSettings::NoError) {
        qCDebug(lcStorage).noquote() << "Preference store write failed: status" << int(status);
        return false;
    }
    return true;
}

QCoro::Task<bool> QSettingsPreferenceBackend::setValue(QString key, QVariant value)
{
    // The hash is updated first and is not rolled back when persisting fails; only reload() brings
    // it back in line with the platform.
    m_memory.insert(key, value);
    m_settings->setValue(toStoredKey(key), value);
    co_return persist();
}

QCoro::Task<bool> QSettingsPreferenceBackend::remove(QString key)
{
    m_memory.remove(key);
    m_settings->remove(toStoredKey(key));
    co_return persist();
}

void QSettingsPreferenceBackend::reload()
{
    // A fresh QSettings (after a sync) sees what other writers stored since.
    m_settings->sync();
    m_settings = open();
    m_memory.clear();
    // allKeys() returns the escaped form, so each key is unescaped before it goes into the hash:
    // the stored "a%2Fb" becomes the key "a/b".
    const QStringList stored = m_settings->allKeys();
    for (const QString &k : stored)
        m_memory.insert(fromStoredKey(k), m_settings->value(k));
}

QString QSettingsPreferenceBackend::fileName() const
{
    return m_settings->fileName();
}

}
