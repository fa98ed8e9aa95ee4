#include "config/dnspreset.h"

namespace tovana {

const std::array<DnsPreset, 4> &DnsPreset::all()
{
    static const std::array<DnsPreset, 4> presets{{
        {0, "Google DNS", "Mặc định · Nhanh, ổn định và tương thích rộng", {"8.8.8.8", "8.8.4.4"}},
        {1, "Cloudflare DNS", "Ưu tiên quyền riêng tư và tốc độ", {"1.1.1.1", "1.0.0.1"}},
        {2, "AdGuard DNS", "Chặn quảng cáo và trình theo dõi", {"94.140.14.14", "94.140.15.15"}},
        {3, "Quad9 DNS", "Chặn tên miền độc hại và lừa đảo", {"9.9.9.9", "149.112.112.112"}},
    }};
    return presets;
}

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
