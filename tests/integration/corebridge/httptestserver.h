#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace tovana {

// A tiny HTTP/1.0-style server on 127.0.0.1 for the bridge tests, one connection at a
// time: "/generate_204" answers 204, "/bytes/N" answers 200 with N bytes, anything
// else 404. Stops and joins its thread when destroyed.
class HttpTestServer
{
public:
    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer &) = delete;
    HttpTestServer &operator=(const HttpTestServer &) = delete;

    int port() const { return port_; }
    std::string url(const std::string &path) const;
    int requests() const { return requests_.load(); }

private:
    void run();
    void serve(int client);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_ {false};
    std::atomic<int> requests_ {0};
    std::thread thread_;
};

}
