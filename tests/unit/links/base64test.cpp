#include "linktestutil.h"

#include "links/errors.h"
#include "links/safebase64.h"

#include <gtest/gtest.h>

using tovana::FormatError;
using tovana::Utils::safeBase64Decode;

namespace {

struct DecodeCase {
    const char *name;
    std::string input;
    std::string expected;
};

void PrintTo(const DecodeCase &c, std::ostream *os)
{
    *os << c.name;
}

class SafeBase64Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(SafeBase64Decode, DecodesTolerantForms)
{
    EXPECT_EQ(safeBase64Decode(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SafeBase64Decode,
    ::testing::Values(
        DecodeCase{"padded", "aGVsbG8=", "hello"},
        // Length 6 gets two "=", length 8 none.
        DecodeCase{"lengthSixGetsTwoPads", "aGVsbA", "hell"},
        DecodeCase{"lengthEightNoPad", "aGVsbG8h", "hello!"},
        DecodeCase{"urlSafeAlphabet", linktest::base64("\xEF\xBF\xBE?>", true, false), "\xEF\xBF\xBE?>"},
        DecodeCase{"standardAlphabet", linktest::base64("\xEF\xBF\xBE?>"), "\xEF\xBF\xBE?>"},
        DecodeCase{"empty", "", ""},
        DecodeCase{"utf8Text", linktest::base64("Vi\xE1\xBB\x87t Nam"), "Vi\xE1\xBB\x87t Nam"}),
    [](const auto &info) { return info.param.name; });

TEST(SafeBase64DecodeErrors, RejectsWithFormatError)
{
    const std::string bad[] = {
        "a",             // one character left over after padding
        "abcde",         // 5 characters: "abcde===" is not Base64
        "ab c",          // space
        "a=bc",          // padding in the middle
        "ab!d",          // outside both alphabets
        "/w==",          // 0xFF is not UTF-8
        "7aCA",          // an encoded UTF-16 surrogate (ED A0 80)
        std::string("ab\0d", 4),
    };
    for (const auto &text : bad)
        EXPECT_THROW(safeBase64Decode(text), FormatError) << text;
}

}
