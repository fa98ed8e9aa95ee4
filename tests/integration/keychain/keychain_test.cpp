#include "storage/appconfig.h"
#include "storage/cacheutil.h"
#include "storage/keychainsecurestore.h"
#include "storage/qsettingspreferencebackend.h"

#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tovana;
using testsupport::runTask;

namespace {

QString k(const char *name) { return QString::fromLatin1(name); }

// A service name of its own, so that runs never meet each other's items.
QString testService()
{
    return QStringLiteral("Tovana-test-%1").arg(QCoreApplication::applicationPid());
}

QStringList g_log;
void capture(QtMsgType, const QMessageLogContext &, const QString &msg) { g_log.append(msg); }

// Every file below `root` whose bytes contain `needle`.
QStringList filesContaining(const QString &root, const QByteArray &needle)
{
    QStringList hits;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(needle))
            hits.append(f.fileName());
    }
    return hits;
}

}

TEST(RealKeychain, ItemsRoundTrip)
{
    ASSERT_TRUE(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) << "run through run.sh";
    KeychainSecureStore store(testService());
    const QString secret = QStringLiteral("tok-Ωμέγα-Mật khẩu");

    SecureResult r = runTask(store.read(k(Keys::AUTH_DATA)));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.value, std::nullopt);

    r = runTask(store.write(k(Keys::AUTH_DATA), secret));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    r = runTask(store.read(k(Keys::AUTH_DATA)));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value, secret);

    r = runTask(store.write(k(Keys::AUTH_DATA), QStringLiteral("second")));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(runTask(store.read(k(Keys::AUTH_DATA))).value, QStringLiteral("second"));

    EXPECT_TRUE(runTask(store.remove(k(Keys::AUTH_DATA))).ok);
    EXPECT_EQ(runTask(store.read(k(Keys::AUTH_DATA))).value, std::nullopt);
    EXPECT_TRUE(runTask(store.remove(k(Keys::AUTH_DATA))).ok);   // already gone
}

TEST(RealKeychain, StoreKeepsSecretsAcrossRunsAndOutOfThePreferenceFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    AppConfig::setInstanceForTests(AppConfig::defaults());
    const QString ini = dir.filePath(QStringLiteral("prefs.ini"));
    const QString token = QStringLiteral("sess-REALKEYCHAIN-4711");
    const QString sudo = QStringLiteral("sudo-REALKEYCHAIN-0815");

    auto open = [&] {
        runTask(CacheUtil::initDataBase(std::make_shared<QSettingsPreferenceBackend>(ini),
                                        std::make_shared<KeychainSecureStore>(testService())));
    };
    open();
    EXPECT_TRUE(runTask(CacheUtil::setString(k(Keys::AUTH_DATA), token)));
    EXPECT_TRUE(runTask(CacheUtil::setString(k(Keys::MAC_SUDO_PWD), sudo)));
    EXPECT_TRUE(runTask(CacheUtil::setString(k(Keys::EMAIL), QStringLiteral("a@b.vn"))));

    open();   // the next run
    EXPECT_EQ(CacheUtil::getString(k(Keys::AUTH_DATA)), token);
    EXPECT_EQ(CacheUtil::getString(k(Keys::MAC_SUDO_PWD)), sudo);
    EXPECT_EQ(CacheUtil::getString(k(Keys::EMAIL)), QStringLiteral("a@b.vn"));

    runTask(CacheUtil::removeKey());
    open();
    EXPECT_EQ(CacheUtil::getString(k(Keys::MAC_SUDO_PWD)), std::nullopt);
    EXPECT_EQ(CacheUtil::getString(k(Keys::AUTH_DATA)), token);

    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    EXPECT_FALSE(raw.contains(token.toUtf8()));
    EXPECT_FALSE(raw.contains(CacheUtil::encode(token).toUtf8()));

    // Leave nothing behind in the keyring.
    KeychainSecureStore store(testService());
    EXPECT_TRUE(runTask(store.remove(k(Keys::AUTH_DATA))).ok);
}

TEST(NoBus, FailureIsQuickAndClear)
{
    ASSERT_FALSE(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"));
    KeychainSecureStore store(testService());
    QElapsedTimer clock;
    clock.start();
    const SecureResult r = runTask(store.write(k(Keys::AUTH_DATA), QStringLiteral("whatever")));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_FALSE(r.error.contains(QStringLiteral("whatever")));
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(NoBus, SecretsStayInMemoryAndNeverReachDiskInClear)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Everything a fallback could write to lies below this folder.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    AppConfig::setInstanceForTests(AppConfig::defaults());
    QLoggingCategory::setFilterRules(QStringLiteral("tovana.storage.debug=true"));
    g_log.clear();
    const QtMessageHandler previous = qInstallMessageHandler(capture);

    const QString ini = home.filePath(QStringLiteral("prefs.ini"));
    const QString token = QStringLiteral("sess-NOBUS-31337");
    const QString password = QStringLiteral("pw-NOBUS-2718");
    runTask(CacheUtil::initDataBase(std::make_shared<QSettingsPreferenceBackend>(ini),
                                    std::make_shared<KeychainSecureStore>(testService())));
    const bool savedToken = runTask(CacheUtil::setString(k(Keys::AUTH_DATA), token));
    const bool savedPassword = runTask(CacheUtil::setString(k(Keys::PASSWORD), password));
    runTask(CacheUtil::setString(k(Keys::EMAIL), QStringLiteral("a@b.vn")));
    qInstallMessageHandler(previous);

    EXPECT_FALSE(savedToken);
    EXPECT_FALSE(savedPassword);
    // Kept for this run.
    EXPECT_EQ(CacheUtil::getString(k(Keys::AUTH_DATA)), token);
    EXPECT_EQ(CacheUtil::getString(k(Keys::PASSWORD)), password);

    // Reported, one line per failed write, never with the value.
    EXPECT_EQ(g_log.filter(QStringLiteral("Secure store: could not save AUTH_DATA")).size(), 1);
    EXPECT_EQ(g_log.filter(QStringLiteral("Secure store: could not save password")).size(), 1);
    for (const QString &line : g_log) {
        EXPECT_FALSE(line.contains(token)) << line.toStdString();
        EXPECT_FALSE(line.contains(password)) << line.toStdString();
    }

    // Nothing in clear, nor enciphered, anywhere below the home folder.
    for (const QString &s : {token, password}) {
        EXPECT_EQ(filesContaining(home.path(), s.toUtf8()), QStringList()) << s.toStdString();
        EXPECT_EQ(filesContaining(home.path(), CacheUtil::encode(s).toUtf8()), QStringList()) << s.toStdString();
    }
    // The ordinary setting did reach its file.
    EXPECT_TRUE(QFile::exists(ini));
}
