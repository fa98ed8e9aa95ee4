// One copy per user: a second copy raises the first one's window and does
// not run; a lock left by a dead process is taken over.
#include "ui/singleinstance.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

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

TEST(SingleInstance, AFolderThatCannotHoldTheLockIsReported)
{
    SingleInstance first(QStringLiteral("t"), QStringLiteral("/proc/tovana-no-such-folder"));
    EXPECT_EQ(first.acquire(), SingleInstance::Outcome::Failed);
    EXPECT_TRUE(SingleInstance::message(SingleInstance::Outcome::Failed, first.error()).contains(QStringLiteral("cannot")));
}

}
