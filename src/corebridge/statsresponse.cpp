/*
 * Decodes the protobuf wire format of a QueryStats reply by hand. A Reader walks varints and
 * length-delimited fields over a string_view without copying. parse() unwraps the 5-byte gRPC
 * frame and turns each field-1 message into a name and value pair. inboundTotals sums the
 * per-inbound traffic counters. Any truncated or malformed field makes the whole parse answer
 * nothing rather than a partial list, and emptyRequestFrame builds the matching request.
 */
#include "statsresponse.h"

namespace tovana {

namespace {

class Reader
{
public:
    explicit Reader(std::string_view data) : data_(data) {}

    bool atEnd() const { return pos_ >= data_.size(); }

    bool varint(uint64_t &value)
    {
        value = 0;
        // A varint takes at most ten bytes (shifts 0 to 63), and an eleventh continuation fails.
        // Example: bytes 0xAC 0x02 give 0x2C | (0x02 << 7) = 300.
        for (int shift = 0; shift < 64; shift += 7) {
            if (pos_ >= data_.size())
                return false;
            const auto byte = static_cast<unsigned char>(data_[pos_++]);
            value |= static_cast<uint64_t>(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                return true;
        }
        return false;
    }

    bool bytes(std::string_view &out)
    {
        uint64_t length = 0;
        // The length is compared with the bytes left rather than with pos_ + length, so a huge
        // length cannot overflow and pass.
        if (!varint(length) || length > data_.size() - pos_)
            return false;
        out = data_.substr(pos_, static_cast<size_t>(length));
        pos_ += static_cast<size_t>(length);
        return true;
    }

    bool skip(unsigned wireType)
    {
        uint64_t ignored = 0;
        std::string_view ignoredBytes;
        // Wire types are 0 varint, 1 fixed 64-bit, 2 length-delimited and 5 fixed 32-bit; the
        // group types 3 and 4 and any unknown type fail.
        switch (wireType) {
        case 0:
            return varint(ignored);
        case 1:
            return advance(8);
        case 2:
            return bytes(ignoredBytes);
        case 5:
            return advance(4);
        default:
            return false;
        }
    }

private:
    bool advance(size_t n)
    {
        if (n > data_.size() - pos_)
            return false;
        pos_ += n;
        return true;
    }

    std::string_view data_;
    size_t pos_ = 0;
};

std::optional<StatsResponse::Stat> parseStat(std::string_view message)
{
    Reader reader(message);
    StatsResponse::Stat stat;
    while (!reader.atEnd()) {
        uint64_t key = 0;
        if (!reader.varint(key))
            return std::nullopt;
        // The field number sits above three wire-type bits: key 0x0A is field 1 with type 2, and
        // 0x10 is field 2 with type 0.
        const auto field = key >> 3;
        const auto wireType = static_cast<unsigned>(key & 7);
        if (field == 1 && wireType == 2) {
            std::string_view name;
            if (!reader.bytes(name))
                return std::nullopt;
            // A repeated name field overwrites the earlier one, so the last value wins.
            stat.first.assign(name);
        } else if (field == 2 && wireType == 0) {
            uint64_t value = 0;
            if (!reader.varint(value))
                return std::nullopt;
            // An int64 travels as a plain varint, so a negative value comes back here as its
            // two's-complement bit pattern.
            stat.second = static_cast<int64_t>(value);
        } else if (!reader.skip(wireType)) {
            return std::nullopt;
        }
    }
    return stat;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}

std::optional<std::vector<StatsResponse::Stat>> StatsResponse::parse(std::string_view body)
{
    // Byte 0 is the compressed flag, and only uncompressed frames (0) are read; bytes 1 to 4 hold
    // the big-endian message length.
    if (body.size() < 5 || body[0] != 0)
        return std::nullopt;
    const auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(body[i])); };
    const uint32_t length = (b(1) << 24) | (b(2) << 16) | (b(3) << 8) | b(4);
    // The body must be exactly one frame: a length of 0x00000010 requires a 21-byte body, and
    // extra or missing bytes fail.
    if (length != body.size() - 5)
        return std::nullopt;

    std::vector<Stat> stats;
    Reader reader(body.substr(5));
    while (!reader.atEnd()) {
        uint64_t key = 0;
        if (!reader.varint(key))
            return std::nullopt;
        const auto wireType = static_cast<unsigned>(key & 7);
        if ((key >> 3) == 1 && wireType == 2) {
            std::string_view message;
            if (!reader.bytes(message))
                return std::nullopt;
            auto stat = parseStat(message);
            if (!stat)
                return std::nullopt;
            stats.push_back(std::move(*stat));
        } else if (!reader.skip(wireType)) {
            return std::nullopt;
        }
    }
    return stats;
}

TrafficTotals StatsResponse::inboundTotals(const std::vector<Stat> &stats, const std::string &excludedTag)
{
    constexpr std::string_view prefix = "inbound>>>";
    constexpr std::string_view downlink = ">>>traffic>>>downlink";
    constexpr std::string_view uplink = ">>>traffic>>>uplink";
    TrafficTotals totals;
    for (const auto &[name, value] : stats) {
        std::string_view view(name);
        // Negative counters are skipped so they cannot lower the totals.
        if (view.substr(0, prefix.size()) != prefix || value < 0)
            continue;
        view.remove_prefix(prefix.size());
        const bool isDown = endsWith(view, downlink);
        const bool isUp = !isDown && endsWith(view, uplink);
        if (!isDown && !isUp)
            continue;
        // The tag is what lies between the prefix and the suffix:
        // "inbound>>>socks>>>traffic>>>uplink" gives tag "socks" and adds to upload.
        const std::string_view tag = view.substr(0, view.size() - (isDown ? downlink : uplink).size());
        if (tag == excludedTag)
            continue;
        (isDown ? totals.download : totals.upload) += value;
    }
    return totals;
}

std::string StatsResponse::emptyRequestFrame()
{
    // Five zero bytes: the uncompressed flag and a length of 0, an empty message whose fields all
    // take their defaults.
    return std::string(5, '\0');
}

}
