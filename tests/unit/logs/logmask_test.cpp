// The last filter of every diagnostic line.
#include "storage/cacheutil.h"
#include "storage/keys.h"
#include "storage/logmask.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace tovana;

namespace {

// Each test gets an in-memory store; store writes a key and waits for the write to finish.
class LogMaskTest : public ::testing::Test {
protected:
    void SetUp() override { CacheUtil::useInMemoryForTests(); }
    static void store(const char *key, const QString &value)
    {
        testsupport::runTask(CacheUtil::setString(QString::fromLatin1(key), value));
    }
};

TEST_F(LogMaskTest, GenericShapesAreReplacedAndPrefixesStay)
{
    struct Case {
        QString in;
        QString out;
    };
    // URLs are cut to scheme, host and port unless they match a fixed panel endpoint with no query
    // or user info. Share links lose their user info, query and fragment, and a Base64 body
    // becomes <masked>. UUIDs, 32-digit hex in either case, credential-named JSON fields and
    // parameters, and bearer values are masked; ordinary lines pass unchanged.
    const std::vector<Case> cases{
        // A node-list URL: its path and query can hold the token.
        {"GetURL Error: Connection refused for https://panel.example.vn/api/v1/client/subscribe?token=sub-7",
         "GetURL Error: Connection refused for https://panel.example.vn"},
        {"GetURL Error: https://user:pw@panel.example.vn:8443/s/Z9sEcReT", "GetURL Error: https://panel.example.vn:8443"},
        // The panel's fixed endpoints keep their path; with a query or user info they do not.
        {"POST https://panel.example.vn/api/v3/passport/auth/login headers", "POST https://panel.example.vn/api/v3/passport/auth/login headers"},
        {"GET https://panel.example.vn/api/v3/user/info?auth_data=x", "GET https://panel.example.vn"},
        {"GET https://panel.example.vn/api/v3/tok-7f3a9", "GET https://panel.example.vn"},
        // Share links: user info gone; a Base64 body is not a host.
        {"Error Parse CFG: bad, trojan://pw-one@203.0.113.11:443?security=tls#Hanoi",
         "Error Parse CFG: bad, trojan://203.0.113.11:443"},
        {"x vmess://eyJ2IjoiMiIsImlkIjoiYWJjIn0= y", "x vmess://<masked> y"},
        {"Error Parse CFG: bad, vless://\u2026 (62 bytes)", "Error Parse CFG: bad, vless://\u2026 (62 bytes)"},
        {"ss://YWVzLTI1Ni1nY206cGFzcw@[2001:db8::1]:8388#n", "ss://[2001:db8::1]:8388"},
        {"ss://YWVzLTI1Ni1nY206cGFzc3dvcmQ", "ss://<masked>"},
        {"Log Desktop: Starting on socks5://127.0.0.1:10808", "Log Desktop: Starting on socks5://127.0.0.1:10808"},
        // UUIDs and MD5-shaped hex (the hardware id).
        {"Log Desktop: user 6f1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d rejected", "Log Desktop: user <uuid> rejected"},
        {"X-Hwid: 0123456789abcdef0123456789ABCDEF", "X-Hwid: <masked>"},
        // Credential-named fields and parameters, and bearer values.
        {R"(Data getSubs: {"token":"abc\"def","u":5,"password" : "p w"})",
         R"(Data getSubs: {"token":"<masked>","u":5,"password" : "<masked>"})"},
        {"login body auth_data=tok-lan-5e1&x=1", "login body auth_data=<masked>&x=1"},
        {"authorization: Bearer eyJhbGciOi.xyz", "authorization: Bearer <masked>"},
        // Ordinary lines stay as they are.
        {"VPN stopped", "VPN stopped"},
        {"Bypass IPs: 203.0.113.9, 203.0.113.10", "Bypass IPs: 203.0.113.9, 203.0.113.10"},
        {"PingCustom: Hanoi 01, true", "PingCustom: Hanoi 01, true"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LogMask::apply(c.in), c.out) << c.in.toStdString();
}

TEST_F(LogMaskTest, StoredSecretsAreMaskedWhereverTheyAppear)
{
    // Stored values are matched anywhere in the line, including in percent-encoded form, as
    // "matkhau%20123" shows.
    store(Keys::AUTH_DATA, QStringLiteral("tok-Lan-5e1QQ"));
    store(Keys::PASSWORD, QStringLiteral("matkhau 123"));
    store(Keys::MAC_SUDO_PWD, QStringLiteral("s3cr3t!sudo"));
    const QString line = LogMask::apply(
        QStringLiteral("a tok-Lan-5e1QQ b matkhau 123 c s3cr3t!sudo d matkhau%20123 e"));
    EXPECT_EQ(line, QStringLiteral("a <masked> b <masked> c <masked> d <masked> e"));

    // Forgotten secrets are no longer looked for.
    testsupport::runTask(CacheUtil::removeKey());
    EXPECT_EQ(LogMask::apply(QStringLiteral("s3cr3t!sudo")), QStringLiteral("s3cr3t!sudo"));
}

TEST_F(LogMaskTest, HeldSecretsAreMaskedWhileHeld)
{
    {
        // A Hold registers its secret for its own lifetime; the two-character value is too short
        // to be masked, and after the scope ends the held secret passes through again.
        LogMask::Hold hold(QStringLiteral("pw-one-longer"));
        LogMask::Hold tooShort(QStringLiteral("ab"));
        EXPECT_EQ(LogMask::apply(QStringLiteral("x pw-one-longer y ab")), QStringLiteral("x <masked> y ab"));
        EXPECT_TRUE(LogMask::knownSecrets().contains(QStringLiteral("pw-one-longer")));
    }
    EXPECT_EQ(LogMask::apply(QStringLiteral("x pw-one-longer")), QStringLiteral("x pw-one-longer"));
}

TEST_F(LogMaskTest, NoShapeLetsPartOfASecretThrough)
{
    struct Case {
        const char *gap;
        QString in;
        QString out;
    };
    // Each case names a way part of a secret could slip through: a link cut short by a known
    // secret, by a quote or by brackets; names ending in key, password, token or secret; secretKey
    // and shortId; the same names as parameters; and JSON escaped inside JSON.
    const std::vector<Case> cases{
        {"a known secret inside a link no longer cuts the link short",
         "link vless://tok-Lan-5e1QQ@203.0.113.9:443?pbk=Zr9Q2kLwXy&sid=5a1f#n end", "link vless://203.0.113.9:443 end"},
        {"a quote inside a link's query", R"(bad trojan://203.0.113.9:443?sni=a"pbk=Zr9Q2kLwXy x)", "bad trojan://203.0.113.9:443 x"},
        {"brackets and angle brackets inside a link", "u https://panel.example.vn/s/<T0k>[9]{x}|y^z`w rest",
         "u https://panel.example.vn rest"},
        {"names ending in key, password, token or secret",
         R"({"privateKey":"Wg1k","preSharedKey":"p5k","accessToken":"at","adminPassword":"ap","clientSecret":"cs","port":443})",
         R"({"privateKey":"<masked>","preSharedKey":"<masked>","accessToken":"<masked>","adminPassword":"<masked>","clientSecret":"<masked>","port":443})"},
        {"REALITY's secretKey and shortId", R"({"secretKey":"sk9","shortId":"5a1f","serverName":"a.example"})",
         R"({"secretKey":"<masked>","shortId":"<masked>","serverName":"a.example"})"},
        {"the same names as parameters", "refresh_token=rt9&apiKey=ak7&page=2", "refresh_token=<masked>&apiKey=<masked>&page=2"},
        {"JSON escaped inside a JSON string",
         R"(Log: {"config":"{"password":"p@ss \"w","port":1,"privateKey":"Wg1k"}"})",
         R"(Log: {"config":"{"password":"<masked>","port":1,"privateKey":"<masked>"}"})"},
    };
    // Held for the whole loop, so the first case has a known secret in the link's user info.
    LogMask::Hold known(QStringLiteral("tok-Lan-5e1QQ"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gap);
        EXPECT_EQ(LogMask::apply(c.in), c.out);
    }
}

TEST_F(LogMaskTest, TheCredentialsOfAConfigurationAreFoundByName)
{
    // credentialsIn collects the values of credential fields, including auth's "noauth", the user
    // id and shortId, but not addresses, encryption or any publicKey.
    const QString config = QStringLiteral(R"({
      "inbounds": [{"port": 10809, "protocol": "socks", "settings": {"auth": "noauth"}}],
      "outbounds": [
        {"protocol": "vless", "settings": {"vnext": [{"address": "a.example", "port": 443,
          "users": [{"id": "6f1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d", "encryption": "none"}]}]},
         "streamSettings": {"realitySettings": {"publicKey": "Zr9Q2kLwXy", "shortId": "5a1f"}}},
        {"protocol": "trojan", "settings": {"servers": [{"address": "b.example", "password": "Pw-7fQ2"}]}},
        {"protocol": "wireguard", "settings": {"secretKey": "yAnz5TF+lX=", "peers": [{"publicKey": "HIgo9x=",
          "preSharedKey": "psk-0001"}]}},
        {"protocol": "freedom", "tag": "direct"}
      ]})");
    QStringList found = LogMask::credentialsIn(config);
    found.sort();
    // Public keys are no secrets: they stay readable in a refusal.
    QStringList expected{"noauth", "6f1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d", "5a1f", "Pw-7fQ2", "yAnz5TF+lX=", "psk-0001"};
    expected.sort();
    EXPECT_EQ(found, expected);
    // Text that is not JSON yields nothing.
    EXPECT_TRUE(LogMask::credentialsIn(QStringLiteral("vless://not json")).isEmpty());
    // Short values mask nothing (they would mask ordinary words).
    EXPECT_TRUE(LogMask::credentialsIn(QStringLiteral(R"({"id": "7", "password": "abc"})")).isEmpty());
}

TEST_F(LogMaskTest, LongestSecretFirstSoThatNoPartIsLeft)
{
    // With the long secret replaced first, "[abcdefgh]" becomes "[<masked>]"; replacing "abcd"
    // first would leave "[<masked>efgh]", with the tail of the longer secret still visible.
    LogMask::Hold shortOne(QStringLiteral("abcd"));
    LogMask::Hold longOne(QStringLiteral("abcdefgh"));
    EXPECT_EQ(LogMask::apply(QStringLiteral("[abcdefgh]")), QStringLiteral("[<masked>]"));
}

}
