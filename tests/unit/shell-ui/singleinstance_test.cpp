// One copy per user: a second copy raises the first one's window and does
// not run; a lock left by a dead process is taken over.
#include "ui/singleinstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include <unistd.h>

using namespace tovana;

namespace {

// The first copy, answering on its own thread as its own event loop would.
class PrimaryOnThread {
public:
    PrimaryOnThread(const QString &name, const QString &dir)
    {
        thread.start();
        instance = new SingleInstance(name, dir);
        instance->moveToThread(&thread);
        QMetaObject::invokeMethod(instance, [this] { outcome = instance->acquire(); }, Qt::BlockingQueuedConnection);
    }
    ~PrimaryOnThread()
    {
        QMetaObject::invokeMethod(instance, [this] { delete instance; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    QThread thread;
    SingleInstance *instance = nullptr;
    SingleInstance::Outcome outcome = SingleInstance::Outcome::Failed;
};

TEST(SingleInstance, ASecondCopyRaisesTheFirstAndDoesNotRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PrimaryOnThread first(QStringLiteral("t"), dir.path());
    ASSERT_EQ(first.outcome, SingleInstance::Outcome::Primary);
    std::atomic<int> shown = 0;
    QObject::connect(first.instance, &SingleInstance::showRequested, first.instance, [&] { ++shown; },
                     Qt::DirectConnection);

    SingleInstance second(QStringLiteral("t"), dir.path());
    EXPECT_EQ(second.acquire(), SingleInstance::Outcome::ShownOther);
    EXPECT_EQ(shown.load(), 1);
    EXPECT_FALSE(SingleInstance::message(SingleInstance::Outcome::ShownOther, {}).isEmpty());
}

TEST(SingleInstance, ALockHeldByALiveCopyThatDoesNotAnswerIsLeftAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A live holder (this process) without a socket.
    QLockFile held(dir.filePath(QStringLiteral("t.lock")));
    held.setStaleLockTime(0);
    ASSERT_TRUE(held.tryLock(0));

    SingleInstance second(QStringLiteral("t"), dir.path());
    EXPECT_EQ(second.acquire(), SingleInstance::Outcome::OtherUnreachable);
    EXPECT_TRUE(second.error().contains(QString::number(QCoreApplication::applicationPid())));
    EXPECT_TRUE(held.isLocked());
}

TEST(SingleInstance, ALockLeftByADeadProcessIsTakenOver)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The lock file of a process that no longer exists.
    QFile stale(dir.filePath(QStringLiteral("t.lock")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("999999\nTovana\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();

    SingleInstance first(QStringLiteral("t"), dir.path());
    EXPECT_EQ(first.acquire(), SingleInstance::Outcome::Primary);
}

TEST(SingleInstance, WithoutAPrivateFolderItRunsUnlocked)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::WriteOther);
    for (const QString &folder : {QStringLiteral("/proc/tovana-no-such-folder"), dir.path()}) {
        SingleInstance first(QStringLiteral("t"), folder);
        EXPECT_EQ(first.acquire(), SingleInstance::Outcome::Primary);
        EXPECT_FALSE(first.locked());
    }
    // Nothing was left in the shared folder.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST(SingleInstance, OnlyAPrivateFolderHoldsTheLock)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const auto folder = [&](const char *name, QFile::Permissions permissions) {
        const QString path = base.filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        QFile::setPermissions(path, permissions);
        return path;
    };
    const QFile::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QString runtime = folder("runtime", owner);
    const QString shared = folder("shared", owner | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    const QString readable = folder("readable", owner | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    QFile::link(runtime, base.filePath(QStringLiteral("link")));
    const QString ours = base.filePath(QStringLiteral("ours"));

    const struct {
        const char *name;
        QString preferred, fallback;
        std::optional<QString> chosen;
    } cases[] = {
        {"the runtime folder, private", runtime, ours, runtime},
        {"a folder anyone can write to", shared, ours, ours},
        {"a folder the group can read", readable, ours, ours},
        {"a link to a private folder", base.filePath(QStringLiteral("link")), ours, ours},
        {"no runtime folder", QString(), ours, ours},
        {"a folder of ours left open is closed again", shared, readable, readable},
        {"no fallback", shared, QString(), std::nullopt},
        {"a fallback that is a link", shared, base.filePath(QStringLiteral("link")), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SingleInstance::privateFolder(c.preferred, c.fallback), c.chosen);
    }
    EXPECT_TRUE(SingleInstance::isPrivateFolder(ours));
    EXPECT_TRUE(SingleInstance::isPrivateFolder(readable));
    if (::geteuid() == 0) {
        // Another user's folder, however closed, is not ours.
        const QString theirs = folder("theirs", owner);
        ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
        EXPECT_EQ(SingleInstance::privateFolder(theirs, QString()), std::nullopt);
        EXPECT_EQ(SingleInstance::privateFolder(shared, theirs), std::nullopt);
    }
}

TEST(SingleInstance, ACallerThatSaysNothingOrTooMuchIsLetGo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PrimaryOnThread first(QStringLiteral("t"), dir.path());
    ASSERT_EQ(first.outcome, SingleInstance::Outcome::Primary);
    for (const QByteArray &request : {QByteArray(), QByteArray(70000, 'x')}) {
        QLocalSocket socket;
        socket.connectToServer(first.instance->serverName());
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(request);
        socket.flush();
        // Let go within the answer time; bounded well above it.
        QDeadlineTimer limit(10000);
        while (socket.state() == QLocalSocket::ConnectedState && !limit.hasExpired())
            socket.waitForDisconnected(100);
        EXPECT_NE(socket.state(), QLocalSocket::ConnectedState) << request.size();
    }
}

}
