#include "privatedir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovana {

namespace {

std::string tempRoot()
{
    const char *env = std::getenv("TMPDIR");
    if (env && env[0] == '/')
        return env;
    return "/tmp";
}

std::string errnoText(const std::string &what)
{
    return what + ": " + std::strerror(errno);
}

}

PrivateDir::PrivateDir()
{
    std::string pattern = tempRoot() + "/tovana-core-XXXXXX";
    // mkdtemp creates the directory with mode 0700.
    if (::mkdtemp(pattern.data()))
        path_ = pattern;
    else
        error_ = errnoText("cannot create a private temporary directory");
}

PrivateDir::~PrivateDir()
{
    remove();
}

std::string PrivateDir::writeFile(const std::string &name, const std::string &content)
{
    if (!valid() || name.empty() || name.find('/') != std::string::npos) {
        error_ = "cannot write " + name;
        return {};
    }
    const std::string full = path_ + "/" + name;
    const int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error_ = errnoText("cannot create " + full);
        return {};
    }
    files_.push_back(full);
    size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error_ = errnoText("cannot write " + full);
            ::close(fd);
            return {};
        }
        written += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) {
        error_ = errnoText("cannot write " + full);
        return {};
    }
    return full;
}

void PrivateDir::remove()
{
    for (const std::string &file : files_)
        ::unlink(file.c_str());
    files_.clear();
    if (!path_.empty()) {
        ::rmdir(path_.c_str());
        path_.clear();
    }
}

}
