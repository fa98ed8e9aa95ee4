/*
 * Checks the payloadtext helpers and Utils::safeDecodeBase64. strictBase64Decode accepts only
 * padded text, standard or URL-safe, and throws FormatError on anything else. base64Encode must
 * round-trip through it. safeDecodeBase64 decodes only strict Base64 whose bytes are UTF-8, and
 * toUtf8Lossy replaces every malformed UTF-8 sequence.
 */
#include "account/payloadtext.h"
#include "links/errors.h"

#include <gtest/gtest.h>

using namespace tovana;

TEST(StrictBase64, AcceptsPaddedStandardAndUrlSafeText)
{
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"", ""},
        {"YQ==", "a"},
        {"YWI=", "ab"},
        {"YWJj", "abc"},
        {"-_8=", std::string("\xfb\xff")},
        {"+/8=", std::string("\xfb\xff")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(payloadtext::strictBase64Decode(c.in), c.out) << c.in;
}

TEST(StrictBase64, RejectsWhatIsNotStrict)
{
    // The rejected texts cover missing padding, too little or too much padding, trailing or
    // leading whitespace, '=' in the middle and a character outside both alphabets.
    for (const char *in : {"YQ", "YWI", "YQ=", "Y===", "YQ==\n", " YWJj", "YW=j", "YWJ$", "Y=Q="})
        EXPECT_THROW(payloadtext::strictBase64Decode(in), FormatError) << in;
}

TEST(StrictBase64, EncodeRoundTrips)
{
    for (std::string s : {"", "a", "ab", "abc", "abcd", "\x00\xff\x10"}) {
        EXPECT_EQ(payloadtext::strictBase64Decode(payloadtext::base64Encode(s)), s);
    }
}

TEST(SafeDecodeBase64, DecodesOnlyStrictBase64OfUtf8)
{
    EXPECT_EQ(Utils::safeDecodeBase64("dmxlc3M6Ly94"), "vless://x");
    // Unpadded Base64 is left as it is.
    EXPECT_EQ(Utils::safeDecodeBase64("dmxlc3M6Ly94eQ"), "dmxlc3M6Ly94eQ");
    // Base64 of bytes that are not UTF-8 is left as it is.
    EXPECT_EQ(Utils::safeDecodeBase64("//79"), "//79");
    EXPECT_EQ(Utils::safeDecodeBase64("vless://a@b:1#x"), "vless://a@b:1#x");
}

TEST(Utf8Lossy, ReplacesEveryMalformedSequence)
{
    EXPECT_EQ(payloadtext::toUtf8Lossy("a\xff" "b"), "a\xEF\xBF\xBD" "b");
    // A truncated three-byte sequence gives one replacement per byte, two in all, not one for the
    // whole sequence.
    EXPECT_EQ(payloadtext::toUtf8Lossy("\xe1\xba"), "\xEF\xBF\xBD\xEF\xBF\xBD");   // truncated sequence
    // An overlong two-byte form is also replaced byte by byte.
    EXPECT_EQ(payloadtext::toUtf8Lossy("\xc0\xaf"), "\xEF\xBF\xBD\xEF\xBF\xBD");   // overlong
    EXPECT_EQ(payloadtext::toUtf8Lossy("Vi\xe1\xbb\x87t"), "Vi\xe1\xbb\x87t");
}
