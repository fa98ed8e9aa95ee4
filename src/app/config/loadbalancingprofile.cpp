#include "config/loadbalancingprofile.h"

namespace tovana {

const std::array<LoadBalancingProfile, 3> &LoadBalancingProfile::all()
{
    static const std::array<LoadBalancingProfile, 3> profiles{{
        {0, "Load Balancing · Ping thấp nhất", "Ưu tiên máy chủ khả dụng có độ trễ thấp nhất",
         LoadBalancingStrategy::leastPing},
        {1, "Load Balancing · Ổn định", "Tự chọn trong nhóm máy chủ ổn định và chuyển khi lỗi",
         LoadBalancingStrategy::leastLoad},
        {2, "Load Balancing · Luân phiên", "Phân phối kết nối lần lượt qua máy chủ khả dụng",
         LoadBalancingStrategy::roundRobin},
    }};
    return profiles;
}

const LoadBalancingProfile &LoadBalancingProfile::fromIndex(std::int64_t index)
{
    for (const auto &p : all()) {
        if (p.index == index)
            return p;
    }
    return all()[0];
}

}
