/*
 * Reserves loopback TCP ports for the whole process. The kernel picks a free port when a socket
 * binds to port 0, and a mutex-guarded set records that port, so reserve() and hold() cannot hand
 * it out again while its lease lives. A Lease gives its port back to the set when it is released,
 * destroyed or overwritten by a move.
 */
#include "portallocator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tovana {

namespace {

// Binds 127.0.0.1:0 and reads the port the system assigned.
int systemAssignedPort()
{
    // Every failure answers 0, and reserve() skips such attempts.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    int port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

}

PortAllocator::Lease &PortAllocator::Lease::operator=(Lease &&other) noexcept
{
    if (this != &other) {
        // Gives back the port held so far before taking the other lease's port.
        release();
        port_ = other.port_;
        other.port_ = 0;
    }
    return *this;
}

void PortAllocator::Lease::release()
{
    if (port_ > 0)
        PortAllocator::instance().unreserve(port_);
    port_ = 0;
}

PortAllocator &PortAllocator::instance()
{
    // Never destroyed: leases may be released by threads still running at exit.
    static PortAllocator *allocator = new PortAllocator;
    return *allocator;
}

PortAllocator::Lease PortAllocator::reserve()
{
    // The kernel may offer a port that is already in the set, because its probing socket was
    // closed, so there are up to 64 tries before an empty lease is returned.
    constexpr int attempts = 64;
    for (int i = 0; i < attempts; ++i) {
        const int port = systemAssignedPort();
        if (port <= 0)
            continue;
        std::lock_guard lock(mutex_);
        if (reserved_.insert(port).second)
            return Lease(port);
    }
    return {};
}

PortAllocator::Lease PortAllocator::hold(int port)
{
    if (port <= 0)
        return {};
    std::lock_guard lock(mutex_);
    return reserved_.insert(port).second ? Lease(port) : Lease();
}

void PortAllocator::unreserve(int port)
{
    std::lock_guard lock(mutex_);
    reserved_.erase(port);
}

}
