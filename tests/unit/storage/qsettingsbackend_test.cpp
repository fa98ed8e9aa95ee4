#include "storage/appconfig.h"
#include "storage/cacheutil.h"
#include "storage/memorysecurestore.h"
#include "storage/qsettingspreferencebackend.h"

#include "support/testsupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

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
    const QString keys[] = {QStringLiteral("a/b"), QStringLiteral("/lead"), QStringLiteral("trail/"),
                            QStringLiteral("x//y"), QStringLiteral("a\\b"), QStringLiteral("%2F"),
                            QStringLiteral("p%q"), QStringLiteral("+/=="), QStringLiteral("Ab"),
                            QStringLiteral("aB")};
    {
        QSettingsPreferenceBackend backend(ini);
        int i = 0;
        for (const QString &key : keys)
            EXPECT_TRUE(runTask(backend.setValue(key, i++))) << key.toStdString();
    }
    QSettingsPreferenceBackend again(ini);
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
    runTask(CacheUtil::setString(k(Keys::SUBSCRIBE_INFO), QString()));
    runTask(CacheUtil::setInt(k(Keys::TIME_SERVER), 1735689600123));
    runTask(CacheUtil::setInt(k(Keys::DATA_INDEX), -1));
    runTask(CacheUtil::setBool(k(Keys::ONBOARDED), true));
    runTask(CacheUtil::setBool(k(Keys::IS_OPTIMIZE_ROUTING), false));

    open(ini);   // as the next run would
    EXPECT_EQ(CacheUtil::getString(k(Keys::EMAIL)), QStringLiteral("người.dùng@example.vn"));
    EXPECT_EQ(CacheUtil::getString(k(Keys::SUBSCRIBE_INFO)), QString());
    EXPECT_EQ(CacheUtil::getInt(k(Keys::TIME_SERVER)), 1735689600123);
    EXPECT_EQ(CacheUtil::getInt(k(Keys::DATA_INDEX)), -1);
    EXPECT_TRUE(CacheUtil::getBool(k(Keys::ONBOARDED)));
    EXPECT_FALSE(CacheUtil::getBool(k(Keys::IS_OPTIMIZE_ROUTING), true));

    // Neither key names nor text values appear in clear on disk.
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    for (const char *clear : {"email", "ONBOARDED", "TIME_SERVER", "example.vn"})
        EXPECT_FALSE(raw.contains(clear)) << clear;
}

TEST_F(QSettingsBackendTest, ReloadShowsAnotherInstancesWrites)
{
    QSettingsPreferenceBackend reader(ini);
    QSettingsPreferenceBackend writer(ini);
    EXPECT_TRUE(runTask(writer.setValue(QStringLiteral("k/1"), QStringLiteral("v1"))));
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
    EXPECT_EQ(CacheUtil::getString(k(Keys::EMAIL)), std::nullopt);

    QProcess writer;
    writer.start(QStringLiteral(STORAGE_PREFS_WRITER),
                 {ini, QStringLiteral("hai.bà.trưng@example.vn"), QStringLiteral("4")});
    ASSERT_TRUE(writer.waitForFinished(15000));
    ASSERT_EQ(writer.exitStatus(), QProcess::NormalExit);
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
    open(blocker + QStringLiteral("/prefs.ini"));
    EXPECT_FALSE(runTask(CacheUtil::setString(k(Keys::EMAIL), QStringLiteral("a@b.c"))));
    EXPECT_FALSE(runTask(CacheUtil::setBool(k(Keys::IS_LOAD_BALANCED), true)));
    // The in-memory copy holds the values for this run.
    EXPECT_EQ(CacheUtil::getString(k(Keys::EMAIL)), QStringLiteral("a@b.c"));
    EXPECT_TRUE(CacheUtil::getBool(k(Keys::IS_LOAD_BALANCED)));
}
