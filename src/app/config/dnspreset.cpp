/*
 * Holds the four fixed resolver presets in a function-local static table and turns a preset value
 * into a configuration's "dns" section; unknown values fall back to the first entry.
 */
#include "config/dnspreset.h"

#include <QtGlobal>

namespace tovana {

const std::array<DnsPreset, 4> &DnsPreset::all()
{
    // The notes are marked for translation; the screens translate them.
    static const std::array<DnsPreset, 4> presets{{
        {0, "Google DNS", QT_TRANSLATE_NOOP("Tovana", "Mặc định · Nhanh, ổn định và tương thích rộng"), {"8.8.8.8", "8.8.4.4"}},
        {1, "Cloudflare DNS", QT_TRANSLATE_NOOP("Tovana", "Ưu tiên quyền riêng tư và tốc độ"), {"1.1.1.1", "1.0.0.1"}},
        {2, "AdGuard DNS", QT_TRANSLATE_NOOP("Tovana", "Chặn quảng cáo và trình theo dõi"), {"94.140.14.14", "94.140.15.15"}},
        {3, "Quad9 DNS", QT_TRANSLATE_NOOP("Tovana", "Chặn tên miền độc hại và lừa đảo"), {"9.9.9.9", "149.112.112.112"}},
    }};
    return presets;
}

// This is a linear match on the value field, so a stored value such as 7 or -1 yields preset 0
// rather than failing.
const DnsPreset &DnsPreset::fromValue(std::int64_t value)
{
    for (const auto &p : all()) {
        if (p.value == value)
            return p;
    }
    return all()[0];
}

nlohmann::ordered_json Utils::dnsCustom(std::int64_t presetValue)
{
    const auto &preset = DnsPreset::fromValue(presetValue);
    nlohmann::ordered_json dns = nlohmann::ordered_json::object();
    dns["servers"] = nlohmann::ordered_json::array({preset.servers[0], preset.servers[1]});
    return dns;
}

}
