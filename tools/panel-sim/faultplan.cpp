/*
 * Turns JSON fault descriptions into Fault values and keeps them in a FaultPlan that hands out the
 * fault for a request path. Faults are tried in the order they were added, and the first one whose
 * path is "*" or equals the request path is returned. A fault with a positive `times` loses one
 * use each time it is returned and is removed when that reaches zero; any other count leaves it in
 * place. Malformed descriptions throw std::invalid_argument before anything is added.
 */
#include "faultplan.h"

#include "payloadlayers.h"

#include <stdexcept>

namespace panelsim {

Fault Fault::fromJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object())
        throw std::invalid_argument("a fault is an object");
    Fault f;
    f.path = json.value("path", std::string("*"));
    // Request paths carry no leading "/", so "/ip" is stored as "ip" to match them.
    if (!f.path.empty() && f.path.front() == '/')
        f.path.erase(0, 1);
    const auto mode = json.value("mode", std::string("403"));
    if (mode == "403") f.mode = Mode::Forbidden;
    else if (mode == "500") f.mode = Mode::ServerError;
    else if (mode == "html") f.mode = Mode::Html;
    else if (mode == "timeout") f.mode = Mode::Timeout;
    else if (mode == "close") f.mode = Mode::Close;
    else if (mode == "truncated") f.mode = Mode::Truncated;
    else if (mode == "large") f.mode = Mode::Large;
    else if (mode == "body") f.mode = Mode::Body;
    else throw std::invalid_argument("unknown fault mode " + mode);
    f.status = json.value("status", 0);
    f.contentType = json.value("contentType", std::string());
    if (json.contains("body"))
        f.body = json["body"].is_string() ? json["body"].get<std::string>() : json["body"].dump();
    // Read after `body`, so when both are given the decoded bytes win.
    if (json.contains("bodyBase64"))
        f.body = PayloadLayers::base64Decode(json["bodyBase64"].get<std::string>());
    f.size = json.value("size", 0LL);
    // Bounds a "large" body to 0..2^30 bytes (1 GiB).
    if (f.size < 0 || f.size > (1LL << 30))
        throw std::invalid_argument("size out of range");
    f.times = json.value("times", -1);
    return f;
}

void FaultPlan::add(Fault fault)
{
    _faults.push_back(std::move(fault));
}

void FaultPlan::clear()
{
    _faults.clear();
}

std::optional<Fault> FaultPlan::take(const std::string &path)
{
    for (auto it = _faults.begin(); it != _faults.end(); ++it) {
        if (it->path != "*" && it->path != path)
            continue;
        // The copy is taken before the count drops, so the caller sees the count as it was.
        Fault found = *it;
        if (it->times > 0 && --it->times == 0)
            _faults.erase(it);
        return found;
    }
    return std::nullopt;
}

}
