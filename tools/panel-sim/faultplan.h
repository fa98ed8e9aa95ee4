#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace panelsim {

// A forced answer for one endpoint (or "*" for every endpoint).
struct Fault {
    enum class Mode {
        Forbidden,    // "403": status 403 with a `message`
        ServerError,  // "500": status 500 with `message` and an `errors` object
        Html,         // "html": an HTML page (status 200 unless given)
        Timeout,      // "timeout": no answer at all; the connection stays open
        Close,        // "close": the connection is dropped without an answer
        Truncated,    // "truncated": the body ends before its announced length
        Large,        // "large": a text body of `size` bytes
        Body,         // "body": `status`, `contentType` and `body` as given
    };

    std::string path = "*";     // endpoint path without the leading "/"
    Mode mode = Mode::Forbidden;
    int status = 0;             // 0: the mode's own status
    std::string contentType;    // empty: the mode's own
    std::optional<std::string> body;
    long long size = 0;         // for "large"
    int times = -1;             // answers left; -1 for every request

    // From {"path", "mode", "status", "contentType", "body", "bodyBase64",
    // "size", "times"}; a non-text `body` is sent as its JSON text, and
    // `bodyBase64` carries bytes that are not UTF-8. Throws std::invalid_argument.
    static Fault fromJson(const nlohmann::ordered_json &json);
};

// The faults in force, first match wins.
class FaultPlan {
public:
    void add(Fault fault);
    void clear();
    // The fault for `path`, counting one use of it.
    std::optional<Fault> take(const std::string &path);

private:
    std::vector<Fault> _faults;
};

}
