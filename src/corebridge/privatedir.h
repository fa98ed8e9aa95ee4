#pragma once

#include <chrono>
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

    // Where the directories are made: $TMPDIR when it is an absolute path, else /tmp.
    static std::string root();

    // Removes directories a killed run left under `root`: only those named like ours
    // ("tovana-core-" and six letters or digits), owned by this user, not symbolic
    // links, unchanged for at least `minAge`, holding nothing but regular files.
    // Answers how many were removed.
    static int removeStale(const std::string &root, std::chrono::seconds minAge);
    // The same under root(), once per process, for directories older than kStaleAge.
    static void removeStaleOnce();

    // A directory lives only until the core has read its configuration (seconds):
    // one untouched for this long belongs to no start in progress.
    static constexpr std::chrono::seconds kStaleAge{15 * 60};

private:
    std::string path_;
    std::string error_;
    std::vector<std::string> files_;
};

}
