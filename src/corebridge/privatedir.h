#pragma once

#include <string>
#include <vector>

namespace tovana {

// A directory only the current user can enter (mode 0700), created under $TMPDIR
// (or /tmp), removed with everything written through it when the object goes away.
class PrivateDir
{
public:
    PrivateDir();
    ~PrivateDir();
    PrivateDir(const PrivateDir &) = delete;
    PrivateDir &operator=(const PrivateDir &) = delete;

    bool valid() const { return !path_.empty(); }
    const std::string &path() const { return path_; }
    const std::string &error() const { return error_; }

    // Writes a new file readable by the owner only (mode 0600); answers its full path,
    // or "" when it could not be written (error() says why).
    std::string writeFile(const std::string &name, const std::string &content);

    // Removes the files written so far and the directory.
    void remove();

private:
    std::string path_;
    std::string error_;
    std::vector<std::string> files_;
};

}
