#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tovana {

// A helper program run by a test (a SOCKS server, say): started without a shell,
// terminated and reaped when the object goes away.
class TestChild
{
public:
    explicit TestChild(const std::vector<std::string> &command);
    ~TestChild();
    TestChild(const TestChild &) = delete;
    TestChild &operator=(const TestChild &) = delete;

    // Polls until 127.0.0.1:port accepts connections, for at most timeoutMs.
    bool waitForPort(int port, int timeoutMs) const;

private:
    pid_t pid_ = -1;
};

}
