/*
 * Keeps one running copy per user. acquire() takes a lock file in a folder owned by the user and
 * closed to everyone else, and the lock holder also listens on a local socket beside it. A later
 * launch that finds the lock held connects to that socket and sends "show\n". It then waits up to
 * two seconds each to connect and to receive "shown\n", which the holder sends after emitting
 * showRequested(). The constructor picks the folder; without one, acquire() runs unguarded and
 * returns Primary. message() turns each outcome and its error into the text to show.
 */
#include "ui/singleinstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace tovana {

namespace {

// Milliseconds allowed for a client's line on the server side, and for connecting and hearing the
// reply on the caller side.
constexpr int kAnswerMs = 2000;
// A request is one short line; anything longer is not a copy of ours.
constexpr qint64 kLongestRequest = 64;
const QByteArray kShow = QByteArrayLiteral("show\n");
// Both sides compare whole lines, including the newline.
const QByteArray kShown = QByteArrayLiteral("shown\n");

}

// An empty name becomes a per-user name built from the user id, so different users never share a
// lock or a socket.
SingleInstance::SingleInstance(QString name, QString directory, QObject *parent)
    : QObject(parent)
    , _name(name.isEmpty() ? QStringLiteral("tovana-%1").arg(::getuid()) : std::move(name))
    , _directory(std::move(directory))
{
    // With no directory given, the runtime location is used if it is already private, else a
    // per-user folder under the temp path, created if needed. A given directory is used only if it
    // is already private and is never created.
    const std::optional<QString> folder = _directory.isEmpty()
        ? privateFolder(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
                        QDir(QDir::tempPath()).filePath(QStringLiteral("tovana-%1").arg(::getuid())))
        : privateFolder(_directory, QString());
    // An empty directory means no usable folder was found; acquire() then skips locking.
    _directory = folder.value_or(QString());
}

bool SingleInstance::isPrivateFolder(const QString &path)
{
    // lstat does not follow links, so a symbolic link is rejected. The path must be a directory
    // owned by this user with no group or other permission bits.
    struct stat info {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

std::optional<QString> SingleInstance::privateFolder(const QString &preferred, const QString &fallback)
{
    if (isPrivateFolder(preferred))
        return preferred;
    if (fallback.isEmpty())
        return std::nullopt;
    const QByteArray path = QFile::encodeName(fallback);
    ::mkdir(path.constData(), 0700);
    struct stat info {};
    // A folder of ours left with wider access is closed again; anything else
    // (a link, another user's folder) is left alone and not used.
    if (::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()
        && (info.st_mode & 077) != 0)
        ::chmod(path.constData(), 0700);
    // Checked again after the chmod; a folder that still fails yields no folder at all.
    if (isPrivateFolder(fallback))
        return fallback;
    return std::nullopt;
}

SingleInstance::~SingleInstance()
{
    // Closes the listening socket; destroying _lock afterwards releases the lock file.
    if (_server)
        _server->close();
}

QString SingleInstance::lockPath() const
{
    return QDir(_directory).filePath(_name + QStringLiteral(".lock"));
}

QString SingleInstance::serverName() const
{
    return QDir(_directory).filePath(_name + QStringLiteral(".socket"));
}

SingleInstance::Outcome SingleInstance::acquire()
{
    // With no private folder, this copy counts as the first one so the program can still start.
    if (_directory.isEmpty()) {
        qWarning("Tovana: no private folder for the single-instance lock; running without it (a second copy "
                 "will not find this one)");
        return Outcome::Primary;
    }
    _lock = std::make_unique<QLockFile>(lockPath());
    // A lock whose process is gone is stale at once; a live holder keeps it.
    _lock->setStaleLockTime(0);
    // A zero timeout means the lock is either free right now or the code takes the other branch.
    if (_lock->tryLock(0)) {
        _locked = true;
        // Removes a socket file left behind by a copy that ended without cleaning up, since that
        // file could make listen() fail.
        QLocalServer::removeServer(serverName());
        _server = new QLocalServer(this);
        // Only the same user may connect.
        _server->setSocketOptions(QLocalServer::UserAccessOption);
        if (!_server->listen(serverName()))
            qWarning("Tovana: no single-instance socket (%s); a second launch cannot raise this window",
                     qPrintable(_server->errorString()));
        connect(_server, &QLocalServer::newConnection, this, [this] {
            // Drains every pending connection; each one gets its own deadline and line handler.
            while (QLocalSocket *socket = _server->nextPendingConnection()) {
                // Each socket deletes itself once its client disconnects.
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                // A caller that says nothing, or too much, is let go.
                auto *deadline = new QTimer(socket);
                deadline->setSingleShot(true);
                connect(deadline, &QTimer::timeout, socket, [socket] { socket->abort(); socket->deleteLater(); });
                deadline->start(kAnswerMs);
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                    // Partial data is awaited, but a client that sends more than 64 bytes without
                    // a newline is dropped.
                    if (!socket->canReadLine()) {
                        if (socket->bytesAvailable() > kLongestRequest) {
                            socket->abort();
                            socket->deleteLater();
                        }
                        return;
                    }
                    // Anything other than exactly "show\n" gets no answer and is disconnected.
                    if (socket->readLine() == kShow) {
                        // The window comes forward before the other copy hears so.
                        emit showRequested();
                        socket->write(kShown);
                        socket->flush();
                    }
                    socket->disconnectFromServer();
                });
            }
        });
        return Outcome::Primary;
    }
    // Any error other than the lock being held elsewhere means the lock file itself could not be
    // made.
    if (_lock->error() != QLockFile::LockFailedError) {
        _error = tr("cannot create %1").arg(lockPath());
        return Outcome::Failed;
    }

    QLocalSocket socket;
    socket.connectToServer(serverName());
    // The caller waits two seconds to connect and then two to hear "shown\n"; missing either falls
    // through to the unreachable outcome.
    if (socket.waitForConnected(kAnswerMs)) {
        socket.write(kShow);
        socket.flush();
        if (socket.waitForReadyRead(kAnswerMs) && socket.readLine() == kShown)
            return Outcome::ShownOther;
    }
    qint64 pid = 0;
    QString host, app;
    // The holder's pid is read from the lock file for the error text.
    _lock->getLockInfo(&pid, &host, &app);
    _error = tr("process %1 holds %2 but does not answer").arg(pid).arg(lockPath());
    return Outcome::OtherUnreachable;
}

QString SingleInstance::message(Outcome outcome, const QString &error)
{
    // The Primary outcome needs no message.
    switch (outcome) {
    case Outcome::Primary:
        return {};
    case Outcome::ShownOther:
        return tr("Tovana is already running: its window was brought to the front.");
    case Outcome::OtherUnreachable:
        return tr("Tovana is already running (%1). Close it before starting another copy.").arg(error);
    case Outcome::Failed:
        return tr("Tovana cannot start: %1.").arg(error);
    }
    return {};
}

}
