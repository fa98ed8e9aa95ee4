/*
 * Checks how HttpUtils turns an error response body into a message to show. errorTextOf looks at
 * "errors" first and then "message", and returns nullopt when neither gives text. resultMess
 * returns the text it is given, or empty text.
 */
#include "account/httputils.h"

#include <gtest/gtest.h>

using namespace tovana;

TEST(HttpErrorText, TakesTheFirstFieldMessageThenTheMessage)
{
    struct Case {
        const char *body;
        std::optional<QString> text;
    };
    // Fields are taken in the body's order, and empty strings, empty arrays and null are skipped.
    // A plain string counts, and so does the number 42 as "42". A non-object, HTML or an empty
    // body gives nullopt.
    const Case cases[] = {
        {R"({"message":"m","errors":{"email":["e1","e2"],"password":["p1"]}})", "e1"},
        {R"({"message":"m","errors":{"email":"","password":["p1"]}})", "p1"},
        {R"({"message":"m","errors":{"email":"","password":null}})", "m"},
        {R"({"message":"m","errors":{"email":[],"password":["p1"]}})", "p1"},
        {R"({"message":"m","errors":{"email":"plain text"}})", "plain text"},
        {R"({"message":"m","errors":{}})", "m"},
        {R"({"message":"Forbidden"})", "Forbidden"},
        {R"({"message":42})", "42"},
        {R"({"errors":{"a":""}})", std::nullopt},
        {R"(["message"])", std::nullopt},
        {"<html>502</html>", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HttpUtils::errorTextOf(QByteArray(c.body)), c.text) << c.body;
}

TEST(HttpErrorText, ResultMessPrefersThePanelsText)
{
    HttpUtils http;
    // With no argument there is no message, so the result is empty text rather than a default
    // phrase.
    EXPECT_EQ(http.resultMess(), "");
    EXPECT_EQ(http.resultMess(QStringLiteral("Error: x")), "Error: x");
}
