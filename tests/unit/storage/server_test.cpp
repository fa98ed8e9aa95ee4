/*
 * Checks how a Server record turns into JSON and back. toMap builds an ordered map of the five
 * fields name, info, data, flag and ping. toJson must write exactly the text the JSON library
 * would dump from that map. fromJSON and fromListServer read objects and arrays back and throw
 * FormatError when the shape is wrong. appendJsonString is also compared byte for byte with the
 * library over awkward texts, so the writer can only change together with the library's output.
 */
#include "links/errors.h"
#include "storage/server.h"

#include "printers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace tovana;
using json = nlohmann::ordered_json;

TEST(Server, ToMapKeepsFieldOrderAndWritesAbsentAsNull)
{
    Server s;
    s.flag = "JP";
    s.ping = 87;
    // Unset optional fields are written as null rather than left out, and the key order stays the
    // same whichever fields are set.
    EXPECT_EQ(s.toJson(), R"({"name":null,"info":null,"data":null,"flag":"JP","ping":87})");

    // Non-ASCII text, percent escapes and a negative ping check that parsing the written text
    // gives back an equal record.
    Server full{"Sài Gòn", "Gói VIP", "vless://u@h:443?security=reality#S%C3%A0i", "VN", -1};
    const json map = full.toMap();
    std::vector<std::string> keys;
    // ordered_json iterates in insertion order, so the collected keys show the order in which
    // toMap inserts them.
    for (const auto &item : map.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "info", "data", "flag", "ping"}));
    EXPECT_EQ(Server::fromJSON(json::parse(full.toJson())), full);
}

TEST(Server, FromJsonTakesOnlyValuesOfTheRightKind)
{
    // A value of the wrong kind (a string ping, a numeric name, a boolean flag) becomes nullopt
    // without an error. An integral float such as 12.0 is accepted as a ping, while 1.5 and a
    // number beyond the qint64 range are dropped. Unknown keys such as "extra" are ignored.
    const struct {
        const char *text;
        Server expected;
    } cases[] = {
        {R"({"name":"A","info":"i","data":"d","flag":"SG","ping":5})", {"A", "i", "d", "SG", 5}},
        {R"({})", {}},
        {R"({"name":null,"ping":null})", {}},
        {R"({"ping":"12","name":5,"flag":true})", {}},
        {R"({"ping":12.0})", {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 12}},
        {R"({"ping":1.5})", {}},
        {R"({"ping":18446744073709551615})", {}},
        {R"({"data":"trojan://p@h:443","extra":[1,2]})", {std::nullopt, std::nullopt, "trojan://p@h:443", std::nullopt, std::nullopt}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Server::fromJSON(json::parse(c.text)), c.expected) << c.text;

    // Only a top level that is not an object throws; the JSON string whose content is {} shows
    // that the check is on the JSON type, not on the text.
    for (const char *bad : {"[]", "\"{}\"", "3", "null"})
        EXPECT_THROW(Server::fromJSON(json::parse(bad)), FormatError) << bad;
}

TEST(Server, FromListServerMapsEveryObject)
{
    const auto list = json::parse(R"([{"name":"A"},{"name":"B","ping":3}])");
    const auto servers = Server::fromListServer(list);
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_EQ(servers[0].name, "A");
    EXPECT_EQ(servers[1].ping, 3);
    // An empty array gives an empty vector rather than an error.
    EXPECT_TRUE(Server::fromListServer(json::array()).empty());
    // A single object in place of an array throws, and so does an element that is not an object,
    // even after a valid one.
    EXPECT_THROW(Server::fromListServer(json::parse(R"({"name":"A"})")), FormatError);
    EXPECT_THROW(Server::fromListServer(json::parse(R"([{"name":"A"},"x"])")), FormatError);
}

namespace {

// What the stored form has always been: the map dumped by the JSON library.
std::string libraryJson(const Server &s)
{
    // An indent of -1 gives compact output, and ensure_ascii false keeps UTF-8 as raw bytes. The
    // replace handler substitutes invalid UTF-8 instead of throwing, and toJson must reproduce
    // exactly this.
    return s.toMap().dump(-1, ' ', false, json::error_handler_t::replace);
}

const std::vector<std::string> &awkwardTexts()
{
    // Built once and reused. The texts cover the empty string, escapes, control characters and an
    // embedded NUL, multibyte text, and byte runs labelled as malformed UTF-8. The NUL is appended
    // as std::string(1, '\0') because a literal would end at it.
    static const std::vector<std::string> texts = {
        "",
        "plain ascii",
        "quote \" backslash \\ slash / tilde ~ del \x7f",
        std::string("controls \x01\x02\b\t\n\f\r\x1f and nul ") + std::string(1, '\0') + "!",
        "Sài Gòn 🇻🇳 中文",
        "vless://u@h:443?a=1&b=%2F#S%C3%A0i+G%C3%B2n",
        "bad \xC3 lead",
        "overlong \xC0\xAF and \xE0\x80\xAF",
        "surrogate \xED\xA0\x80 end",
        "beyond \xF4\x90\x80\x80 max",
        "cut at the end \xE2\x82",
        "stray \x80\xBF continuation",
        "\xFF\xFE",
    };
    return texts;
}

}

TEST(Server, WrittenTextIsTheLibrarysByteForByte)
{
    for (const auto &text : awkwardTexts()) {
        // Each text goes into each of the four string fields in turn, and ping alternates between
        // null and -42, so both forms of ping are written beside every text.
        for (int field = 0; field < 4; ++field) {
            Server s;
            (field == 0 ? s.name : field == 1 ? s.info : field == 2 ? s.data : s.flag) = text;
            s.ping = field % 2 ? std::optional<qint64>(-42) : std::nullopt;
            // The failure message dumps the text with ensure_ascii true so that raw or malformed
            // bytes print readably.
            EXPECT_EQ(s.toJson(), libraryJson(s)) << "field " << field << ": " << json(text).dump(-1, ' ', true,
                                                                                                  json::error_handler_t::replace);
        }
        // The leading "[" checks that appendJsonString appends to what is already in the string
        // rather than replacing it.
        std::string out = "[";
        appendJsonString(out, text);
        EXPECT_EQ(out, "[" + json(text).dump(-1, ' ', false, json::error_handler_t::replace));
    }
    // Both ends of the qint64 range must come out exactly as the library writes them.
    Server extremes;
    extremes.ping = std::numeric_limits<qint64>::min();
    EXPECT_EQ(extremes.toJson(), libraryJson(extremes));
    extremes.ping = std::numeric_limits<qint64>::max();
    EXPECT_EQ(extremes.toJson(), libraryJson(extremes));
}
