/*
 * Serves HTTP on a loopback port chosen by the kernel, from one background thread. The constructor
 * binds port 0, reads back the port it got and starts run. run polls the listening socket every 50
 * ms so it can notice stop_, and it finishes each accepted connection before taking the next.
 * serve reads up to the end of the headers, counts the request and answers by path. The destructor
 * sets stop_, joins the thread and only then closes the socket, so run never polls a closed
 * descriptor.
 */
#include "httptestserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace tovana {

namespace {

// Loops over partial sends and gives up silently on an error or a zero return; MSG_NOSIGNAL turns
// a peer that closed early into an error instead of a SIGPIPE to the test process.
void sendAll(int fd, const std::string &data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

}

HttpTestServer::HttpTestServer()
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
        || ::listen(listenFd_, 64) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        throw std::runtime_error("test HTTP server cannot listen");
    // addr was zeroed, so port 0 was bound and getsockname gives the port the kernel chose.
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread(&HttpTestServer::run, this);
}

HttpTestServer::~HttpTestServer()
{
    stop_ = true;
    thread_.join();
    ::close(listenFd_);
}

std::string HttpTestServer::url(const std::string &path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpTestServer::run()
{
    while (!stop_) {
        pollfd p {listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 50) != 1)
            continue;
        const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            serve(client);
            ::close(client);
        }
    }
}

void HttpTestServer::serve(int client)
{
    std::string request;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    char buffer[2048];
    // Reads until the blank line that ends the headers, at most about 16 KiB, for at most 3 s. A
    // timeout or closed peer returns unanswered and uncounted, but hitting the size cap still
    // answers.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
        if (std::chrono::steady_clock::now() > deadline)
            return;
        pollfd p {client, POLLIN, 0};
        if (::poll(&p, 1, 100) != 1)
            continue;
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        request.append(buffer, static_cast<size_t>(n));
    }
    ++requests_;
    // "GET <target> HTTP/1.1": the target is absolute when it came through an HTTP proxy.
    const auto start = request.find(' ') + 1;
    std::string target = request.substr(start, request.find(' ', start) - start);
    if (const auto scheme = target.find("://"); scheme != std::string::npos)
        target = target.substr(target.find('/', scheme + 3));

    if (target == "/generate_204") {
        sendAll(client, "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    } else if (target.rfind("/bytes/", 0) == 0) {
        // "/bytes/200000" yields a body of 200000 'x' characters.
        const size_t size = std::stoul(target.substr(7));
        sendAll(client, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size)
                            + "\r\nConnection: close\r\n\r\n" + std::string(size, 'x'));
    } else {
        sendAll(client, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }
}

}
