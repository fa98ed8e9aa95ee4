/*
 * Checks EncodeUtil's two decoders against producers of their input that live outside it. The
 * static decodeAES256 must open a fixture sealed with the OpenSSL command line and anything that
 * PayloadLayers::encrypt seals. On bad input it must throw FormatError. An EncodeUtil built from
 * Settings decodes their ciphertext and, when that fails, returns the ciphertext text unchanged.
 */
#include "account/encodeutil.h"
#include "fixtures.h"
#include "links/errors.h"
#include "payloadlayers.h"
#include "storage/appconfig.h"

#include <gtest/gtest.h>

using namespace tovana;

TEST(DecodeAES256, OpensTheFixtureMadeWithOpenSslCommandLine)
{
    // The encrypted fixture holds the Base64 text of nodes.txt, not its raw bytes, so the expected
    // value is Base64-encoded before comparing.
    const std::string plain = EncodeUtil::decodeAES256(accounttest::fixture("nodes.encrypted.txt"), accounttest::kFixturePassword);
    EXPECT_EQ(plain, panelsim::PayloadLayers::base64(accounttest::fixture("nodes.txt")));
}

TEST(DecodeAES256, RoundTripsWithThePanelsEncoder)
{
    // Empty text, one byte, exactly one 16-byte AES block and multi-byte UTF-8 with an emoji cover
    // the padding edges and non-ASCII text.
    for (const std::string text : {std::string(), std::string("a"), std::string(16, 'x'), std::string("Tiếng Việt 🇻🇳")}) {
        const std::string sealed = panelsim::PayloadLayers::encrypt(text, "pw");
        EXPECT_EQ(EncodeUtil::decodeAES256(sealed, "pw"), text);
    }
}

TEST(DecodeAES256, FailsOnWrongPasswordOrBrokenData)
{
    const std::string sealed = panelsim::PayloadLayers::encrypt("some node list", "right");
    EXPECT_THROW(EncodeUtil::decodeAES256(sealed, "wrong"), FormatError);
    EXPECT_THROW(EncodeUtil::decodeAES256(sealed.substr(0, sealed.size() - 4), "right"), FormatError);  // length
    EXPECT_THROW(EncodeUtil::decodeAES256("AAAA", "right"), FormatError);                               // under 16 bytes
    EXPECT_THROW(EncodeUtil::decodeAES256(panelsim::PayloadLayers::base64(std::string(16, '\0')), "right"),
                 FormatError);                                                                           // IV only
    EXPECT_THROW(EncodeUtil::decodeAES256("vless://not-base64", "right"), FormatError);
}

TEST(DecodeAES256, ReplacesMalformedUtf8InThePlainText)
{
    const std::string sealed = panelsim::PayloadLayers::encrypt("ok\xff", "pw");
    // 0xFF cannot appear in UTF-8, so it becomes EF BF BD, the UTF-8 form of U+FFFD, rather than
    // raising an error.
    EXPECT_EQ(EncodeUtil::decodeAES256(sealed, "pw"), "ok\xEF\xBF\xBD");
}

TEST(EncodeUtilDecode, RecoversThePasswordItWasGiven)
{
    EncodeUtil::Settings settings{"0123456789abcdef0123456789abcdef", "assoc-data-14c", {}};
    settings.ciphertext = EncodeUtil::encodePassword("node-pass", settings);
    EXPECT_EQ(EncodeUtil(settings).decode(), "node-pass");
}

TEST(EncodeUtilDecode, FallsBackToTheCiphertextText)
{
    EncodeUtil::Settings settings{"0123456789abcdef0123456789abcdef", "assoc-data-14c", {}};
    settings.ciphertext = EncodeUtil::encodePassword("node-pass", settings);
    EncodeUtil::Settings wrongData = settings;
    wrongData.associatedData = "other-data-14c";
    // Changing only the associated data makes decoding fail, and decode() then hands back the
    // ciphertext instead of throwing.
    EXPECT_EQ(EncodeUtil(wrongData).decode(), settings.ciphertext);
    EncodeUtil::Settings notBase64 = settings;
    notBase64.ciphertext = "not base64!";
    EXPECT_EQ(EncodeUtil(notBase64).decode(), "not base64!");
}

TEST(EncodeUtilDecode, TheBuiltInValuesGiveAPassword)
{
    const auto settings = EncodeUtil::settingsFrom(AppConfig::defaults());
    const std::string password = EncodeUtil(settings).decode();
    // The result differs from the ciphertext, which shows the built-in values really decrypt
    // instead of reaching the fallback.
    EXPECT_NE(password, settings.ciphertext);
    EXPECT_FALSE(password.empty());
}
