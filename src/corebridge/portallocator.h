#pragma once

#include <mutex>
#include <set>

namespace tovana {

// Hands out free TCP ports on 127.0.0.1 for the cores this library starts.
// The cores listen with SO_REUSEPORT, so two of them given the same port would share
// it silently; a port stays reserved here until its lease is released, which keeps
// concurrent probes on distinct ports.
class PortAllocator
{
public:
    class Lease
    {
    public:
        Lease() = default;
        explicit Lease(int port) : port_(port) {}
        ~Lease() { release(); }
        Lease(Lease &&other) noexcept : port_(other.port_) { other.port_ = 0; }
        Lease &operator=(Lease &&other) noexcept;
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;

        int port() const { return port_; }
        explicit operator bool() const { return port_ > 0; }
        void release();

    private:
        int port_ = 0;
    };

    static PortAllocator &instance();

    // A port nobody listens on or is bound to now and that no live lease holds;
    // an empty lease when none was found.
    Lease reserve();

    // Reserves a given port (one a configuration names); an empty lease when a live
    // lease holds it already.
    Lease hold(int port);

private:
    void unreserve(int port);

    std::mutex mutex_;
    std::set<int> reserved_;
};

}
