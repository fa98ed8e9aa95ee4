#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QLocalServer;
class QLockFile;

namespace tovana {

// One running copy of the program per user. The first copy holds a lock file
// for its whole run and listens on a local socket; a second copy finds the
// lock held by a live process, asks the first to show its window, and ends
// without touching anything (no crash recovery, no system settings). A lock
// left by a process that died is taken over.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        Primary,        // this copy holds the lock: run
        ShownOther,     // another copy runs and was asked to show its window
        OtherUnreachable, // another copy holds the lock but did not answer
        Failed,         // the lock could not be created (folder not writable...)
    };

    // `name` tells runs apart (one per user by default); `directory` holds the
    // lock file and the socket (the user's runtime folder by default). The
    // folder must be private (see privateFolder()); without one the program
    // runs without the lock and says so in the log.
    explicit SingleInstance(QString name = {}, QString directory = {}, QObject *parent = nullptr);
    ~SingleInstance() override;

    Outcome acquire();
    // The reason behind OtherUnreachable or Failed, for the user.
    QString error() const { return _error; }
    QString lockPath() const;
    QString serverName() const;

    // Whether acquire() took the lock (false: no private folder was found).
    bool locked() const { return _locked; }

    // Where the lock and the socket may go: `preferred` when it is a folder
    // (not a link) owned by this user with no access for anyone else;
    // otherwise `fallback`, made so (mode 0700) and checked the same way;
    // otherwise nothing. Never a folder others can write to or read.
    static std::optional<QString> privateFolder(const QString &preferred, const QString &fallback);
    static bool isPrivateFolder(const QString &path);

    // The message for the terminal when this copy cannot run.
    static QString message(Outcome outcome, const QString &error);

signals:
    // A second copy asked for the window.
    void showRequested();

private:
    QString _name;
    QString _directory;
    QString _error;
    bool _locked = false;
    std::unique_ptr<QLockFile> _lock;
    QLocalServer *_server = nullptr;
};

}
