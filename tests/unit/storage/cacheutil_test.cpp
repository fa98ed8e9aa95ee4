/*
 * Tests CacheUtil, a preference cache that stores text values enciphered under enciphered key
 * names, keeps numbers and booleans in their native types, and keeps a few secret keys only in a
 * separate secure store. Each test installs the default AppConfig, whose prefs key and associated
 * data drive the cipher, and switches CacheUtil to in-memory backends whose persisted maps the
 * tests inspect. Writes change the in-memory copy at once and report whether the backend kept
 * them; reload reads the backends again. Decoding falls back to the stored text with one "Error
 * Decode:" line, and later tests cover foreign values, the server list format and writes that
 * outlive their dropped tasks.
 */
#include "links/errors.h"
#include "storage/appconfig.h"
#include "storage/cacheutil.h"
#include "storage/gcmcipher.h"
#include "storage/memorypreferencebackend.h"
#include "storage/memorysecurestore.h"

#include "logcapture.h"
#include "support/testsupport.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tovana;

namespace {

// Builds a key name from a Latin-1 literal, so Keys constants and ad hoc names are passed the same
// way.
QString k(const char *name) { return QString::fromLatin1(name); }

class CacheUtilTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The known answers below depend on the default prefs key and associated data, so every
        // test installs them.
        AppConfig::setInstanceForTests(AppConfig::defaults());
        // Gives each test fresh, empty in-memory backends.
        CacheUtil::useInMemoryForTests();
    }
    // dynamic_cast yields null once CacheUtil uses a backend of another type, as after
    // initDataBase with the slow store further down.
    MemoryPreferenceBackend *prefs() { return dynamic_cast<MemoryPreferenceBackend *>(CacheUtil::prefs()); }
    MemorySecureStore *secure() { return dynamic_cast<MemorySecureStore *>(CacheUtil::secure()); }
};

}

TEST_F(CacheUtilTest, EncodeMatchesKnownAnswers)
{
    // Same vectors as tests/data/storage/gcm_vectors.json, through the configured key.
    EXPECT_EQ(CacheUtil::encode(QString()), QStringLiteral("6tSsBsmJZgbtLaMnTP82wA=="));
    // Worked length: 9 bytes of text plus a 16-byte tag make 25 bytes, which Base64 writes as 36
    // characters with two padding signs; the empty text gives the tag alone, 24 characters.
    EXPECT_EQ(CacheUtil::encode(QStringLiteral("AUTH_DATA")), QStringLiteral("9ZuNSqXHloDtkd1maNdmKd0UfYA8FcN04w=="));
    EXPECT_EQ(CacheUtil::encode(QStringLiteral("Xin chào Việt Nam")),
              QStringLiteral("7Ke3IpnrFHTDW+AfimwQcE7O8USH//5/qgMzAQ/i5jW30CdF"));
}

TEST_F(CacheUtilTest, EncodedLengthFollowsBase64OfTextPlusTag)
{
    for (int n = 0; n <= 40; ++n) {
        const QString text(n, u'x');
        // Output length is Base64 of the UTF-8 text plus a 16-byte tag: for n = 5, 4 * ((5 + 16 +
        // 2) / 3) = 4 * 7 = 28 characters.
        EXPECT_EQ(CacheUtil::encode(text).size(), 4 * ((n + 16 + 2) / 3)) << n;
    }
}

TEST_F(CacheUtilTest, KeyNamesMapToStableDistinctStoredKeys)
{
    // Two near-spellings, one lower-cased and one with a trailing space, are added: names that
    // differ only that way must still give distinct stored keys.
    const char *names[] = {Keys::AUTH_DATA, Keys::EMAIL, Keys::PASSWORD, Keys::SUBSCRIBE_INFO, Keys::ACTIVE_SUB_ID,
                           Keys::DATA_LIST, Keys::CONNECTION_TYPE, Keys::KEY_THEME, Keys::KEY_LOCALE,
                           Keys::MAC_SUDO_PWD, Keys::DATA_INDEX, Keys::LOAD_BALANCING_PROFILE_INDEX,
                           Keys::DNS_CUSTOM, Keys::AUTO_UPDATE_MINUTES, Keys::TIME_SERVER, Keys::PING_USED_CONNECT,
                           Keys::TIME_LOGIN, Keys::TIME_CONNECTED, Keys::IS_LOGIN_WEB, Keys::ONBOARDED,
                           Keys::IS_AUTO_CONNECT, Keys::IS_AUTO_UPDATE_SERVER, Keys::IS_LOAD_BALANCED,
                           Keys::IS_OPTIMIZE_ROUTING, "data_list", "DATA_LIST "};
    QSet<QString> seen;
    for (const char *n : names) {
        const QString stored = CacheUtil::encode(k(n));
        // The same name must give the same stored key on every call, or values written earlier
        // could not be found.
        EXPECT_EQ(stored, CacheUtil::encode(k(n))) << n;
        EXPECT_FALSE(seen.contains(stored)) << n;
        seen.insert(stored);
    }
    // A fresh store (as in the next run) keeps finding the same key.
    const QString before = CacheUtil::encode(k(Keys::EMAIL));
    CacheUtil::useInMemoryForTests();
    EXPECT_EQ(CacheUtil::encode(k(Keys::EMAIL)), before);
}

TEST_F(CacheUtilTest, DecodeReturnsPlainTextOrTheStoredTextUnchanged)
{
    // Captures log output so each case can count its own "Error Decode:" lines.
    LogCapture log;
    const QString plain = QStringLiteral("Tiếng Việt có dấu");
    const QString sealed = CacheUtil::encode(plain);
    QString urlSafe = sealed;
    // Swapping '+' and '/' for '-' and '_' gives the URL-safe alphabet, which decode must accept
    // as well.
    urlSafe.replace(u'+', u'-').replace(u'/', u'_');
    QString tampered = sealed;
    // Changes the third character to 'A', or to 'B' if it already was 'A', so the text stays valid
    // Base64 but the tag check fails.
    tampered[2] = tampered[2] == u'A' ? u'B' : u'A';
    QString spaced = sealed;
    // A space inside the Base64 is not skipped; the stored text comes back unchanged.
    spaced.insert(4, u' ');

    // stored is what the backend holds (nullopt: nothing), expected is decode's result, and logs
    // says whether one "Error Decode:" line appears; only an absent value and a successful
    // deciphering stay silent, while every failure returns the stored text as it was.
    const struct {
        const char *what;
        std::optional<QString> stored;
        std::optional<QString> expected;
        bool logs;
    } cases[] = {
        {"absent", std::nullopt, std::nullopt, false},
        {"standard alphabet", sealed, plain, false},
        {"URL-safe alphabet", urlSafe, plain, false},
        {"empty text enciphered", CacheUtil::encode(QString()), QString(), false},
        {"plain text, not Base64", QStringLiteral("hello world"), QStringLiteral("hello world"), true},
        {"unpadded", sealed.left(sealed.indexOf(u'=')), sealed.left(sealed.indexOf(u'=')), true},
        {"Base64 shorter than a tag", QStringLiteral("YWJj"), QStringLiteral("YWJj"), true},
        {"failed tag check", tampered, tampered, true},
        {"whitespace inside", spaced, spaced, true},
        {"empty stored text", QString(), QString(), true},
    };
    for (const auto &c : cases) {
        // Cleared per case, so lines left by an earlier case are not counted.
        log.clear();
        EXPECT_EQ(CacheUtil::decode(c.stored), c.expected) << c.what;
        const QStringList lines = log.linesStartingWith(QStringLiteral("Error Decode: "));
        EXPECT_EQ(lines.size(), c.logs ? 1 : 0) << c.what;
    }
}

TEST_F(CacheUtilTest, DecodeReplacesMalformedUtf8)
{
    const AppConfig &cfg = AppConfig::instance();
    // Seals bytes that are not valid UTF-8 with the same key and associated data decode uses; each
    // of the two bad bytes comes back as U+FFFD.
    GcmCipher cipher(cfg.prefsKey.toUtf8(), cfg.prefsAssociatedData.toUtf8());
    const QString stored = QString::fromLatin1(cipher.encrypt(QByteArray("a\xff\xfe" "b")).toBase64());
    EXPECT_EQ(CacheUtil::decode(stored), QStringLiteral("a\uFFFD\uFFFDb"));
}

TEST_F(CacheUtilTest, TextValuesRoundTripEnciphered)
{
    const struct {
        const char *name;
        QString value;
    } cases[] = {
        {Keys::EMAIL, QStringLiteral("nguyen.van.a@example.vn")},
        {Keys::SUBSCRIBE_INFO, QStringLiteral(R"({"plan":{"name":"Gói Cơ Bản"},"u":1,"d":2})")},
        {Keys::KEY_LOCALE, QStringLiteral("vi")},
        {"custom", QStringLiteral("Đường dẫn: Hà Nội – Sài Gòn 🇻🇳")},
        {"empty", QString()},
        {"long", QString(5000, u'ế')},
    };
    // Each value must come back equal, and the raw entry under the enciphered key must equal
    // encode of the value, so a stored value is the same text on every write.
    for (const auto &c : cases) {
        EXPECT_TRUE(testsupport::runTask(CacheUtil::setString(k(c.name), c.value))) << c.name;
        const auto back = CacheUtil::getString(k(c.name));
        ASSERT_TRUE(back.has_value()) << c.name;
        EXPECT_EQ(*back, c.value) << c.name;
        const QVariant raw = prefs()->persisted().value(CacheUtil::encode(k(c.name)));
        EXPECT_EQ(raw.toString(), CacheUtil::encode(c.value)) << c.name;
    }
    // An empty value still stores 24 characters, the Base64 of the 16-byte tag alone.
    EXPECT_EQ(prefs()->persisted().value(CacheUtil::encode(k("empty"))).toString().size(), 24);
    // A name never written gives nullopt, not an empty string.
    EXPECT_EQ(CacheUtil::getString(k("never written")), std::nullopt);
}

TEST_F(CacheUtilTest, NumbersAndBooleansKeepTheirNativeType)
{
    // Covers zero, a negative number, a large one and the smallest qint64; each reads back
    // unchanged.
    for (qint64 v : {qint64(0), qint64(-1), qint64(660), qint64(1735689600123), std::numeric_limits<qint64>::min()}) {
        EXPECT_TRUE(testsupport::runTask(CacheUtil::setInt(k(Keys::TIME_SERVER), v)));
        EXPECT_EQ(CacheUtil::getInt(k(Keys::TIME_SERVER)), v);
    }
    const QVariant rawInt = prefs()->persisted().value(CacheUtil::encode(k(Keys::TIME_SERVER)));
    // The raw entry, here from the last write, is a native LongLong rather than text.
    EXPECT_EQ(rawInt.typeId(), QMetaType::LongLong);

    // getBool gives its default only while nothing is stored; once false is written, a default of
    // true no longer matters.
    EXPECT_FALSE(CacheUtil::getBool(k(Keys::ONBOARDED)));
    EXPECT_TRUE(CacheUtil::getBool(k(Keys::ONBOARDED), true));
    EXPECT_TRUE(testsupport::runTask(CacheUtil::setBool(k(Keys::ONBOARDED), true)));
    EXPECT_TRUE(CacheUtil::getBool(k(Keys::ONBOARDED)));
    EXPECT_TRUE(testsupport::runTask(CacheUtil::setBool(k(Keys::ONBOARDED), false)));
    EXPECT_FALSE(CacheUtil::getBool(k(Keys::ONBOARDED), true));
    EXPECT_EQ(prefs()->persisted().value(CacheUtil::encode(k(Keys::ONBOARDED))).typeId(), QMetaType::Bool);
    EXPECT_EQ(CacheUtil::getInt(k("never written")), std::nullopt);
}

TEST_F(CacheUtilTest, ForeignStoredValuesNeverCrash)
{
    // putRaw writes values as another writer, such as an INI-based backend, might have left them
    // under the enciphered key; every getter must cope without throwing.
    const QString key = CacheUtil::encode(k("foreign"));
    // Text holding a number or a boolean is parsed, 7.0 counts as an integer but 2.5 does not, a
    // list has no text form, and an unsigned value beyond qint64 has no integer form yet keeps its
    // full digits as text.
    const struct {
        const char *what;
        QVariant raw;
        std::optional<qint64> asInt;
        std::optional<bool> asBool;   // nullopt: the default comes back
        std::optional<QString> asText;
    } cases[] = {
        {"number as text (INI)", QStringLiteral("42"), 42, std::nullopt, QStringLiteral("42")},
        {"boolean as text (INI)", QStringLiteral("true"), std::nullopt, true, QStringLiteral("true")},
        {"word", QStringLiteral("abc"), std::nullopt, std::nullopt, QStringLiteral("abc")},
        {"native boolean", QVariant(true), std::nullopt, true, QStringLiteral("true")},
        {"native number", QVariant(qlonglong(5)), 5, std::nullopt, QStringLiteral("5")},
        {"fractional number", QVariant(2.5), std::nullopt, std::nullopt, QStringLiteral("2.5")},
        {"whole double", QVariant(7.0), 7, std::nullopt, QStringLiteral("7")},
        {"list", QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")}), std::nullopt, std::nullopt,
         std::nullopt},
        {"huge unsigned", QVariant(qulonglong(18446744073709551615ull)), std::nullopt, std::nullopt,
         QStringLiteral("18446744073709551615")},
    };
    for (const auto &c : cases) {
        prefs()->putRaw(key, c.raw);
        EXPECT_EQ(CacheUtil::getInt(k("foreign")), c.asInt) << c.what;
        // Reading with both defaults tells a value that was really parsed apart from one that fell
        // back to its default.
        EXPECT_EQ(CacheUtil::getBool(k("foreign"), false), c.asBool.value_or(false)) << c.what;
        EXPECT_EQ(CacheUtil::getBool(k("foreign"), true), c.asBool.value_or(true)) << c.what;
        EXPECT_EQ(CacheUtil::getString(k("foreign")), c.asText) << c.what;
    }
}

TEST_F(CacheUtilTest, SecretsGoToTheSecureStoreOnly)
{
    const struct {
        const char *name;
        QString value;
    } secrets[] = {
        {Keys::AUTH_DATA, QStringLiteral("tok-8f2d4c1e")},
        {Keys::PASSWORD, QStringLiteral("Mật khẩu 123")},
        {Keys::MAC_SUDO_PWD, QStringLiteral("admin-pw")},
    };
    for (const auto &s : secrets) {
        // These names count as secret: their values go to the secure store under the plain name,
        // and the preference backend gets neither value nor key.
        EXPECT_TRUE(CacheUtil::isSecretKey(k(s.name)));
        EXPECT_TRUE(testsupport::runTask(CacheUtil::setString(k(s.name), s.value)));
        EXPECT_EQ(CacheUtil::getString(k(s.name)), s.value);
        EXPECT_EQ(secure()->items().value(k(s.name)), s.value);
    }
    EXPECT_TRUE(prefs()->persisted().isEmpty());
    EXPECT_TRUE(prefs()->keys().isEmpty());
}

TEST_F(CacheUtilTest, RemoveKeyDeletesOnlyTheSudoPassword)
{
    testsupport::runTask(CacheUtil::setString(k(Keys::AUTH_DATA), QStringLiteral("tok")));
    testsupport::runTask(CacheUtil::setString(k(Keys::PASSWORD), QStringLiteral("pw")));
    testsupport::runTask(CacheUtil::setString(k(Keys::MAC_SUDO_PWD), QStringLiteral("sudo")));
    testsupport::runTask(CacheUtil::setString(k(Keys::EMAIL), QStringLiteral("a@b.c")));
    testsupport::runTask(CacheUtil::setBool(k(Keys::IS_LOGIN_WEB), true));

    // removeKey deletes only MAC_SUDO_PWD, from memory and from the secure store; the other
    // secrets and preferences stay.
    testsupport::runTask(CacheUtil::removeKey());

    EXPECT_EQ(CacheUtil::getString(k(Keys::MAC_SUDO_PWD)), std::nullopt);
    EXPECT_FALSE(secure()->items().contains(k(Keys::MAC_SUDO_PWD)));
    EXPECT_EQ(CacheUtil::getString(k(Keys::AUTH_DATA)), QStringLiteral("tok"));
    EXPECT_EQ(CacheUtil::getString(k(Keys::PASSWORD)), QStringLiteral("pw"));
    EXPECT_EQ(CacheUtil::getString(k(Keys::EMAIL)), QStringLiteral("a@b.c"));
    EXPECT_TRUE(CacheUtil::getBool(k(Keys::IS_LOGIN_WEB)));
}

TEST_F(CacheUtilTest, OpeningLoadsSecretsIntoMemory)
{
    auto prefsBackend = std::make_shared<MemoryPreferenceBackend>();
    auto store = std::make_shared<MemorySecureStore>();
    store->putRaw(k(Keys::AUTH_DATA), QStringLiteral("stored-token"));
    store->putRaw(k(Keys::MAC_SUDO_PWD), QStringLiteral("stored-sudo"));
    // initDataBase copies the secure store's values into memory, so getString, which returns
    // without waiting, sees them at once; PASSWORD was not stored and gives nullopt.
    testsupport::runTask(CacheUtil::initDataBase(prefsBackend, store));
    EXPECT_EQ(CacheUtil::getString(k(Keys::AUTH_DATA)), QStringLiteral("stored-token"));
    EXPECT_EQ(CacheUtil::getString(k(Keys::MAC_SUDO_PWD)), QStringLiteral("stored-sudo"));
    EXPECT_EQ(CacheUtil::getString(k(Keys::PASSWORD)), std::nullopt);
}

TEST_F(CacheUtilTest, ReloadSeesAnotherWritersToken)
{
    testsupport::runTask(CacheUtil::setString(k(Keys::AUTH_DATA), QStringLiteral("ours")));
    testsupport::runTask(CacheUtil::setString(k(Keys::PASSWORD), QStringLiteral("pw")));

    // putRaw changes the store directly, as another writer would; after reload AUTH_DATA follows
    // the store while PASSWORD keeps the value held in memory.
    secure()->putRaw(k(Keys::AUTH_DATA), QStringLiteral("theirs"));
    secure()->putRaw(k(Keys::PASSWORD), QStringLiteral("other-pw"));
    testsupport::runTask(CacheUtil::reload());
    EXPECT_EQ(CacheUtil::getString(k(Keys::AUTH_DATA)), QStringLiteral("theirs"));
    EXPECT_EQ(CacheUtil::getString(k(Keys::PASSWORD)), QStringLiteral("pw"));

    // Signed out elsewhere: the token is gone here too.
    secure()->removeRaw(k(Keys::AUTH_DATA));
    // A token removed from the store is removed from memory on reload.
    testsupport::runTask(CacheUtil::reload());
    EXPECT_EQ(CacheUtil::getString(k(Keys::AUTH_DATA)), std::nullopt);

    // An unreadable store keeps what memory holds.
    testsupport::runTask(CacheUtil::setString(k(Keys::AUTH_DATA), QStringLiteral("kept")));
    // While the store fails, reload keeps the token held in memory instead of clearing it.
    secure()->setFailing(true);
    testsupport::runTask(CacheUtil::reload());
    EXPECT_EQ(CacheUtil::getString(k(Keys::AUTH_DATA)), QStringLiteral("kept"));
}

TEST_F(CacheUtilTest, RefusedWriteReportsFalseButReadsSeeIt)
{
    testsupport::runTask(CacheUtil::setBool(k(Keys::IS_LOAD_BALANCED), false));
    // With writes refused, each setter returns false, but the in-memory copy takes the new value
    // right away.
    prefs()->setRefuseWrites(true);
    EXPECT_FALSE(testsupport::runTask(CacheUtil::setBool(k(Keys::IS_LOAD_BALANCED), true)));
    EXPECT_FALSE(testsupport::runTask(CacheUtil::setString(k(Keys::EMAIL), QStringLiteral("x@y.z"))));
    EXPECT_FALSE(testsupport::runTask(CacheUtil::setInt(k(Keys::DATA_INDEX), 3)));
    // The in-memory copy changed at once...
    EXPECT_TRUE(CacheUtil::getBool(k(Keys::IS_LOAD_BALANCED)));
    EXPECT_EQ(CacheUtil::getString(k(Keys::EMAIL)), QStringLiteral("x@y.z"));
    // ...the platform kept what it had.
    CacheUtil::reload();
    // The backend still holds the false written before writes were refused, and no email at all.
    EXPECT_FALSE(CacheUtil::getBool(k(Keys::IS_LOAD_BALANCED)));
    EXPECT_EQ(CacheUtil::getString(k(Keys::EMAIL)), std::nullopt);
}

TEST_F(CacheUtilTest, FailingSecureStoreKeepsSecretInMemoryAndNeverInClear)
{
    LogCapture log;
    // With the secure store failing, the write reports false and the token stays only in memory;
    // the preference backend stays empty, and one log line names the key.
    secure()->setFailing(true);
    EXPECT_FALSE(testsupport::runTask(CacheUtil::setString(k(Keys::AUTH_DATA), QStringLiteral("tok-abc"))));
    EXPECT_EQ(CacheUtil::getString(k(Keys::AUTH_DATA)), QStringLiteral("tok-abc"));
    EXPECT_TRUE(prefs()->persisted().isEmpty());
    const QStringList lines = log.linesStartingWith(QStringLiteral("Secure store: could not save AUTH_DATA"));
    EXPECT_EQ(lines.size(), 1);
}

TEST_F(CacheUtilTest, ServerListIsStoredAsArrayOfObjectTexts)
{
    // With no list stored, getList gives an empty JSON array instead of throwing.
    EXPECT_EQ(CacheUtil::getList(), nlohmann::ordered_json::array());
    std::vector<Server> list(2);
    list[0].name = "Hà Nội 01";
    list[0].data = "vmess://abc";
    list[0].flag = "VN";
    list[1].name = "Tokyo";
    list[1].ping = 120;
    // Each server becomes its own JSON object text inside a JSON array stored under DATA_LIST; the
    // keys come in the order name, info, data, flag, ping, with unset fields written as null.
    EXPECT_TRUE(testsupport::runTask(CacheUtil::setList(list)));

    const auto stored = nlohmann::ordered_json::parse(CacheUtil::getString(k(Keys::DATA_LIST))->toStdString());
    ASSERT_TRUE(stored.is_array());
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_TRUE(stored[0].is_string());
    EXPECT_EQ(stored[0].get<std::string>(),
              R"({"name":"Hà Nội 01","info":null,"data":"vmess://abc","flag":"VN","ping":null})");
    EXPECT_EQ(CacheUtil::getList(), stored);
}

TEST_F(CacheUtilTest, StoredListTextIsTheLibrarysArrayOfServerTexts)
{
    // The stored text is exactly the JSON array of every server's text as
    // the JSON library writes it, malformed UTF-8 replaced, non-ASCII kept.
    std::vector<Server> list(4);
    list[0] = {"Hà Nội \"01\"", "Gói\tVIP", "vless://u@h:443?a=1#H%C3%A0", "VN", 87};
    // Invalid UTF-8, a NUL byte, a control character, a backslash, a slash, quotes, a tab and an
    // emoji test how the text is escaped.
    list[1].name = std::string("bad \xC3 lead \xED\xA0\x80");
    list[1].data = std::string("nul ") + std::string(1, '\0') + " \x01 \\ /";
    list[2].flag = "🇯🇵";
    EXPECT_TRUE(testsupport::runTask(CacheUtil::setList(list)));

    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    // dump with ensure_ascii false keeps non-ASCII as it is, and error_handler_t::replace writes
    // U+FFFD for invalid UTF-8 instead of throwing.
    for (const Server &server : list)
        array.push_back(server.toMap().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    const std::string expected = array.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    EXPECT_EQ(CacheUtil::getString(k(Keys::DATA_LIST))->toStdString(), expected);
    // And it is enciphered exactly as any other text value of that content.
    EXPECT_EQ(prefs()->value(CacheUtil::encode(k(Keys::DATA_LIST))).toString(),
              CacheUtil::encode(QString::fromStdString(expected)));

    // An empty list is stored as the text "[]" rather than left absent.
    EXPECT_TRUE(testsupport::runTask(CacheUtil::setList({})));
    EXPECT_EQ(CacheUtil::getString(k(Keys::DATA_LIST)), QStringLiteral("[]"));
}

TEST_F(CacheUtilTest, GetListRejectsWhatIsNotAJsonArray)
{
    const struct {
        const char *what;
        QString text;
        bool enciphered;
    } cases[] = {
        {"object", QStringLiteral("{\"a\":1}"), true},
        {"number", QStringLiteral("5"), true},
        {"not JSON", QStringLiteral("[1,"), true},
        {"empty text", QString(), true},
        {"plain words in clear", QStringLiteral("not a list"), false},
    };
    for (const auto &c : cases) {
        // Each case is written raw under DATA_LIST, enciphered or in clear; whatever decodes to
        // something other than a JSON array makes getList throw FormatError.
        prefs()->putRaw(CacheUtil::encode(k(Keys::DATA_LIST)), c.enciphered ? CacheUtil::encode(c.text) : c.text);
        EXPECT_THROW(CacheUtil::getList(), FormatError) << c.what;
    }
    // An array stored in clear by some earlier means is still read.
    prefs()->putRaw(CacheUtil::encode(k(Keys::DATA_LIST)), QStringLiteral("[\"{}\"]"));
    EXPECT_EQ(CacheUtil::getList().size(), 1u);
}

namespace {

// A credential store that answers after a timer, like the keychain does.
class SlowSecureStore : public SecureStore {
public:
    // Shared, so the log outlives the store: each coroutine copies the pointer before it suspends,
    // and the test keeps its own copy after dropping the store.
    std::shared_ptr<QStringList> written = std::make_shared<QStringList>();
    // Reads answer at once, with an empty result.
    QCoro::Task<SecureResult> read(QString) override { co_return SecureResult{true, std::nullopt, {}}; }
    QCoro::Task<SecureResult> write(QString name, QString value) override
    {
        // Copied into the coroutine frame before the await, because the store object may be gone
        // by the time the timer fires.
        auto log = written;
        QTimer timer;
        timer.setSingleShot(true);
        // A 30 ms delay keeps the writes pending while the test drops its tasks and replaces the
        // store.
        timer.start(30);
        co_await timer;
        log->append(name + u'=' + value);
        co_return SecureResult{true, std::nullopt, {}};
    }
    QCoro::Task<SecureResult> remove(QString name) override
    {
        auto log = written;
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(30);
        co_await timer;
        log->append(u'-' + name);
        co_return SecureResult{true, std::nullopt, {}};
    }
};

// Runs the event loop for up to 5 s, waiting at most 20 ms per pass, until done holds; it returns
// either way, so the expectation that follows reports a timeout.
void spinUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}

}

TEST_F(CacheUtilTest, DroppedWritesStillComplete)
{
    auto store = std::make_shared<SlowSecureStore>();
    auto written = store->written;
    testsupport::runTask(CacheUtil::initDataBase(std::make_shared<MemoryPreferenceBackend>(), store));

    {
        // Temporaries for the arguments: nothing may refer to them after the call.
        (void)CacheUtil::setString(QStringLiteral("AUTH") + QStringLiteral("_DATA"), QStringLiteral("t-1"));
        (void)CacheUtil::setString(k(Keys::PASSWORD), QString(QStringLiteral("p-1")));
        (void)CacheUtil::removeKey();
    }
    // The three tasks were dropped without being awaited and their argument temporaries are
    // already destroyed, yet memory already holds the token and the writes go on.
    EXPECT_EQ(CacheUtil::getString(k(Keys::AUTH_DATA)), QStringLiteral("t-1"));
    // The store may be replaced while the writes are under way; they finish on the old one.
    store.reset();
    // CacheUtil moves to fresh in-memory backends while the slow writes are still pending.
    CacheUtil::useInMemoryForTests();
    spinUntil([&] { return written->size() == 3; });
    // All three finish on the slow store in the order they were issued, the removal from removeKey
    // last.
    EXPECT_EQ(*written, (QStringList{QStringLiteral("AUTH_DATA=t-1"), QStringLiteral("password=p-1"),
                                     QStringLiteral("-mac_sudo_pwd")}));
}
