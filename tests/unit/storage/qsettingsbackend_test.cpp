/*
 * Tests the INI-backed QSettingsPreferenceBackend on its own and under CacheUtil. The fixture
 * gives each test an empty temporary folder and default configuration; open() re-initialises
 * CacheUtil over a given file with a fresh in-memory secure store, as a new run would. The tests
 * cover keys that QSettings would read as groups, values kept across reopening, the rule that
 * writes from another instance or process show only after reload, failing writes, and on Unix the
 * permission bits of the file and of the folders it creates.
 */
#include "storage/appconfig.h"
#include "storage/cacheutil.h"
#include "storage/memorysecurestore.h"
#include "storage/qsettingspreferencebackend.h"

#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

using namespace tovana;
using testsupport::runTask;

namespace {

QString k(const char *name) { return QString::fromLatin1(name); }

class QSettingsBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Resetting the configuration first keeps the keys CacheUtil uses from depending on an
        // earlier test.
        AppConfig::setInstanceForTests(AppConfig::defaults());
        ini = dir.filePath(QStringLiteral("prefs.ini"));
    }
    void open(const QString &path)
    {
        runTask(CacheUtil::initDataBase(std::make_shared<QSettingsPreferenceBackend>(path),
                                        std::make_shared<MemorySecureStore>()));
    }
    QTemporaryDir dir;
    QString ini;
};

}

TEST_F(QSettingsBackendTest, KeysWithGroupSeparatorsRoundTrip)
{
    // QSettings treats '/' as a group separator and gives '\\' and '%' special meaning in INI
    // keys; each of these must still come back as its own key. "Ab" and "aB" check that keys
    // differ by case.
    const QString keys[] = {QStringLiteral("a/b"), QStringLiteral("/lead"), QStringLiteral("trail/"),
                            QStringLiteral("x//y"), QStringLiteral("a\\b"), QStringLiteral("%2F"),
                            QStringLiteral("p%q"), QStringLiteral("+/=="), QStringLiteral("Ab"),
                            QStringLiteral("aB")};
    {
        // Scoped so that the writing instance is gone before a second instance reads the same file
        // back.
        QSettingsPreferenceBackend backend(ini);
        int i = 0;
        for (const QString &key : keys)
            EXPECT_TRUE(runTask(backend.setValue(key, i++))) << key.toStdString();
    }
    QSettingsPreferenceBackend again(ini);
    // Exactly ten keys means that no two were merged and no group produced an extra entry.
    EXPECT_EQ(again.keys().size(), int(std::size(keys)));
    int i = 0;
    for (const QString &key : keys) {
        EXPECT_TRUE(again.contains(key)) << key.toStdString();
        EXPECT_EQ(again.value(key).toInt(), i++) << key.toStdString();
    }
}

TEST_F(QSettingsBackendTest, TypesSurviveTheIniFile)
{
    open(ini);
    runTask(CacheUtil::setString(k(Keys::EMAIL), QStringLiteral("người.dùng@example.vn")));
    // An empty string must come back as empty, not as a missing value.
    runTask(CacheUtil::setString(k(Keys::SUBSCRIBE_INFO), QString()));
    // Larger than 2^31, so a 32-bit round trip would change it.
    runTask(CacheUtil::setInt(k(Keys::TIME_SERVER), 1735689600123));
    runTask(CacheUtil::setInt(k(Keys::DATA_INDEX), -1));
    runTask(CacheUtil::setBool(k(Keys::ONBOARDED), true));
    runTask(CacheUtil::setBool(k(Keys::IS_OPTIMIZE_ROUTING), false));

    // A fresh CacheUtil over the same file reads only what reached the disk.
    open(ini);   // as the next run would
    EXPECT_EQ(CacheUtil::getString(k(Keys::EMAIL)), QStringLiteral("người.dùng@example.vn"));
    EXPECT_EQ(CacheUtil::getString(k(Keys::SUBSCRIBE_INFO)), QString());
    EXPECT_EQ(CacheUtil::getInt(k(Keys::TIME_SERVER)), 1735689600123);
    EXPECT_EQ(CacheUtil::getInt(k(Keys::DATA_INDEX)), -1);
    EXPECT_TRUE(CacheUtil::getBool(k(Keys::ONBOARDED)));
    // The default of true means the check passes only when the stored false is actually read.
    EXPECT_FALSE(CacheUtil::getBool(k(Keys::IS_OPTIMIZE_ROUTING), true));

    // Neither key names nor text values appear in clear on disk.
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    // Only the encoded key names and values may reach the file.
    for (const char *clear : {"email", "ONBOARDED", "TIME_SERVER", "example.vn"})
        EXPECT_FALSE(raw.contains(clear)) << clear;
}

TEST_F(QSettingsBackendTest, ReloadShowsAnotherInstancesWrites)
{
    QSettingsPreferenceBackend reader(ini);
    QSettingsPreferenceBackend writer(ini);
    EXPECT_TRUE(runTask(writer.setValue(QStringLiteral("k/1"), QStringLiteral("v1"))));
    // The reader keeps its loaded copy, so the write stays hidden until reload().
    EXPECT_FALSE(reader.contains(QStringLiteral("k/1")));
    reader.reload();
    EXPECT_EQ(reader.value(QStringLiteral("k/1")).toString(), QStringLiteral("v1"));

    EXPECT_TRUE(runTask(writer.remove(QStringLiteral("k/1"))));
    reader.reload();
    EXPECT_FALSE(reader.contains(QStringLiteral("k/1")));
}

TEST_F(QSettingsBackendTest, ValueWrittenByAnotherProcessIsReadAfterReload)
{
    open(ini);
    // Opened before the helper writes, so the store has already loaded an empty file.
    EXPECT_EQ(CacheUtil::getString(k(Keys::EMAIL)), std::nullopt);

    QProcess writer;
    // STORAGE_PREFS_WRITER names the helper program; it gets the file, an email and index 4, and
    // writes them along with ONBOARDED as true.
    writer.start(QStringLiteral(STORAGE_PREFS_WRITER),
                 {ini, QStringLiteral("hai.bà.trưng@example.vn"), QStringLiteral("4")});
    // Waits 15 seconds, which is longer than the helper's own 10-second limit, after which the
    // helper exits with code 3.
    ASSERT_TRUE(writer.waitForFinished(15000));
    ASSERT_EQ(writer.exitStatus(), QProcess::NormalExit);
    // The helper exits with 0 only when all three of its writes were accepted.
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();

    EXPECT_EQ(CacheUtil::getString(k(Keys::EMAIL)), std::nullopt);   // not before reload
    CacheUtil::reload();
    EXPECT_EQ(CacheUtil::getString(k(Keys::EMAIL)), QStringLiteral("hai.bà.trưng@example.vn"));
    EXPECT_EQ(CacheUtil::getInt(k(Keys::DATA_INDEX)), 4);
    EXPECT_TRUE(CacheUtil::getBool(k(Keys::ONBOARDED)));
}

TEST_F(QSettingsBackendTest, UnwritableFileReportsFailure)
{
    // The parent of the file is a regular file: nothing can be created there.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A regular file sits where the parent folder should be, so the INI file can never be created.
    open(blocker + QStringLiteral("/prefs.ini"));
    EXPECT_FALSE(runTask(CacheUtil::setString(k(Keys::EMAIL), QStringLiteral("a@b.c"))));
    EXPECT_FALSE(runTask(CacheUtil::setBool(k(Keys::IS_LOAD_BALANCED), true)));
    // The in-memory copy holds the values for this run.
    EXPECT_EQ(CacheUtil::getString(k(Keys::EMAIL)), QStringLiteral("a@b.c"));
    EXPECT_TRUE(CacheUtil::getBool(k(Keys::IS_LOAD_BALANCED)));
}

#ifdef Q_OS_UNIX

namespace {

// The permission bits of `path`, or -1 when it is missing.
int modeOf(const QString &path)
{
    struct stat st {};
    // lstat reads a symbolic link itself instead of its target; the mask keeps the permission bits
    // together with the setuid, setgid and sticky bits.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

}

TEST_F(QSettingsBackendTest, TheFileAndTheFoldersItCreatesAreOwnerOnly)
{
    const QString file = dir.filePath(QStringLiteral("made/here/prefs.ini"));
    QSettingsPreferenceBackend backend(file);
    // Reading alone writes nothing.
    EXPECT_EQ(modeOf(file), -1);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("made"))), -1);

    ASSERT_TRUE(runTask(backend.setValue(QStringLiteral("email"), QStringLiteral("a@b.c"))));
    // Every folder the backend creates, not only the nearest one, is owner-only.
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("made"))), 0700);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("made/here"))), 0700);
    EXPECT_EQ(modeOf(file), 0600);

    // Each write replaces the file; it stays owner-only, removals included.
    ASSERT_TRUE(runTask(backend.setValue(QStringLiteral("index"), 3)));
    EXPECT_EQ(modeOf(file), 0600);
    ASSERT_TRUE(runTask(backend.remove(QStringLiteral("email"))));
    EXPECT_EQ(modeOf(file), 0600);
    // A fresh instance still reads "index", so removing "email" kept the other entries.
    EXPECT_EQ(QSettingsPreferenceBackend(file).value(QStringLiteral("index")).toInt(), 3);
}

TEST_F(QSettingsBackendTest, AnOpenFileIsMadeOwnerOnlyAtTheNextWriteAndItsGivenFolderKept)
{
    // A file an earlier version left readable by all, in a folder the caller chose.
    const QString folder = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    const QString file = folder + QStringLiteral("/prefs.ini");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // QSettings reads keys under [General] with no group, so this entry appears as "kept".
        f.write("[General]\nkept=1\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);

    QSettingsPreferenceBackend backend(file);
    EXPECT_EQ(backend.value(QStringLiteral("kept")).toInt(), 1);
    ASSERT_TRUE(runTask(backend.setValue(QStringLiteral("email"), QStringLiteral("a@b.c"))));
    EXPECT_EQ(modeOf(file), 0600);
    // The file is tightened, but a folder the caller supplied keeps its own mode.
    EXPECT_EQ(modeOf(folder), 0755);
    // Replacing the file kept the entry written before the backend was opened.
    EXPECT_EQ(QSettingsPreferenceBackend(file).value(QStringLiteral("kept")).toInt(), 1);
}

TEST_F(QSettingsBackendTest, TheNativeStoresFolderIsOwnerOnly)
{
    // The native store under a scratch configuration root; restored afterwards.
    const QString previous = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Points QSettings' native user store at the scratch folder for this test.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    // Restores the path in its destructor, so it runs even when an ASSERT leaves the test early.
    struct Restore {
        QString path;
        ~Restore() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path); }
    } restore{previous};

    // The default constructor uses the native store, whose path this test has just redirected.
    QSettingsPreferenceBackend backend;
    const QString file = backend.fileName();
    ASSERT_TRUE(file.startsWith(dir.path())) << file.toStdString();
    const QString folder = QFileInfo(file).absolutePath();
    // An application folder an earlier run made readable by all.
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);

    ASSERT_TRUE(runTask(backend.setValue(QStringLiteral("email"), QStringLiteral("a@b.c"))));
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(file), 0600);
}

#endif
