// tovana-cli ping DATA...: probes each server through a temporary core, at most
// eight at once, and prints "INDEX VALUE" per server as each probe ends (the
// value shown in the server list, or -1 when the probe failed).
#include "command.h"

#include "engine/libcoredesktopservice.h"
#include "engine/pingcustom.h"
#include "storage/cacheutil.h"

#include <QString>

#include <iostream>
#include <memory>
#include <vector>

namespace {

constexpr int kMaxProbesAtOnce = 8;

int runPing(const tovana::cli::Args &args)
{
    std::vector<std::string> data;
    for (const std::string &arg : args) {
        if (arg == "-h" || arg == "--help") {
            std::cerr << "usage: tovana-cli ping DATA...   (DATA: a share link or JSON configuration, - for stdin)\n";
            return 0;
        }
        data.push_back(tovana::cli::argOrStdin(arg));
    }
    if (data.empty()) {
        std::cerr << "usage: tovana-cli ping DATA...\n";
        return 2;
    }

    return tovana::cli::runLoop([data = std::move(data)]() -> QCoro::Task<int> {
        // Settings come from the defaults; the user's store is left alone.
        if (!tovana::CacheUtil::isOpen())
            tovana::CacheUtil::useInMemoryForTests();
        try {
            tovana::LibcoreDesktopService::initialize();
        } catch (const std::exception &e) {
            std::cerr << "tovana-cli ping: " << e.what() << '\n';
            co_return 1;
        }

        auto next = std::make_shared<std::size_t>(0);
        // Each lane probes one server after another; eight lanes bound the probes running at once.
        auto lane = [](const std::vector<std::string> &servers, std::shared_ptr<std::size_t> next) -> QCoro::Task<void> {
            while (*next < servers.size()) {
                const std::size_t index = (*next)++;
                int value = -1;
                try {
                    value = co_await tovana::pingCustom(QString::fromStdString(servers[index]));
                } catch (const std::exception &) {
                    value = -1;
                }
                std::cout << index << ' ' << value << std::endl;
            }
        };
        std::vector<QCoro::Task<void>> lanes;
        for (int i = 0; i < kMaxProbesAtOnce; ++i)
            lanes.push_back(lane(data, next));
        for (auto &running : lanes)
            co_await std::move(running);
        co_return 0;
    });
}

const tovana::cli::Registration reg{"ping", "ping DATA...   probe each server (at most 8 at once); prints INDEX VALUE",
                                    &runPing};

}
