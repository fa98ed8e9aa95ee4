// The core library's C interface (libcore.h) measured on both implementations in
// one run, each loaded by path with dlopen:
//
//   libcore.so          Xray inside this process (core/)
//   libv2raybridge.so   the former bridge, driving a v2ray child process
//                       (src/corebridge/; needs /usr/bin/v2ray)
//
// Each library is a family of its own, named <library>/<measurement>:
//   StartCoreToFirstByte  StartCore, then a GET through its SOCKS inbound to a
//                         loopback HTTP server, until the answer's first byte
//   StartStopCycle        StartCore and StopCore
//   GetTraffic            one call while the core runs
//   OutboundProbes100x8   MeasureOutboundDelay over 100 loopback servers, 8 at once
//   IdleResidentMemory    resident memory with the core started and idle, measured
//                         in a fresh process that loads only that library (counters)
//
// Everything stays on 127.0.0.1. The 100 servers are the shadowsocks inbounds of
// one tovana-peer; the HTTP server answering the requests runs in this process.
//
//   corebridge_benchmark [benchmark flags]
//   TOVANA_BENCH_LIBCORE / TOVANA_BENCH_V2RAYBRIDGE   other library files
#include "libcore.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

// Passed to every posix_spawn below, so the started processes inherit this process's environment,
// TOVANA_CORE_EXECUTABLE included.
extern char **environ;

#ifndef TOVANA_BENCH_LIBCORE
// Relative defaults: dlopen, access and posix_spawn resolve a path containing a slash against the
// current directory, so the program is run from the build directory unless the environment names
// other files.
#define TOVANA_BENCH_LIBCORE "lib/libcore.so"
#endif
#ifndef TOVANA_BENCH_V2RAYBRIDGE
#define TOVANA_BENCH_V2RAYBRIDGE "lib/libv2raybridge.so"
#endif
#ifndef TOVANA_BENCH_PEER
#define TOVANA_BENCH_PEER "bin/tovana-peer"
#endif

namespace tovana {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char *v2rayExecutable = "/usr/bin/v2ray";
// The peer opens this many shadowsocks inbounds, and OutboundProbes sends one probe to each with
// probesAtOnce worker threads.
constexpr int probeServers = 100;
constexpr int probesAtOnce = 8;
// Shared by the peer's inbounds and every probe configuration; a probe reaches the peer only when
// both match.
constexpr const char *peerMethod = "aes-128-gcm";
constexpr const char *peerPassword = "tovana-bench-loopback";

// Seconds as a double, the unit SetIterationTime takes.
double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// ---------------------------------------------------------------- the libraries

// One implementation of libcore.h, opened by path. Never closed: a Go runtime
// cannot be unloaded, and the bridge may still hold threads at exit.
struct CoreLibrary
{
    std::string path;
    std::string name; // file name, the family's prefix
    // Once set, load() returns false at once without trying again, and the family's benchmarks
    // skip with this text.
    std::string unavailable; // why this family is skipped; "" when usable
    void *handle = nullptr;
    // Typed from libcore.h's declarations, so each call through these pointers uses the header's
    // signature.
    decltype(&::StartCore) startCore = nullptr;
    decltype(&::StopCore) stopCore = nullptr;
    decltype(&::GetTraffic) getTraffic = nullptr;
    decltype(&::MeasureOutboundDelay) measureOutboundDelay = nullptr;
    decltype(&::SetMemoryLimit) setMemoryLimit = nullptr;
    decltype(&::LibVersion) libVersion = nullptr;

    // Loads the library on first use; false (with unavailable set) when it cannot.
    bool load()
    {
        if (handle)
            return true;
        if (!unavailable.empty())
            return false;
        // RTLD_NOW resolves every symbol now, so a missing dependency fails here and not at the
        // first call; RTLD_LOCAL keeps this library's symbols from resolving references of a
        // library loaded later, since both libraries export the same function names.
        handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char *error = ::dlerror();
            unavailable = "cannot load " + path + ": " + (error ? error : "unknown error");
            return false;
        }
        bool complete = true;
        // Casts dlsym's result to the slot's own pointer type; any symbol that is not found clears
        // complete.
        auto bind = [&](auto &slot, const char *symbol) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(::dlsym(handle, symbol));
            complete = complete && slot;
        };
        bind(startCore, "StartCore");
        bind(stopCore, "StopCore");
        bind(getTraffic, "GetTraffic");
        bind(measureOutboundDelay, "MeasureOutboundDelay");
        bind(setMemoryLimit, "SetMemoryLimit");
        bind(libVersion, "LibVersion");
        if (!complete) {
            unavailable = path + " lacks a function of libcore.h";
            return false;
        }
        // What the application does after loading it.
        setMemoryLimit();
        return true;
    }

    // StartCore's answer: "" when the core runs.
    std::string start(const std::string &config) const
    {
        // The answer is a C string released with free; a null answer becomes a non-empty message,
        // so callers treat it as a failure.
        char *answer = startCore(config.c_str());
        std::string text = answer ? answer : "StartCore answered nothing";
        std::free(answer);
        return text;
    }

    // StopCore's answer is released unread.
    void stop() const { std::free(stopCore()); }

    std::string version() const
    {
        char *answer = libVersion();
        std::string text = answer ? answer : "";
        std::free(answer);
        return text;
    }
};

std::string fileName(const std::string &path)
{
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // kept; "lib/libcore.so" gives "libcore.so".
    return path.substr(path.find_last_of('/') + 1);
}

std::string fromEnvironment(const char *variable, const char *fallback)
{
    const char *value = std::getenv(variable);
    // An unset variable and an empty one both select the fallback.
    return value && value[0] ? value : fallback;
}

std::vector<std::unique_ptr<CoreLibrary>> &libraries()
{
    // Held through unique_ptr, so the raw pointers given to RegisterBenchmark stay valid when the
    // vector grows.
    static std::vector<std::unique_ptr<CoreLibrary>> list;
    return list;
}

// ---------------------------------------------------------------- loopback plumbing

sockaddr_in loopback(int port)
{
    // Address and port in network byte order, as bind and connect expect.
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    return addr;
}

// A port nothing listens on now; distinct from every port handed out before in this run.
int freePort()
{
    // The set remembers every port returned, so two calls for one configuration never yield the
    // same port, even if the kernel offers it twice.
    static std::mutex mutex;
    static std::set<int> given;
    std::lock_guard lock(mutex);
    for (int attempt = 0; attempt < 64; ++attempt) {
        // Binding port 0 lets the kernel pick a free port; getsockname reads it back, and the
        // socket is closed so the caller can bind it.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr = loopback(0);
        socklen_t len = sizeof addr;
        const bool ok = ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
                        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0;
        ::close(fd);
        if (ok && given.insert(ntohs(addr.sin_port)).second)
            return ntohs(addr.sin_port);
    }
    // -1 after 64 attempts without a port not given before.
    return -1;
}

int connectTo(int port, std::chrono::milliseconds timeout)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    timeval tv {};
    // The timeout bounds each single send and receive: 5000 ms gives tv_sec 5 and tv_usec 0, and
    // 200 ms gives 0 and 200,000.
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    // TCP_NODELAY sends the small SOCKS messages at once instead of holding them back to merge.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const sockaddr_in addr = loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool accepts(int port)
{
    // True when something accepts a connection on the port.
    const int fd = connectTo(port, 200ms);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool sendAll(int fd, const void *data, size_t size)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        // MSG_NOSIGNAL makes a write to a closed connection return an error instead of raising
        // SIGPIPE; after a partial send the loop continues from where it stopped, and 0 or an
        // error gives false.
        const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool receiveExactly(int fd, unsigned char *data, size_t size)
{
    while (size > 0) {
        // End of stream, an error or the receive timeout gives false before all size bytes have
        // arrived.
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A minimal HTTP/1.1 server on 127.0.0.1: every request gets a short 200 and the
// connection is closed. One thread polls the listening socket and its clients.
class LoopbackHttpServer
{
public:
    LoopbackHttpServer()
    {
        // Non-blocking, so the accept loop in serve() stops when no connection is waiting instead
        // of blocking.
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr = loopback(0);
        socklen_t len = sizeof addr;
        // Port 0 lets the kernel choose; if binding, listening or reading the port back fails,
        // port_ stays -1 and no thread starts.
        if (::bind(listener_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
            && ::listen(listener_, 256) == 0
            && ::getsockname(listener_, reinterpret_cast<sockaddr *>(&addr), &len) == 0) {
            port_ = ntohs(addr.sin_port);
            thread_ = std::thread([this] { serve(); });
        }
    }

    ~LoopbackHttpServer()
    {
        // serve() checks stop_ after every poll, which waits at most 50 ms, so the join returns
        // soon after.
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        ::close(listener_);
    }

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    struct Client
    {
        int fd;
        // Bytes received so far, searched for the blank line that ends the headers.
        std::string request;
        // Time of acceptance; a client still open after 10 s is dropped.
        Clock::time_point since;
    };

    void serve()
    {
        // Content-Length 3 is the length of "ok\n".
        static const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                                          "Content-Length: 3\r\nConnection: close\r\n\r\nok\n";
        std::vector<Client> clients;
        while (!stop_) {
            std::vector<pollfd> fds;
            // Slot 0 is the listener and slot i is clients[i - 1]; clients accepted later in this
            // round are not in fds and are polled from the next round on.
            fds.push_back({listener_, POLLIN, 0});
            for (const Client &c : clients)
                fds.push_back({c.fd, POLLIN, 0});
            // An error such as an interrupted poll just starts the next round.
            if (::poll(fds.data(), fds.size(), 50) < 0)
                continue;
            if (fds[0].revents & POLLIN) {
                // At most a backlog's worth per round.
                for (int i = 0; i < 256; ++i) {
                    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                    if (fd < 0)
                        break;
                    clients.push_back({fd, {}, Clock::now()});
                }
            }
            const auto now = Clock::now();
            // Only the clients that were polled are visited, so the index stays aligned even after
            // new clients were appended.
            for (size_t i = 1; i < fds.size(); ++i) {
                Client &c = clients[i - 1];
                bool done = false;
                if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                    char buffer[4096];
                    const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
                    // End of stream or an error closes the client without an answer.
                    if (n <= 0) {
                        done = true;
                    } else {
                        c.request.append(buffer, static_cast<size_t>(n));
                        if (c.request.find("\r\n\r\n") != std::string::npos) {
                            // Small enough for the socket buffer of a fresh connection.
                            ::send(c.fd, answer.data(), answer.size(), MSG_NOSIGNAL);
                            done = true;
                        } else if (c.request.size() > 16384) {
                            done = true;
                        }
                    }
                }
                if (!done && now - c.since > 10s)
                    done = true;
                if (done) {
                    ::close(c.fd);
                    // Marked here and removed after the loop, so clients stays index-aligned with
                    // fds while it is visited.
                    c.fd = -1;
                }
            }
            clients.erase(std::remove_if(clients.begin(), clients.end(), [](const Client &c) { return c.fd < 0; }),
                          clients.end());
        }
        for (const Client &c : clients)
            ::close(c.fd);
    }

    int listener_ = -1;
    int port_ = -1;
    std::atomic<bool> stop_ {false};
    std::thread thread_;
};

LoopbackHttpServer &httpServer()
{
    // Started on first use; its destructor stops the thread at program exit.
    static LoopbackHttpServer server;
    return server;
}

// GET / of the loopback HTTP server through a SOCKS5 proxy on 127.0.0.1:socksPort;
// true once the answer's first byte has arrived.
bool firstByteThroughSocks(int socksPort, int httpPort)
{
    // Each receive below waits at most 5 s.
    const int fd = connectTo(socksPort, 5000ms);
    if (fd < 0)
        return false;
    bool ok = false;
    // The do/while(false) lets each failed step break to the single close below.
    do {
        // SOCKS5 greeting: version 5, one method, no authentication; the proxy must answer 5 0.
        const unsigned char greeting[] = {5, 1, 0};
        unsigned char choice[2];
        if (!sendAll(fd, greeting, sizeof greeting) || !receiveExactly(fd, choice, 2) || choice[0] != 5
            || choice[1] != 0)
            break;
        unsigned char connect[10] = {5, 1, 0, 1, 127, 0, 0, 1, 0, 0};
        connect[8] = static_cast<unsigned char>(httpPort >> 8);
        connect[9] = static_cast<unsigned char>(httpPort & 0xff);
        unsigned char head[4];
        // head[1] is the reply code; 0 means the proxy has connected.
        if (!sendAll(fd, connect, sizeof connect) || !receiveExactly(fd, head, 4) || head[1] != 0)
            break;
        unsigned char rest[258];
        size_t restSize = 0;
        // The bound address that follows depends on the type in head[3]: 4 bytes for IPv4, 16 for
        // IPv6, or a length byte and that many bytes for a name, each followed by a 2-byte port;
        // rest holds the largest, 255 + 2.
        if (head[3] == 1) {
            restSize = 4 + 2;
        } else if (head[3] == 4) {
            restSize = 16 + 2;
        } else if (head[3] == 3) {
            unsigned char length = 0;
            if (!receiveExactly(fd, &length, 1))
                break;
            restSize = length + 2u;
        } else {
            break;
        }
        if (!receiveExactly(fd, rest, restSize))
            break;
        const std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(httpPort)
                                    + "\r\nConnection: close\r\n\r\n";
        unsigned char first = 0;
        // An HTTP answer begins with "HTTP/", so a first byte of 'H' counts as the answer's first
        // byte.
        ok = sendAll(fd, request.data(), request.size()) && receiveExactly(fd, &first, 1) && first == 'H';
    } while (false);
    ::close(fd);
    return ok;
}

// ---------------------------------------------------------------- configurations

// The application's shape of configuration: SOCKS and HTTP inbounds, freedom outbound.
std::string clientConfig(int socksPort, int httpPort)
{
    // The HTTP inbound only completes the shape; the benchmarks send their requests through the
    // SOCKS inbound.
    return R"({"log":{"loglevel":"error"},"inbounds":[)"
           R"({"tag":"in_proxy","listen":"127.0.0.1","port":)"
           + std::to_string(socksPort) + R"(,"protocol":"socks","settings":{"auth":"noauth","udp":true}},)"
           + R"({"tag":"in_http","listen":"127.0.0.1","port":)" + std::to_string(httpPort)
           + R"(,"protocol":"http","settings":{"timeout":360}}],)"
             R"("outbounds":[{"tag":"direct","protocol":"freedom"}]})";
}

// What the application hands MeasureOutboundDelay for one server: its whole
// configuration, the server as the first outbound.
std::string probeConfig(int localSocksPort, int serverPort)
{
    // The only server is the peer's inbound on serverPort, reached with peerMethod and
    // peerPassword.
    return R"({"log":{"loglevel":"error"},"inbounds":[)"
           R"({"tag":"in_proxy","listen":"127.0.0.1","port":)"
           + std::to_string(localSocksPort) + R"(,"protocol":"socks","settings":{"auth":"noauth","udp":true}}],)"
           + R"("outbounds":[{"tag":"proxy","protocol":"shadowsocks","settings":{"servers":[)"
           + R"({"address":"127.0.0.1","port":)" + std::to_string(serverPort) + R"(,"method":")" + peerMethod
           + R"(","password":")" + peerPassword + R"("}]}},{"tag":"direct","protocol":"freedom"}]})";
}

// ---------------------------------------------------------------- the peer

// tovana-peer with probeServers shadowsocks inbounds on loopback, for the whole run.
class Peer
{
public:
    ~Peer() { stop(); }

    // Starts the peer on first use; "" when every inbound listens.
    std::string ensureRunning()
    {
        // Already running: nothing to do.
        if (pid_ > 0)
            return {};
        // A failed launch is remembered and its message returned again, with no second attempt.
        if (!failure_.empty())
            return failure_;
        failure_ = launch();
        return failure_;
    }

    const std::vector<int> &ports() const { return ports_; }

    void stop()
    {
        // SIGTERM, then waitpid reaps the peer so no zombie is left.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        // Removes the two files launch() may have written, then the directory, which rmdir removes
        // only once it is empty.
        if (!dir_.empty()) {
            ::unlink((dir_ + "/peer.json").c_str());
            ::unlink((dir_ + "/peer.log").c_str());
            ::rmdir(dir_.c_str());
            dir_.clear();
        }
    }

private:
    std::string launch()
    {
        const std::string program = fromEnvironment("TOVANA_BENCH_PEER", TOVANA_BENCH_PEER);
        if (::access(program.c_str(), X_OK) != 0)
            return "tovana-peer is not built: " + program;
        // mkdtemp replaces the X's in place, so dir then holds the created path.
        char dir[] = "/tmp/corebridge-bench-XXXXXX";
        if (!::mkdtemp(dir))
            return "no temporary directory";
        dir_ = dir;
        std::string inbounds;
        for (int i = 0; i < probeServers; ++i) {
            // Each inbound gets its own port, kept in ports_ in the order of the configuration.
            const int port = freePort();
            if (port < 0)
                return "no free loopback port";
            ports_.push_back(port);
            if (i)
                inbounds += ',';
            inbounds += R"({"listen":"127.0.0.1","port":)" + std::to_string(port)
                        + R"(,"protocol":"shadowsocks","settings":{"method":")" + peerMethod + R"(","password":")"
                        + peerPassword + R"(","network":"tcp"}})";
        }
        const std::string config = R"({"log":{"loglevel":"error"},"inbounds":[)" + inbounds
                                   + R"(],"outbounds":[{"protocol":"freedom"}]})";
        const std::string file = dir_ + "/peer.json";
        // The temporary stream is flushed and closed at the end of this statement, before the peer
        // starts and reads the file.
        std::ofstream(file) << config;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The peer reads nothing; its output and errors both go to peer.log, which is read back if
        // it ends early.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        const std::string log = dir_ + "/peer.log";
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        // posix_spawn takes mutable char pointers, so the arguments are copied into strings it can
        // point into.
        std::string arg0 = program, arg1 = file;
        char *argv[] = {arg0.data(), arg1.data(), nullptr};
        // posix_spawn returns the error number itself instead of setting errno.
        const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            pid_ = -1;
            return "cannot start tovana-peer: " + std::string(std::strerror(rc));
        }
        const auto deadline = Clock::now() + 20s;
        size_t listening = 0;
        // Checks the ports in order, moving on as each accepts a connection and sleeping 20 ms
        // after a miss, for at most 20 s in all.
        while (Clock::now() < deadline && listening < ports_.size()) {
            // A peer that ends before all ports listen is reaped here and reported with its log.
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                std::ifstream in(log);
                std::stringstream text;
                text << in.rdbuf();
                return "tovana-peer ended: " + text.str();
            }
            if (accepts(ports_[listening]))
                ++listening;
            else
                std::this_thread::sleep_for(20ms);
        }
        if (listening < ports_.size())
            return "tovana-peer did not listen on all " + std::to_string(ports_.size()) + " ports within 20 s";
        return {};
    }

    pid_t pid_ = -1;
    std::string dir_;
    std::string failure_;
    std::vector<int> ports_;
};

Peer &peer()
{
    static Peer p;
    return p;
}

// ---------------------------------------------------------------- resident memory

// Resident memory of one process, KiB: all of it, the anonymous part (heaps,
// stacks, relocated data) and the part backed by files (program text, clean
// library pages, which the page cache shares and may drop).
struct Resident
{
    long total = 0;
    long anon = 0;
    long file = 0;

    Resident &operator+=(const Resident &o)
    {
        total += o.total;
        anon += o.anon;
        file += o.file;
        return *this;
    }
};

Resident resident(pid_t pid)
{
    Resident r;
    // VmRSS, RssAnon and RssFile come in kB; a missing line, or a process already gone, leaves
    // that figure 0.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The offsets skip the names, 6 characters for "VmRSS:" and 8 for "RssAnon:" and
        // "RssFile:"; strtol skips the padding and stops at " kB".
        if (line.rfind("VmRSS:", 0) == 0)
            r.total = std::strtol(line.c_str() + 6, nullptr, 10);
        else if (line.rfind("RssAnon:", 0) == 0)
            r.anon = std::strtol(line.c_str() + 8, nullptr, 10);
        else if (line.rfind("RssFile:", 0) == 0)
            r.file = std::strtol(line.c_str() + 8, nullptr, 10);
    }
    return r;
}

// The processes below pid (children, their children, ...), from /proc.
std::vector<pid_t> descendants(pid_t root)
{
    std::multimap<pid_t, pid_t> children;
    if (DIR *proc = ::opendir("/proc")) {
        while (const dirent *entry = ::readdir(proc)) {
            char *end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            // Only all-digit entries are processes; "self" and other names are skipped.
            if (pid <= 0 || *end)
                continue;
            std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
            std::string text;
            std::getline(stat, text);
            // pid (comm) state ppid ...; comm may hold spaces and parentheses.
            const size_t close = text.rfind(')');
            if (close == std::string::npos)
                continue;
            std::istringstream rest(text.substr(close + 1));
            std::string state;
            pid_t ppid = 0;
            rest >> state >> ppid;
            // Maps each parent pid to its children.
            children.emplace(ppid, static_cast<pid_t>(pid));
        }
        ::closedir(proc);
    }
    std::vector<pid_t> found;
    std::vector<pid_t> pending {root};
    // Depth-first from root: each popped pid's children are recorded and queued; the walk stops
    // after 4,096 found.
    while (!pending.empty() && found.size() < 4096) {
        const pid_t parent = pending.back();
        pending.pop_back();
        const auto [first, last] = children.equal_range(parent);
        for (auto it = first; it != last; ++it) {
            found.push_back(it->second);
            pending.push_back(it->second);
        }
    }
    return found;
}

// The figures of IdleResidentMemory, KiB, in the order the measuring process prints them.
enum Figure {
    // The order must match the printf in idleResidentMemory and the reads in
    // measureIdleResidentMemory.
    BeforeLoad,
    Loaded,
    Process,
    ProcessAnon,
    ProcessFile,
    Children,
    ChildrenAnon,
    ChildrenFile,
    // The number of figures, and the size of every array holding them.
    FigureCount
};

// The measuring process: loads one library, starts the core, carries one
// request, idles, then prints the figures on one line.
int idleResidentMemory(const std::string &path)
{
    // Read before dlopen, so loaded minus before is what loading the library added.
    const long before = resident(::getpid()).total;
    CoreLibrary library;
    library.path = path;
    if (!library.load()) {
        std::fprintf(stderr, "%s\n", library.unavailable.c_str());
        return 1;
    }
    // Waits 200 ms after the load, which also called SetMemoryLimit, before reading the loaded
    // figure.
    std::this_thread::sleep_for(200ms);
    const long loaded = resident(::getpid()).total;
    const int socks = freePort();
    // The SOCKS port carries the request; the HTTP inbound gets a second fresh port.
    const std::string failure = library.start(clientConfig(socks, freePort()));
    if (!failure.empty()) {
        std::fprintf(stderr, "StartCore: %s\n", failure.c_str());
        return 1;
    }
    // The HTTP server starts here, in this process, after the loaded figure was read.
    const bool carried = firstByteThroughSocks(socks, httpServer().port());
    // Idles 1.5 s after the request before reading the running figures.
    std::this_thread::sleep_for(1500ms);
    const Resident running = resident(::getpid());
    Resident children;
    // Adds up the core's child processes and their own children, such as the bridge's v2ray.
    for (pid_t pid : descendants(::getpid()))
        children += resident(pid);
    library.stop();
    if (!carried) {
        std::fprintf(stderr, "no answer through the core's SOCKS inbound\n");
        return 1;
    }
    // Eight numbers in Figure order: the only output on stdout, which the parent parses.
    std::printf("%ld %ld %ld %ld %ld %ld %ld %ld\n", before, loaded, running.total, running.anon, running.file,
                children.total, children.anon, children.file);
    return 0;
}

// Runs this program as "--idle-rss=PATH" and reads its figures.
bool measureIdleResidentMemory(const std::string &path, long figures[FigureCount], std::string &error)
{
    int pipeFds[2];
    // O_CLOEXEC keeps both pipe ends out of the child; the dup2 copy on its stdout lacks that
    // flag, so only its stdout reaches the pipe.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = "no pipe";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    // /proc/self/exe starts this same program again, and main recognizes the flag; stderr is
    // inherited, so the child's messages appear in this program's output.
    std::string self = "/proc/self/exe", flag = "--idle-rss=" + path;
    char *argv[] = {self.data(), flag.data(), nullptr};
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string output;
    if (rc == 0) {
        char buffer[256];
        ssize_t n;
        // Reads until end of file, keeping roughly 4 KiB at most.
        while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0 && output.size() < 4096)
            output.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    // A spawn failure, an abnormal end or a nonzero exit status all give the same error.
    if (rc != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "the measuring process failed (see its message above)";
        return false;
    }
    std::istringstream in(output);
    for (int i = 0; i < FigureCount; ++i)
        in >> figures[i];
    // Fewer than eight numbers, or text that is not numeric, leaves the stream failed.
    if (!in) {
        error = "unreadable figures: " + output;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the benchmarks

bool ready(benchmark::State &state, CoreLibrary &library)
{
    // The library is loaded on the first benchmark that needs it; a failure skips with the reason
    // load() recorded.
    if (library.load())
        return true;
    state.SkipWithError(library.unavailable.c_str());
    return false;
}

void StartCoreToFirstByte(benchmark::State &state, CoreLibrary *library)
{
    if (!ready(state, *library))
        return;
    const int httpPort = httpServer().port();
    double startTotal = 0;
    for (auto _ : state) {
        // Fresh ports each iteration, so a port left in use by the previous core is never reused.
        const int socks = freePort();
        const std::string config = clientConfig(socks, freePort());
        const auto begin = Clock::now();
        const std::string failure = library->start(config);
        const auto started = Clock::now();
        const bool answered = failure.empty() && firstByteThroughSocks(socks, httpPort);
        const auto end = Clock::now();
        // Stopped before any error check and outside the timed spans, so no iteration leaves a
        // core running.
        library->stop();
        if (!failure.empty()) {
            state.SkipWithError(("StartCore: " + failure).c_str());
            break;
        }
        if (!answered) {
            state.SkipWithError("no answer through the core's SOCKS inbound");
            break;
        }
        startTotal += seconds(started - begin);
        // Manual time runs from StartCore to the first byte: StartCore taking 40 ms and the first
        // byte at 55 ms give an iteration of 55 ms and add 40 ms to startTotal.
        state.SetIterationTime(seconds(end - begin));
    }
    // Mean StartCore time alone, in milliseconds.
    if (state.iterations() > 0)
        state.counters["startcore_ms"] = 1000 * startTotal / static_cast<double>(state.iterations());
}

void StartStopCycle(benchmark::State &state, CoreLibrary *library)
{
    if (!ready(state, *library))
        return;
    for (auto _ : state) {
        const std::string config = clientConfig(freePort(), freePort());
        const auto begin = Clock::now();
        const std::string failure = library->start(config);
        // StopCore runs even after a failed StartCore and is timed with it.
        library->stop();
        const auto end = Clock::now();
        if (!failure.empty()) {
            state.SkipWithError(("StartCore: " + failure).c_str());
            break;
        }
        state.SetIterationTime(seconds(end - begin));
    }
}

void GetTraffic(benchmark::State &state, CoreLibrary *library)
{
    if (!ready(state, *library))
        return;
    const int socks = freePort();
    // The core is started once; only the GetTraffic calls are in the timed loop.
    const std::string failure = library->start(clientConfig(socks, freePort()));
    if (!failure.empty()) {
        library->stop();
        state.SkipWithError(("StartCore: " + failure).c_str());
        return;
    }
    // Some traffic first, so the counters are not all zero.
    firstByteThroughSocks(socks, httpServer().port());
    bool wellFormed = true;
    for (auto _ : state) {
        char *traffic = library->getTraffic();
        // An answer counts as well formed when it is not null and holds a comma; one bad answer
        // marks the whole run.
        wellFormed = wellFormed && traffic && std::strchr(traffic, ',');
        std::free(traffic);
    }
    library->stop();
    if (!wellFormed)
        state.SkipWithError("GetTraffic answered something other than \"download,upload\"");
}

void OutboundProbes(benchmark::State &state, CoreLibrary *library)
{
    if (!ready(state, *library))
        return;
    // The peer starts on the first probe benchmark that needs it and stays up until main stops it.
    if (const std::string failure = peer().ensureRunning(); !failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    const std::string url = httpServer().url();
    std::vector<std::string> configs;
    // Every probe configuration gets the same local SOCKS port.
    const int localSocks = freePort();
    for (int port : peer().ports())
        configs.push_back(probeConfig(localSocks, port));

    double failedTotal = 0;
    double slowestTotal = 0;
    double meanTotal = 0;
    for (auto _ : state) {
        std::atomic<size_t> next {0};
        // -1 stays for any probe that never stored a result.
        std::vector<int64_t> results(configs.size(), -1);
        const auto begin = Clock::now();
        std::vector<std::thread> workers;
        for (int w = 0; w < probesAtOnce; ++w) {
            // Each worker takes the next unclaimed index from the atomic counter until all are
            // claimed, so every configuration is probed exactly once with up to eight at a time;
            // the workers are joined before these locals go out of scope.
            workers.emplace_back([&] {
                for (size_t i = next++; i < configs.size(); i = next++)
                    results[i] = library->measureOutboundDelay(configs[i].c_str(), url.c_str());
            });
        }
        for (std::thread &t : workers)
            t.join();
        const auto end = Clock::now();
        // Iteration time is the wall time for all 100 probes.
        state.SetIterationTime(seconds(end - begin));
        int failed = 0;
        int64_t slowest = 0;
        int64_t sum = 0;
        for (int64_t ms : results) {
            // A result of 0 or less counts as failed and is left out of the mean and the slowest.
            if (ms <= 0) {
                ++failed;
            } else {
                slowest = std::max(slowest, ms);
                sum += ms;
            }
        }
        failedTotal += failed;
        slowestTotal += static_cast<double>(slowest);
        // The mean covers successful probes only: 98 successes summing 980 ms give 10 ms; an
        // iteration in which every probe fails adds nothing.
        if (failed < static_cast<int>(results.size()))
            meanTotal += static_cast<double>(sum) / static_cast<double>(results.size() - static_cast<size_t>(failed));
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0) {
        state.counters["failed_probes"] = failedTotal / n;
        state.counters["probe_mean_ms"] = meanTotal / n;
        state.counters["probe_slowest_ms"] = slowestTotal / n;
    }
}

void IdleResidentMemory(benchmark::State &state, CoreLibrary *library)
{
    // Only the reason recorded so far is checked, not load(): the measuring process loads the
    // library itself.
    if (!library->unavailable.empty()) {
        state.SkipWithError(library->unavailable.c_str());
        return;
    }
    double sums[FigureCount] = {};
    for (auto _ : state) {
        long figures[FigureCount] = {};
        std::string error;
        const auto begin = Clock::now();
        const bool ok = measureIdleResidentMemory(library->path, figures, error);
        // Iteration time is the whole life of the measuring process, including its 1.7 s of
        // sleeps.
        state.SetIterationTime(seconds(Clock::now() - begin));
        if (!ok) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (int i = 0; i < FigureCount; ++i)
            sums[i] += static_cast<double>(figures[i]);
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0) {
        // KiB. The measuring process before loading the library and after; with
        // the core running idle, that process and the core's child processes
        // (the bridge's v2ray), each whole, anonymous and file-backed; the sum.
        auto mean = [&](Figure f) { return benchmark::Counter(sums[f] / n); };
        state.counters["rss_before_load_kib"] = mean(BeforeLoad);
        state.counters["rss_loaded_kib"] = mean(Loaded);
        state.counters["rss_process_kib"] = mean(Process);
        state.counters["rss_process_anon_kib"] = mean(ProcessAnon);
        state.counters["rss_process_file_kib"] = mean(ProcessFile);
        state.counters["rss_children_kib"] = mean(Children);
        state.counters["rss_children_anon_kib"] = mean(ChildrenAnon);
        state.counters["rss_children_file_kib"] = mean(ChildrenFile);
        // Totals add the measuring process and its descendants before taking the mean.
        state.counters["rss_total_kib"] = (sums[Process] + sums[Children]) / n;
        state.counters["rss_total_anon_kib"] = (sums[ProcessAnon] + sums[ChildrenAnon]) / n;
    }
}

void registerFamily(CoreLibrary *library, int slowIterations)
{
    const std::string prefix = library->name + "/";
    // The extra argument, library, is passed to the function on each call.
    benchmark::RegisterBenchmark((prefix + "StartCoreToFirstByte").c_str(), StartCoreToFirstByte, library)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RegisterBenchmark((prefix + "StartStopCycle").c_str(), StartStopCycle, library)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    // Runs as many iterations as fit in at least 0.5 s, timed automatically.
    benchmark::RegisterBenchmark((prefix + "GetTraffic").c_str(), GetTraffic, library)
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.5);
    benchmark::RegisterBenchmark((prefix + "OutboundProbes100x8").c_str(), OutboundProbes, library)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(slowIterations);
    benchmark::RegisterBenchmark((prefix + "IdleResidentMemory").c_str(), IdleResidentMemory, library)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
}

}
}

int main(int argc, char **argv)
{
    using namespace tovana;
    for (int i = 1; i < argc; ++i) {
        // "--idle-rss=" is 11 characters, and the rest is the library path; this check comes
        // before any registration, so the measuring process only measures.
        if (std::strncmp(argv[i], "--idle-rss=", 11) == 0) {
            // The measuring process: the old bridge must drive Debian's v2ray.
            if (::access(v2rayExecutable, X_OK) == 0)
                ::setenv("TOVANA_CORE_EXECUTABLE", v2rayExecutable, 0);
            return idleResidentMemory(argv[i] + 11);
        }
    }
    // The old bridge would prefer an xray on the PATH; it is measured on v2ray.
    const bool haveV2ray = ::access(v2rayExecutable, X_OK) == 0;
    if (haveV2ray)
        ::setenv("TOVANA_CORE_EXECUTABLE", v2rayExecutable, 0);
    ::signal(SIGPIPE, SIG_IGN);

    // Appends a library to libraries(), which keeps owning it, and returns a pointer to it.
    auto add = [](const std::string &path) {
        auto library = std::make_unique<CoreLibrary>();
        library->path = path;
        library->name = fileName(path);
        libraries().push_back(std::move(library));
        return libraries().back().get();
    };
    CoreLibrary *xray = add(fromEnvironment("TOVANA_BENCH_LIBCORE", TOVANA_BENCH_LIBCORE));
    CoreLibrary *bridge = add(fromEnvironment("TOVANA_BENCH_V2RAYBRIDGE", TOVANA_BENCH_V2RAYBRIDGE));
    // The bridge's benchmarks are still registered; with this reason set, load() refuses and each
    // one skips.
    if (!haveV2ray) {
        bridge->unavailable = std::string(v2rayExecutable) + " is not installed (Debian package v2ray): the "
                              + bridge->name + " family is skipped";
        std::fprintf(stderr, "%s\n", bridge->unavailable.c_str());
    }
    // The bridge starts one v2ray per probe: far fewer rounds of 100.
    registerFamily(xray, 5);
    registerFamily(bridge, 2);

    // Loads both now, which also calls SetMemoryLimit, to record each library's path and
    // LibVersion in the report's context.
    for (CoreLibrary *library : {xray, bridge}) {
        if (library->load())
            benchmark::AddCustomContext(library->name, library->path + " (" + library->version() + ")");
    }
    // This also starts the HTTP server before any benchmark runs.
    benchmark::AddCustomContext("http_server", httpServer().url());

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Stops the peer and removes its files before static destruction begins.
    peer().stop();
    return 0;
}
