/*
 * Runs one core from one configuration and waits until it is listening. start refuses any inbound
 * port another program already holds, writes the configuration into a private directory, and
 * launches the core through CoreProcess. It then polls every endpoint with short TCP connects
 * while watching for the process to end. The private directory is a local of start, so it lasts
 * only while start runs. stop and the destructor both hand the process to CoreProcess::stop with
 * the same grace.
 */
#include "coreinstance.h"

#include "privatedir.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tovana {

namespace {

// Fills addr for a numeric IPv4 or IPv6 host; false for anything else.
bool socketAddress(const std::string &host, int port, sockaddr_storage &addr, socklen_t &len)
{
    // Zeroed first so the fields not set below, such as the IPv4 padding and the IPv6 flow info
    // and scope id, are zero.
    addr = {};
    auto *v4 = reinterpret_cast<sockaddr_in *>(&addr);
    auto *v6 = reinterpret_cast<sockaddr_in6 *>(&addr);
    // IPv4 is tried first. A string like "::1" fails it and falls through to the IPv6 parse, while
    // a name such as "localhost" fails both and gives false.
    if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        // htons puts the port in network byte order, e.g. 1080 (0x0438) as the bytes 0x04, 0x38.
        v4->sin_port = htons(static_cast<uint16_t>(port));
        len = sizeof *v4;
        return true;
    }
    if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(port));
        len = sizeof *v6;
        return true;
    }
    return false;
}

std::string trimmed(const std::string &text)
{
    const auto begin = text.find_first_not_of(" \t\r\n");
    // Empty or all-whitespace text gives "" instead of a substring, so callers can test the result
    // with empty().
    if (begin == std::string::npos)
        return {};
    const auto end = text.find_last_not_of(" \t\r\n");
    // end is the index of the last kept character, hence the +1: for " ab\n", begin is 1 and end
    // is 2, which gives "ab".
    return text.substr(begin, end - begin + 1);
}

std::string describe(const InboundEndpoint &e)
{
    // IPv6 hosts are bracketed so the port separator is unambiguous: "::1" with port 1080 gives
    // "[::1]:1080", plus " (inbound socks)" when the tag is socks.
    std::string where = e.host.find(':') != std::string::npos ? "[" + e.host + "]" : e.host;
    where += ":" + std::to_string(e.port);
    return e.tag.empty() ? where : where + " (inbound " + e.tag + ")";
}

}

CoreInstance::CoreInstance(CoreExecutable executable, std::vector<std::string> extraEnvironment, bool outlivesCaller)
    : executable_(std::move(executable)), extraEnvironment_(std::move(extraEnvironment)),
      outlivesCaller_(outlivesCaller)
{
}

CoreInstance::~CoreInstance()
{
    stop();
}

std::string CoreInstance::start(const CoreConfig::Json &config, std::chrono::milliseconds timeout)
{
    // Stored before anything can fail, so endpoints() reflects this configuration even after start
    // returns an error.
    endpoints_ = CoreConfig::endpoints(config);
    // The cores listen with SO_REUSEPORT: a port some other program holds would be
    // shared silently instead of failing, so refuse it here.
    for (const InboundEndpoint &endpoint : endpoints_) {
        if (!canBind(endpoint.host, endpoint.port))
            return "address already in use: " + describe(endpoint);
    }

    // Configuration folders of a run that was killed before it could remove them.
    PrivateDir::removeStaleOnce();
    PrivateDir dir;
    if (!dir.valid())
        return dir.error();
    // No indentation, and invalid UTF-8 in strings is replaced rather than thrown on, so a bad
    // byte in the configuration cannot abort the start.
    const std::string text = config.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const std::string configPath = dir.writeFile("config.json", text);
    if (configPath.empty())
        return dir.error();

    // workingDirectory stays empty, so the core keeps the application's working directory.
    CoreProcess::Launch launch;
    launch.executable = executable_.path;
    launch.arguments = executable_.runArguments(configPath);
    launch.extraEnvironment = extraEnvironment_;
    launch.outlivesCaller = outlivesCaller_;
    std::string error;
    if (!process_.start(launch, error))
        return error;

    // Each round probes only the endpoints not yet seen ready, with up to 200 ms per connect, so
    // one round can run past the deadline before it is checked.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<bool> ready(endpoints_.size(), false);
    // The pause between rounds doubles from 0.5 ms to a cap of 2 ms: 0.5, 1, 2, 2, and so on.
    auto pause = std::chrono::microseconds(500);
    for (;;) {
        bool all = true;
        for (size_t i = 0; i < endpoints_.size(); ++i) {
            if (!ready[i])
                ready[i] = acceptsConnection(endpoints_[i].host, endpoints_[i].port, std::chrono::milliseconds(200));
            all = all && ready[i];
        }
        // The exit check comes after the probes of the same round, so a core that listened and
        // then died reports its exit instead of success.
        if (process_.hasExited()) {
            // It read the configuration and gave up; its own words say why.
            process_.stop(std::chrono::milliseconds(0));
            const std::string output = trimmed(process_.output());
            // When the core printed nothing, its exit status is reported instead, e.g. "core
            // exited with status 23".
            return output.empty() ? "core " + process_.exitDescription() : output;
        }
        // With no endpoints, all stays true and start succeeds in the first round, unless the
        // process has already ended.
        if (all)
            return {}; // listening, so the configuration has been read: dir goes now
        if (std::chrono::steady_clock::now() >= deadline) {
            std::string missing;
            for (size_t i = 0; i < endpoints_.size(); ++i)
                if (!ready[i])
                    missing += (missing.empty() ? "" : ", ") + describe(endpoints_[i]);
            // The core is stopped before its output is read, so the tail holds everything it wrote
            // up to its end.
            process_.stop(stopGrace);
            const std::string output = trimmed(process_.output());
            return "core did not start listening on " + missing + " in time"
                   + (output.empty() ? std::string() : "\n" + output);
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(2000));
    }
}

void CoreInstance::stop()
{
    process_.stop(stopGrace);
}

bool CoreInstance::running()
{
    // pid() is -1 before a successful start. hasExited also reaps the child, which is why this
    // call is not const.
    return process_.pid() > 0 && !process_.hasExited();
}

bool CoreInstance::isAddressInUse(const std::string &failure)
{
    // Matches the text start builds for a held port. A core's own output containing the same
    // phrase matches too.
    return failure.find("address already in use") != std::string::npos;
}

bool CoreInstance::canBind(const std::string &host, int port)
{
    sockaddr_storage addr;
    socklen_t len = 0;
    if (!socketAddress(host, port, addr, len))
        return true; // nothing to check for a non-numeric address
    const int fd = ::socket(addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A socket that cannot be created counts as free: this check refuses only on a definite
    // EADDRINUSE.
    if (fd < 0)
        return true;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one); // TIME_WAIT leftovers are fine
    // Any other bind error, such as EACCES for a low port, is left for the core to report. Closing
    // the socket releases the trial bind at once.
    const bool free = ::bind(fd, reinterpret_cast<sockaddr *>(&addr), len) == 0 || errno != EADDRINUSE;
    ::close(fd);
    return free;
}

bool CoreInstance::acceptsConnection(const std::string &host, int port, std::chrono::milliseconds timeout)
{
    sockaddr_storage addr;
    socklen_t len = 0;
    if (!socketAddress(host, port, addr, len))
        return false;
    // Non-blocking, so connect returns EINPROGRESS and the timeout is applied through poll.
    const int fd = ::socket(addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    bool connected = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), len) == 0;
    if (!connected && errno == EINPROGRESS) {
        pollfd p {fd, POLLOUT, 0};
        // poll reports the socket writable on success and on failure alike, and SO_ERROR tells
        // which, e.g. ECONNREFUSED while nothing listens yet. A timeout leaves connected false.
        if (::poll(&p, 1, static_cast<int>(timeout.count())) == 1) {
            int err = 0;
            socklen_t errLen = sizeof err;
            connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &errLen) == 0 && err == 0;
        }
    }
    ::close(fd);
    return connected;
}

}
