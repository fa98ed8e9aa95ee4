#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <utility>

namespace tovana {

// An empty JSON object with room for `capacity` keys. An ordered object keeps
// its entries in a vector whose keys are const, so growing it copies every
// value below it instead of moving: objects are made with their size reserved.
inline nlohmann::ordered_json jsonObject(std::size_t capacity)
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object.get_ref<nlohmann::ordered_json::object_t &>().reserve(capacity);
    return object;
}

// One section of a link's configuration (an inbound, the log, the DNS ...).
// Every link starts from the same fixed values, so a section reads a shared,
// never-changing default until its owner changes it; only then does it hold
// a copy of its own. Reading never copies.
class JsonSection {
public:
    // `fallback` must outlive the section (the fixed sections are process-wide).
    explicit JsonSection(const nlohmann::ordered_json *fallback)
        : _fallback(fallback)
    {
    }

    JsonSection(const JsonSection &) = default;
    JsonSection(JsonSection &&) noexcept = default;
    JsonSection &operator=(const JsonSection &) = default;
    JsonSection &operator=(JsonSection &&) noexcept = default;

    // Replaces the section.
    JsonSection &operator=(nlohmann::ordered_json value)
    {
        _own = std::move(value);
        _owned = true;
        return *this;
    }

    const nlohmann::ordered_json &value() const { return _owned ? _own : *_fallback; }
    operator const nlohmann::ordered_json &() const { return value(); }

    // The section for changing: the shared default is copied on first use.
    nlohmann::ordered_json &edit()
    {
        if (!_owned) {
            _own = *_fallback;
            _owned = true;
        }
        return _own;
    }

    // The section's value, moved out when the section holds its own (which
    // then reads as null) and copied otherwise.
    nlohmann::ordered_json take()
    {
        if (!_owned)
            return *_fallback;
        return std::exchange(_own, nlohmann::ordered_json());
    }

    // True while the section still reads the shared default.
    bool isDefault() const { return !_owned; }

    template <typename Key>
    nlohmann::ordered_json &operator[](Key &&key)
    {
        return edit()[std::forward<Key>(key)];
    }
    template <typename Key>
    const nlohmann::ordered_json &operator[](Key &&key) const
    {
        return value()[std::forward<Key>(key)];
    }

    friend bool operator==(const JsonSection &a, const nlohmann::ordered_json &b) { return a.value() == b; }

private:
    const nlohmann::ordered_json *_fallback;
    nlohmann::ordered_json _own;
    bool _owned = false;
};

}
