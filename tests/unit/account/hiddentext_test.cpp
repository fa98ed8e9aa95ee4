/*
 * Checks giaima, which turns hidden text back into the bytes it hides, using a table given as
 * Base64. The fixture must decode to the encrypted fixture. Panel-hidden text must decode back,
 * and HiddenText::encode must produce the same text as the panel. Each fault must surface as a
 * FormatError with its own message.
 */
#include "account/hiddentext.h"
#include "fixtures.h"
#include "links/errors.h"
#include "payloadlayers.h"

#include <gtest/gtest.h>

using namespace tovana;

namespace {

// Gives the message of the FormatError that giaima throws, or "no failure" when it returns. Any
// other exception type passes through and fails the test.
std::string failureOf(const std::string &text, const std::string &table)
{
    try {
        giaima(text, table);
    } catch (const FormatError &e) {
        return e.what();
    }
    return "no failure";
}

}

TEST(Giaima, DecodesTheFixtureToTheEncryptedPayload)
{
    EXPECT_EQ(giaima(accounttest::fixture("nodes.hidden.txt"), accounttest::fixtureTable()),
              accounttest::fixture("nodes.encrypted.txt"));
}

TEST(Giaima, RoundTripsWithThePanelsEncoder)
{
    const panelsim::PayloadLayers panel("pw", accounttest::fixtureTable());
    const std::string text = "Xin chào 🇻🇳 vless://x";
    EXPECT_EQ(giaima(panel.hide(text), accounttest::fixtureTable()), text);
    // Both directions are checked: giaima undoes the panel, and HiddenText::encode produces the
    // panel's exact text.
    EXPECT_EQ(HiddenText(accounttest::fixtureTable()).encode(text), panel.hide(text));
}

TEST(Giaima, ReportsEachFaultWithItsMessage)
{
    const std::string table = accounttest::fixtureTable();
    const std::string zwsp = "\u200b";
    // Three code points cannot form whole pairs, so the odd length is reported before any table
    // lookup.
    EXPECT_EQ(failureOf(zwsp + zwsp + zwsp, table), "Chuỗi mã hoá không hợp lệ (độ dài rune lẻ).");
    // The pair starting at code point 2 holds a foreign character.
    EXPECT_EQ(failureOf(zwsp + "\u200c" + zwsp + "x", table), "Gặp ký tự không thuộc bảng visible tại vị trí 2.");
    // Ordinary letters are not in the table, so the first one, at position 0, is reported.
    EXPECT_EQ(failureOf("ab", table), "Gặp ký tự không thuộc bảng visible tại vị trí 0.");
    // A short table: "abc" in Base64.
    EXPECT_EQ(failureOf("", "YWJj"), "Bảng visible không đủ 16 ký tự (len=3).");
    // Pairs that decode to bytes that are not UTF-8 (0xFF).
    const auto &alpha = HiddenText(table).alphabet();
    (void)alpha;
    // The hidden characters are valid, but the bytes they decode to are not UTF-8, which is still
    // a FormatError.
    EXPECT_THROW(giaima(HiddenText(table).encode("\xff"), table), FormatError);
}

TEST(Giaima, MalformedUtf8InputIsAFormatErrorNotACrash)
{
    EXPECT_THROW(giaima("\xff\xfe", accounttest::fixtureTable()), FormatError);
}

TEST(Giaima, EmptyTextDecodesToEmptyText)
{
    EXPECT_EQ(giaima("", accounttest::fixtureTable()), "");
}
