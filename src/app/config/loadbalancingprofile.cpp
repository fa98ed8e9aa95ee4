/*
 * Keeps the three balancing profiles in a static table. Each profile ties a translatable title and
 * description to a strategy, and the table is looked up by index.
 */
#include "config/loadbalancingprofile.h"

#include <QtGlobal>

namespace tovana {

const std::array<LoadBalancingProfile, 3> &LoadBalancingProfile::all()
{
    // The texts are marked for translation; the screens translate them.
    static const std::array<LoadBalancingProfile, 3> profiles{{
        {0, QT_TRANSLATE_NOOP("Tovana", "Load Balancing · Ping thấp nhất"),
         QT_TRANSLATE_NOOP("Tovana", "Ưu tiên máy chủ khả dụng có độ trễ thấp nhất"), LoadBalancingStrategy::leastPing},
        {1, QT_TRANSLATE_NOOP("Tovana", "Load Balancing · Ổn định"),
         QT_TRANSLATE_NOOP("Tovana", "Tự chọn trong nhóm máy chủ ổn định và chuyển khi lỗi"), LoadBalancingStrategy::leastLoad},
        {2, QT_TRANSLATE_NOOP("Tovana", "Load Balancing · Luân phiên"),
         QT_TRANSLATE_NOOP("Tovana", "Phân phối kết nối lần lượt qua máy chủ khả dụng"), LoadBalancingStrategy::roundRobin},
    }};
    return profiles;
}

// The index is matched against each profile's index field rather than used as a position. An
// out-of-range stored index such as 5 therefore yields profile 0, the least-ping profile.
const LoadBalancingProfile &LoadBalancingProfile::fromIndex(std::int64_t index)
{
    for (const auto &p : all()) {
        if (p.index == index)
            return p;
    }
    return all()[0];
}

}
