/*
 * Tests StrictBase64, which decodes both the standard and the URL-safe alphabets, even mixed in
 * one string. It accepts only padded input whose length is a multiple of four, with no whitespace
 * or foreign characters, and throws FormatError otherwise. encode always writes the standard
 * alphabet with padding.
 */
#include "links/errors.h"
#include "storage/strictbase64.h"

#include <gtest/gtest.h>

using tovana::FormatError;
using tovana::StrictBase64;

TEST(StrictBase64, AcceptsBothAlphabetsWithPadding)
{
    // These five bytes encode to text that holds + and / in the standard form and - and _ in the
    // URL-safe form, so both alphabets are exercised.
    const QByteArray bytes = QByteArray::fromHex("fbff3e00fa");
    const struct {
        const char *text;
        QByteArray expected;
    } cases[] = {
        {"", QByteArray()},
        {"+/8+APo=", bytes},        // standard
        {"-_8-APo=", bytes},        // URL-safe
        {"-/8+APo=", bytes},        // both at once
        {"YQ==", "a"},
        {"YWI=", "ab"},
        {"YWJj", "abc"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StrictBase64::decode(QString::fromLatin1(c.text)).toHex(), c.expected.toHex()) << c.text;
}

TEST(StrictBase64, RejectsBadLengthPaddingAndCharacters)
{
    const char *cases[] = {
        "YQ",          // unpadded
        "YWI",         // unpadded
        "Y",           // length 1
        "YQ=",         // padding short
        "Y===",        // three padding characters
        "====",
        "YQ==YQ==",    // padding in the middle
        "Y=Q=",
        "YW I",        // space
        "YWJj\n",      // line feed
        "YWJj\r\nYWJj",
        "\tYWJj",
        "YW*j",        // character outside both alphabets
        "YWJ.",
        "hello world",
    };
    for (const char *c : cases)
        EXPECT_THROW(StrictBase64::decode(QString::fromUtf8(c)), FormatError) << '"' << c << '"';
    // A non-ASCII character between valid ones also throws.
    EXPECT_THROW(StrictBase64::decode(u"YWÄj"), FormatError);
}

TEST(StrictBase64, EncodeIsStandardPadded)
{
    EXPECT_EQ(StrictBase64::encode(QByteArray::fromHex("fbff3e00fa")), QStringLiteral("+/8+APo="));
    EXPECT_EQ(StrictBase64::encode("a"), QStringLiteral("YQ=="));
}
