/*
 * Checks the low-level text helpers and the ShareUri parser that share links rely on: form
 * decoding, strict percent decoding, decimal integer parsing and splitting. Each test feeds
 * literal inputs and compares the result with an expected value or an expected exception type.
 */
#include "links/errors.h"
#include "links/shareuri.h"
#include "links/textcodec.h"

#include <gtest/gtest.h>

namespace textcodec = tovana::textcodec;
using tovana::ShareUri;

namespace {

TEST(TextCodec, FormDecodingFollowsHtmlRules)
{
    // Traced: "a" appears twice and the later "2" wins; "+" becomes a space while "%2B" stays a
    // literal plus; "flag" without "=" maps to an empty value; the pair with an empty name and the
    // empty piece between "&&" are dropped.
    const auto map = textcodec::decodeForm("a=1&b=x+y%2Bz&flag&a=2&=skipped&&c=&d=%E2%9C%93");
    const std::map<std::string, std::string> expected{
        {"a", "2"}, {"b", "x y+z"}, {"flag", ""}, {"c", ""}, {"d", "\xE2\x9C\x93"}};
    EXPECT_EQ(map, expected);
}

TEST(TextCodec, PercentDecodeErrors)
{
    // Bad hex digits and a truncated escape are argument errors, but a complete escape such as %FF
    // raises FormatError, so callers can tell the two failures apart.
    EXPECT_THROW(textcodec::percentDecode("%zz"), tovana::InvalidArgument);
    EXPECT_THROW(textcodec::percentDecode("abc%4"), tovana::InvalidArgument);
    EXPECT_THROW(textcodec::percentDecode("%FF"), tovana::FormatError);
    // Unlike form decoding, plain percent decoding leaves "+" untouched.
    EXPECT_EQ(textcodec::percentDecode("a+b%20c"), "a+b c");
}

TEST(TextCodec, ParseIntAcceptsOnlyDecimalIntegers)
{
    // Surrounding spaces and an explicit sign are accepted; hex, fractions and trailing letters
    // are not. At the limits, INT64_MAX parses but one more yields nullopt, and INT64_MIN parses
    // even though its magnitude exceeds INT64_MAX.
    const std::pair<const char *, std::optional<std::int64_t>> cases[] = {
        {"443", 443}, {" 8 ", 8}, {"-3", -3}, {"+7", 7}, {"", std::nullopt}, {"-", std::nullopt},
        {"0x10", std::nullopt}, {"4.5", std::nullopt}, {"12a", std::nullopt},
        {"9223372036854775807", INT64_MAX}, {"9223372036854775808", std::nullopt},
        {"-9223372036854775808", INT64_MIN}, {"99999999999999999999999", std::nullopt},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(textcodec::parseInt(text), expected) << text;
}

TEST(TextCodec, SplitKeepsEmptyPieces)
{
    // Adjacent separators give an empty piece, whitespace inside a piece is kept, and an empty
    // input yields one empty string rather than an empty vector.
    EXPECT_EQ(textcodec::split("a,,b, c", ','), (std::vector<std::string>{"a", "", "b", " c"}));
    EXPECT_EQ(textcodec::split("", ','), (std::vector<std::string>{""}));
}

TEST(ShareUri, ComponentsAsWritten)
{
    // One link exercises every component at once: escaped user info, a bracketed IPv6 host, an
    // explicit port, a path, a query, and a fragment mixing "+" and "%20".
    const auto uri = ShareUri::parse("vless://us%40er:pa%3Ass@[2001:db8::1]:8443/p?x=1#My+Node%20%F0%9F%9A%80");
    EXPECT_EQ(uri.scheme(), "vless");
    // User info is returned percent-encoded exactly as written and the host loses its brackets,
    // while the remark is decoded with "+" read as a space.
    EXPECT_EQ(uri.userInfo(), "us%40er:pa%3Ass");
    EXPECT_EQ(uri.host(), "2001:db8::1");
    EXPECT_EQ(uri.port(), 8443);
    EXPECT_EQ(uri.query(), "x=1");
    EXPECT_EQ(uri.remark(), "My Node \xF0\x9F\x9A\x80");
}

TEST(ShareUri, DefaultsAndRawRemarks)
{
    // Without a port the default 443 applies; an empty port after ":" gives 443 as well.
    const auto plain = ShareUri::parse("trojan://pw@host.example");
    EXPECT_EQ(plain.port(), 443);
    EXPECT_FALSE(plain.hasQuery());
    EXPECT_EQ(plain.remark(), "");
    EXPECT_EQ(ShareUri::parse("trojan://pw@h:").port(), 443);
    // Node lists often carry unescaped names; the fragment is escaped before parsing.
    EXPECT_EQ(ShareUri::parse("trojan://pw@h:1#Vi\xE1\xBB\x87t Nam 100% #2").remark(), "Vi\xE1\xBB\x87t Nam 100% #2");
}

TEST(ShareUri, RejectsWhatIsNotAUri)
{
    // Each input must raise InvalidArgument: a space in the host, letters in the port, a port
    // above 65535, an unclosed bracket, a bad escape in the query, spaces in the user info or
    // path, no scheme, and unescaped non-ASCII bytes in the query.
    const char *bad[] = {
        "vless://id@ho st:443", "vless://id@host:44a3", "vless://id@host:70000", "vless://id@[::1:443",
        "vless://id@host:443?a=%zz", "vless://i d@host", "vless://id@host/pa th", "no scheme at all",
        "vless://id@host:443?a=\xC3\xA9",
    };
    for (const char *text : bad)
        EXPECT_THROW(ShareUri::parse(text), tovana::InvalidArgument) << text;
}

}
