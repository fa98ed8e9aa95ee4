#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace tovana {

// The body of a successful answer: a JSON value when the answer was labelled
// as JSON, text otherwise, absent when it was empty.
class HttpBody {
public:
    enum class Kind { Absent, Json, Text };

    HttpBody() = default;
    static HttpBody fromJson(nlohmann::ordered_json value) { return HttpBody(Kind::Json, std::move(value), {}); }
    static HttpBody fromText(std::string text) { return HttpBody(Kind::Text, {}, std::move(text)); }

    Kind kind() const { return _kind; }
    bool isAbsent() const { return _kind == Kind::Absent; }
    bool isJson() const { return _kind == Kind::Json; }
    bool isText() const { return _kind == Kind::Text; }
    // Null unless isJson().
    const nlohmann::ordered_json &json() const { return _json; }
    // Empty unless isText(); always valid UTF-8.
    const std::string &text() const { return _text; }
    std::string takeText() { return std::move(_text); }

private:
    HttpBody(Kind kind, nlohmann::ordered_json json, std::string text)
        : _kind(kind)
        , _json(std::move(json))
        , _text(std::move(text))
    {
    }

    Kind _kind = Kind::Absent;
    nlohmann::ordered_json _json;
    std::string _text;
};

}
