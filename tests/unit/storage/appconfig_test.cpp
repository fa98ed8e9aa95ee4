/*
 * Tests how AppConfig assembles its settings from built-in defaults, from a JSON file named by
 * TOVANA_CONFIG_FILE, and from environment variables that override both. Each test points the
 * config file into its own temporary folder and clears the overriding variables through EnvGuard,
 * which puts the earlier environment back when the fixture is destroyed, so no test sees another's
 * settings. Malformed files and invalid fields fall back to the defaults, with log lines that
 * never contain the rejected text. The last test swaps the shared instance that other code reads
 * through instance().
 */
#include "storage/appconfig.h"
#include "storage/gcmcipher.h"

#include "logcapture.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tovana;

namespace {

// Sets environment variables for one test and restores them afterwards.
class EnvGuard {
public:
    // set and unset both record the variable's first value before changing it, so the destructor
    // restores what was there before the test, however many times the test changes it.
    void set(const char *name, const QByteArray &value)
    {
        remember(name);
        qputenv(name, value);
    }
    void unset(const char *name)
    {
        remember(name);
        qunsetenv(name);
    }
    ~EnvGuard()
    {
        // A name that was absent beforehand is unset again rather than set to an empty value.
        for (const auto &[name, old] : m_saved) {
            if (old)
                qputenv(name.constData(), *old);
            else
                qunsetenv(name.constData());
        }
    }

private:
    void remember(const char *name)
    {
        // Only the first call for a name records it; a later call would otherwise save the test's
        // own value as the one to restore.
        for (const auto &s : m_saved)
            if (s.first == name)
                return;
        // qEnvironmentVariableIsSet tells an unset variable from one set to empty, so both cases
        // come back exactly as they were.
        m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};

class AppConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("config.json"));
        // Points AppConfig::load at a file in this test's folder; the file does not exist until
        // writeFile creates it.
        env.set("TOVANA_CONFIG_FILE", file.toLocal8Bit());
        // Clears the variables that would override the file, so results do not depend on the
        // surrounding environment; EnvGuard restores any that were set.
        for (const char *v : {"TOVANA_PANEL_BASE_URL", "TOVANA_PREFS_KEY", "TOVANA_SERVICE_DOMAINS",
                              "TOVANA_HOTLINES", "TOVANA_APP_BUILD_NUMBER", "TOVANA_PUBLIC_IP_URL"})
            env.unset(v);
    }
    void writeFile(const QByteArray &text)
    {
        QFile f(file);
        // Truncate makes a shorter text fully replace a longer one written earlier in the same
        // test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QTemporaryDir dir;
    QString file;
    // Declared last, so it is destroyed first: the environment is restored before the temporary
    // folder is removed.
    EnvGuard env;
};

}

TEST_F(AppConfigTest, DefaultsHaveTheRequiredForms)
{
    const AppConfig c = AppConfig::defaults();
    EXPECT_EQ(c.prefsKey, QStringLiteral("kelvorantisquame6274019385716243"));
    // The length is counted in UTF-8 bytes, not characters.
    EXPECT_EQ(c.prefsKey.toUtf8().size(), 32);
    EXPECT_EQ(c.prefsAssociatedData.size(), 7);
    EXPECT_EQ(c.encodeKey, QStringLiteral("trivenhaql9473826139475820746318"));
    EXPECT_EQ(c.encodeAssociatedData.size(), 14);
    EXPECT_EQ(c.encodeCiphertext.size(), 36);

    const QUrl panel(c.panelBaseUrl);
    // The base URL carries no path of its own.
    EXPECT_EQ(panel.scheme(), QStringLiteral("https"));
    EXPECT_TRUE(panel.path().isEmpty());
    EXPECT_EQ(QUrl(c.connectivityCheckUrl).path(), QStringLiteral("/generate_204"));
    for (const QString &url : {c.publicIpUrl, c.privacyPolicyUrl, c.productWebsite, c.zaloLink, c.telegramLink,
                               c.whatsappLink, c.blockedVideoPrefix})
        EXPECT_EQ(QUrl(url).scheme(), QStringLiteral("https")) << url.toStdString();
    EXPECT_TRUE(QUrl(c.zaloLink).host().contains(QStringLiteral("zalo")));
    EXPECT_EQ(QUrl(c.telegramLink).host(), QStringLiteral("t.me"));
    EXPECT_TRUE(QUrl(c.whatsappLink).host().contains(QStringLiteral("whatsapp")));
    // Exactly three hotlines, in this country order.
    ASSERT_EQ(c.hotlines.size(), 3);
    EXPECT_EQ(c.hotlines[0].country, QStringLiteral("RU"));
    EXPECT_EQ(c.hotlines[1].country, QStringLiteral("VN"));
    EXPECT_EQ(c.hotlines[2].country, QStringLiteral("VN"));
}

TEST_F(AppConfigTest, BuiltInCiphertextDecipherToThePayloadPassword)
{
    const AppConfig c = AppConfig::defaults();
    GcmCipher cipher(c.encodeKey.toUtf8(), c.encodeAssociatedData.toUtf8());
    // The password is recorded in tests/data/storage/gcm_kat.py.
    EXPECT_EQ(cipher.decrypt(QByteArray::fromBase64(c.encodeCiphertext.toLatin1())), QByteArray("Lv9#qTz2mRw"));
}

TEST_F(AppConfigTest, HiddenTextTableHoldsSixteenDistinctInvisibleCharacters)
{
    // AbortOnBase64DecodingErrors turns any invalid input into an empty result instead of a
    // partial decode, which the next assertion catches.
    const auto decoded = QByteArray::fromBase64Encoding(AppConfig::defaults().hiddenTextTable.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    ASSERT_TRUE(decoded);
    const QList<uint> chars = QString::fromUtf8(*decoded).toUcs4();
    ASSERT_EQ(chars.size(), 16);
    // Sixteen code points, all distinct, and each a format character or a non-spacing mark, so
    // none of them shows when placed in text.
    EXPECT_EQ(QSet<uint>(chars.begin(), chars.end()).size(), 16);
    for (uint c : chars) {
        const auto cat = QChar::category(char32_t(c));
        EXPECT_TRUE(cat == QChar::Other_Format || cat == QChar::Mark_NonSpacing) << std::hex << c;
    }
}

TEST_F(AppConfigTest, ZoneListIsRuThenThirtyFourSortedEntries)
{
    // Thirty-five entries: domain:ru first, then 34 in sorted order, all distinct and all carrying
    // the domain: prefix; the std form starts with the same entry.
    const QStringList zones = AppConfig::defaults().zoneList();
    ASSERT_EQ(zones.size(), 35);
    EXPECT_EQ(zones.first(), QStringLiteral("domain:ru"));
    const QStringList rest = zones.mid(1);
    EXPECT_TRUE(std::is_sorted(rest.begin(), rest.end()));
    EXPECT_EQ(QSet<QString>(zones.begin(), zones.end()).size(), 35);
    for (const char *fixed : {"domain:su", "domain:tatar", "domain:xn--d1acj3b", "domain:xn--p1ai", "domain:moscow"})
        EXPECT_TRUE(rest.contains(QString::fromLatin1(fixed))) << fixed;
    for (const QString &z : zones)
        EXPECT_TRUE(z.startsWith(QStringLiteral("domain:"))) << z.toStdString();
    EXPECT_EQ(AppConfig::defaults().zoneListStd().front(), "domain:ru");
}

TEST_F(AppConfigTest, EnvironmentWinsOverFileWinsOverDefaults)
{
    // The file sets five fields and the environment overrides only the base URL, losing its
    // trailing slash; domains without a prefix gain domain: while one that has it is not doubled,
    // and the hotline country is upper-cased.
    writeFile(R"({"panelBaseUrl":"https://file.example.org///","publicIpUrl":"https://ip.file.example/json",
                 "appBuildNumber":42,"serviceDomains":["a.example","domain:b.example"],
                 "hotlines":[{"display":"1","dial":"+1","country":"vn"}]})");
    env.set("TOVANA_PANEL_BASE_URL", "http://127.0.0.1:8443/");

    const AppConfig c = AppConfig::load();
    EXPECT_EQ(c.panelBaseUrl, QStringLiteral("http://127.0.0.1:8443"));            // environment
    EXPECT_EQ(c.publicIpUrl, QStringLiteral("https://ip.file.example/json"));      // file
    EXPECT_EQ(c.connectivityCheckUrl, AppConfig::defaults().connectivityCheckUrl); // default
    EXPECT_EQ(c.appBuildNumber, 42);
    EXPECT_EQ(c.serviceDomains, (QStringList{QStringLiteral("domain:a.example"), QStringLiteral("domain:b.example")}));
    ASSERT_EQ(c.hotlines.size(), 1);
    EXPECT_EQ(c.hotlines[0].country, QStringLiteral("VN"));

    // Environment lists are comma separated with spaces trimmed, and the build number is parsed
    // from text, overriding the file's number.
    env.set("TOVANA_SERVICE_DOMAINS", "x.example, y.example");
    env.set("TOVANA_APP_BUILD_NUMBER", "7");
    const AppConfig e = AppConfig::load();
    EXPECT_EQ(e.serviceDomains, (QStringList{QStringLiteral("domain:x.example"), QStringLiteral("domain:y.example")}));
    EXPECT_EQ(e.appBuildNumber, 7);
}

TEST_F(AppConfigTest, ADemoSignInComesFromTheEnvironmentOnly)
{
    // Sign-in prefill values in the file are ignored; only the environment supplies them, trimmed
    // of surrounding spaces.
    writeFile(R"({"prefillEmail":"file@example.com","prefillPassword":"from-the-file"})");
    EXPECT_EQ(AppConfig::load().prefillEmail, QString());
    EXPECT_EQ(AppConfig::load().prefillPassword, QString());
    env.set("TOVANA_PREFILL_EMAIL", " demo@example.com ");
    env.set("TOVANA_PREFILL_PASSWORD", "tovana-demo");
    const AppConfig c = AppConfig::load();
    EXPECT_EQ(c.prefillEmail, QStringLiteral("demo@example.com"));
    EXPECT_EQ(c.prefillPassword, QStringLiteral("tovana-demo"));
}

TEST_F(AppConfigTest, MalformedFileIsReportedOnceAndIgnored)
{
    const char *secret = "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz";
    // Invalid JSON, an array where an object is expected, and an unterminated string: each yields
    // all defaults and exactly one "AppConfig: ignoring" line that does not echo the file's
    // content.
    for (const QByteArray &text : {QByteArray(R"({"prefsKey":"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", oops})"),
                                   QByteArray(R"(["prefsKey","zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"])"),
                                   QByteArray("\"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz")}) {
        writeFile(text);
        LogCapture log;
        const AppConfig c = AppConfig::load();
        EXPECT_EQ(c.prefsKey, AppConfig::defaults().prefsKey);
        EXPECT_EQ(c.panelBaseUrl, AppConfig::defaults().panelBaseUrl);
        const QStringList lines = log.lines();
        ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("AppConfig: ignoring")));
        EXPECT_FALSE(lines[0].contains(QLatin1String(secret)));
    }
}

TEST_F(AppConfigTest, InvalidValuesAreIgnoredFieldByField)
{
    // Six fields are rejected, among them a short key, associated data longer than the built-in
    // one, an ftp URL and a number where text belongs; each gives one log line, and the one valid
    // key is taken.
    writeFile(R"({"prefsKey":"too-short-secret","prefsAssociatedData":"eight888","encodeCiphertext":"abc",
                 "hiddenTextTable":"YWJj","panelBaseUrl":"ftp://x","connectivityCheckUrl":7,
                 "encodeKey":"0123456789abcdef0123456789abcdef"})");
    LogCapture log;
    const AppConfig c = AppConfig::load();
    const AppConfig d = AppConfig::defaults();
    EXPECT_EQ(c.prefsKey, d.prefsKey);
    EXPECT_EQ(c.prefsAssociatedData, d.prefsAssociatedData);
    EXPECT_EQ(c.encodeCiphertext, d.encodeCiphertext);
    EXPECT_EQ(c.hiddenTextTable, d.hiddenTextTable);
    EXPECT_EQ(c.panelBaseUrl, d.panelBaseUrl);
    EXPECT_EQ(c.connectivityCheckUrl, d.connectivityCheckUrl);
    EXPECT_EQ(c.encodeKey, QStringLiteral("0123456789abcdef0123456789abcdef"));   // valid: taken
    EXPECT_EQ(log.lines().size(), 6);
    for (const QString &line : log.lines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("too-short-secret"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("eight888"))) << line.toStdString();
    }
}

TEST_F(AppConfigTest, InstanceCanBeReplacedForTests)
{
    // setInstanceForTests changes what instance() returns until resetInstanceForTests; with no
    // file or environment set, instance() then matches the defaults again.
    AppConfig custom = AppConfig::defaults();
    custom.panelBaseUrl = QStringLiteral("http://127.0.0.1:9");
    AppConfig::setInstanceForTests(custom);
    EXPECT_EQ(AppConfig::instance().panelBaseUrl, QStringLiteral("http://127.0.0.1:9"));
    AppConfig::resetInstanceForTests();
    EXPECT_EQ(AppConfig::instance().panelBaseUrl, AppConfig::defaults().panelBaseUrl);
}
