// Reading JSON that comes from outside: one depth limit for every reader.
#include "links/externaljson.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using namespace tovana;

namespace {

// `levels` nested arrays, the innermost holding `inner`.
std::string nestedArrays(int levels, const std::string &inner = "")
{
    // For example, nestedArrays(2, "1") gives "[[1]]", and with no inner text the innermost array
    // is empty.
    return std::string(std::size_t(levels), '[') + inner + std::string(std::size_t(levels), ']');
}

// `levels` nested objects {"a":{"a":...1}}.
std::string nestedObjects(int levels)
{
    // For example, nestedObjects(2) gives {"a":{"a":1}}, so depth counts objects and the leaf is
    // always the number 1.
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += R"({"a":)";
    return text + "1" + std::string(std::size_t(levels), '}');
}

// name labels failures and becomes the gtest parameter name, and accepted says whether
// parseExternalJson must return a value.
struct Case {
    const char *name;
    std::string text;
    bool accepted;
};

class ExternalJsonCases : public ::testing::TestWithParam<Case> {};

TEST_P(ExternalJsonCases, AcceptsOrRefuses)
{
    const Case &c = GetParam();
    const auto value = parseExternalJson(c.text);
    EXPECT_EQ(value.has_value(), c.accepted) << c.name;
    // An accepted text must equal what an ordinary nlohmann parse gives, so the depth check never
    // alters content or key order.
    if (value)
        EXPECT_EQ(*value, nlohmann::ordered_json::parse(c.text)) << c.name;
}

// Texts exactly at kMaxJsonDepth pass, while deeper, 100000-level or unclosed nesting is refused
// without a crash. Brackets inside a string literal do not count toward depth.
INSTANTIATE_TEST_SUITE_P(
    Texts, ExternalJsonCases,
    ::testing::Values(Case{"object", R"({"data":{"token":"t","list":[1,2,{"x":null}]}})", true},
                      Case{"scalar", "42", true},
                      Case{"arrays at the limit", nestedArrays(kMaxJsonDepth, "1"), true},
                      Case{"objects at the limit", nestedObjects(kMaxJsonDepth), true},
                      Case{"arrays just past the limit", nestedArrays(kMaxJsonDepth + 2), false},
                      Case{"objects just past the limit", nestedObjects(kMaxJsonDepth + 2), false},
                      Case{"100000 arrays", nestedArrays(100'000), false},
                      Case{"100000 objects", nestedObjects(100'000), false},
                      Case{"100000 unclosed arrays", std::string(100'000, '['), false},
                      Case{"brackets inside a string", "\"" + std::string(100'000, '[') + "\"", true},
                      Case{"not JSON", "<html>", false},
                      Case{"JSON then more", R"({"a":1} {"b":2})", false},
                      Case{"a number out of range", "[1e500]", false},
                      Case{"malformed UTF-8 in a string", "\"\xC3\x28\"", false},
                      Case{"unclosed string", "{\"a\":\"b", false},
                      Case{"empty", "", false}),
    [](const ::testing::TestParamInfo<Case> &info) {
        // gtest allows only letters, digits and underscores in parameter names, so "arrays at the
        // limit" becomes "arrays_at_the_limit".
        std::string name = info.param.name;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(ExternalJson, TheStrictReaderTellsDepthFromSyntax)
{
    // The throwing variant lets callers tell depth apart from syntax: JsonTooDeep for nesting,
    // parse_error for broken text. It also accepts plain nlohmann::json.
    EXPECT_THROW(parseJsonWithinDepth(nestedArrays(100'000)), JsonTooDeep);
    EXPECT_THROW(parseJsonWithinDepth("{"), nlohmann::ordered_json::parse_error);
    EXPECT_THROW(parseJsonWithinDepth<nlohmann::json>(nestedObjects(1'000)), JsonTooDeep);
    EXPECT_EQ(parseJsonWithinDepth<nlohmann::json>(R"({"b":1,"a":2})").size(), 2u);
}

}
