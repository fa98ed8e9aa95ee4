/*
 * Checks that the storage layer never writes a secret or a key into the log. The test sends known
 * secrets through CacheUtil on its normal paths, on damaged stored values, on a failing credential
 * store, on an unwritable INI file and on bad configuration. It then checks that each failure was
 * logged at least a few times, so the check that follows cannot pass on an empty log. Finally it
 * scans every captured line for the secrets and for the default keys and associated data from
 * AppConfig.
 */
#include "storage/appconfig.h"
#include "storage/cacheutil.h"
#include "storage/memorypreferencebackend.h"
#include "storage/memorysecurestore.h"
#include "storage/qsettingspreferencebackend.h"
#include "storage/settings.h"

#include "logcapture.h"
#include "support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tovana;
using testsupport::runTask;

namespace {
// Turns a Keys name constant into a QString key.
QString k(const char *name) { return QString::fromLatin1(name); }
}

// Drives the store through its normal paths and its failures and checks that
// no log line carries a secret or a key.
TEST(StorageLog, NoLineHoldsASecretOrAKey)
{
    const QString token = QStringLiteral("sess-7Hq2ZkP0wXv9");
    const QString password = QStringLiteral("Mk-Bí-Mật-42");
    const QString sudo = QStringLiteral("sudo-R3dW1ne");
    // 32 characters long, which is the length the configuration accepts for a key.
    const QString customKey = QStringLiteral("Qp8sLm2vXz7nRt4yWc1bHd6kJf3gNa0e");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Created before any store call, so every message from initialisation onward is recorded.
    LogCapture log;

    // Default configuration, so the default keys and data listed as forbidden at the end are the
    // ones actually in use.
    AppConfig::setInstanceForTests(AppConfig::defaults());
    auto prefs = std::make_shared<MemoryPreferenceBackend>();
    auto secure = std::make_shared<MemorySecureStore>();
    // Put into the secure store before initialisation, so the start-up read also handles the
    // token.
    secure->putRaw(k(Keys::AUTH_DATA), token);
    runTask(CacheUtil::initDataBase(prefs, secure));

    // Normal writes and reads.
    runTask(CacheUtil::setString(k(Keys::AUTH_DATA), token));
    runTask(WebHelper::setPassword(password));
    runTask(CacheUtil::setString(k(Keys::MAC_SUDO_PWD), sudo));
    EXPECT_EQ(CacheUtil::getString(k(Keys::AUTH_DATA)), token);

    // Secrets stored in clear under ordinary keys, and damaged enciphered values.
    prefs->putRaw(CacheUtil::encode(k(Keys::ACTIVE_SUB_ID)), token);
    prefs->putRaw(CacheUtil::encode(k(Keys::EMAIL)), password + QStringLiteral("=="));
    // Changing the first character of the encoded form damages the enciphered value, so decoding
    // must fail and be logged.
    prefs->putRaw(CacheUtil::encode(k(Keys::SUBSCRIBE_INFO)), CacheUtil::encode(sudo).replace(0, 1, u'Z'));
    prefs->putRaw(CacheUtil::encode(k(Keys::DATA_LIST)), sudo);
    EXPECT_EQ(CacheUtil::getString(k(Keys::ACTIVE_SUB_ID)), token);
    CacheUtil::getString(k(Keys::EMAIL));
    CacheUtil::getString(k(Keys::SUBSCRIBE_INFO));
    // A list entry holding plain text gives an empty list instead of the text.
    EXPECT_TRUE(Utils::getListData().empty());

    // A failing credential store.
    secure->setFailing(true);
    runTask(CacheUtil::setString(k(Keys::AUTH_DATA), token));
    runTask(CacheUtil::setString(k(Keys::PASSWORD), password));
    runTask(CacheUtil::setString(k(Keys::MAC_SUDO_PWD), sudo));
    runTask(CacheUtil::removeKey());
    // Initialises again while the store is still failing, so the start-up read fails as well.
    runTask(CacheUtil::initDataBase(prefs, secure));

    // A preference file that cannot be written.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The INI path lies under a regular file, so every write to it fails.
    runTask(CacheUtil::initDataBase(
        std::make_shared<QSettingsPreferenceBackend>(blocker.fileName() + QStringLiteral("/p.ini")), secure));
    runTask(CacheUtil::setString(k(Keys::EMAIL), password));

    // Keys from configuration, good and bad.
    const QString file = dir.filePath(QStringLiteral("config.json"));
    QFile cfg(file);
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    // The JSON is cut off after the two keys, so parsing fails while the file still holds the
    // custom key and the token.
    cfg.write(QStringLiteral("{\"prefsKey\":\"%1\",\"encodeKey\":\"%2\", broken").arg(customKey, token).toUtf8());
    cfg.close();
    qputenv("TOVANA_CONFIG_FILE", file.toLocal8Bit());
    qputenv("TOVANA_PREFS_KEY", token.toUtf8());                 // wrong length
    qputenv("TOVANA_ENCODE_KEY", customKey.toUtf8());            // accepted
    qputenv("TOVANA_ENCODE_ASSOCIATED_DATA", sudo.toUtf8());     // wrong length
    const AppConfig loaded = AppConfig::load();
    // Cleared right after loading, so later tests see no leftover overrides.
    qunsetenv("TOVANA_CONFIG_FILE");
    qunsetenv("TOVANA_PREFS_KEY");
    qunsetenv("TOVANA_ENCODE_KEY");
    qunsetenv("TOVANA_ENCODE_ASSOCIATED_DATA");
    // The valid environment key is taken even though the file and the other two overrides are
    // rejected.
    EXPECT_EQ(loaded.encodeKey, customKey);

    const QStringList lines = log.lines();
    // The failures were really reported.
    EXPECT_GE(log.linesStartingWith(QStringLiteral("Error Decode: ")).size(), 3);
    EXPECT_GE(log.linesStartingWith(QStringLiteral("Secure store: ")).size(), 4);
    EXPECT_GE(log.linesStartingWith(QStringLiteral("AppConfig: ")).size(), 3);

    const AppConfig d = AppConfig::defaults();
    // Includes the defaults, so a line that prints the key or data actually in use also fails.
    const QString forbidden[] = {token, password, sudo, customKey, d.prefsKey, d.encodeKey,
                                 d.prefsAssociatedData, d.encodeAssociatedData, d.encodeCiphertext};
    for (const QString &line : lines)
        for (const QString &secret : forbidden)
            EXPECT_FALSE(line.contains(secret)) << "log line holds a secret: " << line.toStdString();
}
