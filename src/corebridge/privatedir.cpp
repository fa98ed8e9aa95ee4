/*
 * Creates a per-run temporary directory with mkdtemp and writes files into it with O_EXCL and mode
 * 0600. On remove() or destruction it deletes exactly the files it recorded, then the directory.
 * removeStale scans a root for directories with the mkdtemp name pattern that this effective user
 * owns and that are old enough. It checks each one again and deletes it only when it holds nothing
 * but regular files. removeStaleOnce runs that scan once per process through call_once.
 */
#include "privatedir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace tovana {

namespace {

std::string tempRoot()
{
    const char *env = std::getenv("TMPDIR");
    // A relative or empty TMPDIR is ignored, so the location never depends on the working
    // directory.
    if (env && env[0] == '/')
        return env;
    return "/tmp";
}

std::string errnoText(const std::string &what)
{
    // This reads errno when it is called, so it must come straight after the failing system call.
    return what + ": " + std::strerror(errno);
}

constexpr char kPrefix[] = "tovana-core-";

// "tovana-core-" followed by the six letters or digits mkdtemp puts in.
bool isOurName(const char *name)
{
    const size_t prefix = sizeof kPrefix - 1;
    // The name must be the prefix plus exactly six characters: "tovana-core-a1B2c3" passes, while
    // "tovana-core-a1B2c3x" fails on length.
    if (std::strncmp(name, kPrefix, prefix) != 0 || std::strlen(name) != prefix + 6)
        return false;
    for (const char *c = name + prefix; *c; ++c) {
        const bool alnum = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        if (!alnum)
            return false;
    }
    return true;
}

// Empties and removes the directory `name` under `parent`, which must be the
// directory described by `expected` and hold regular files only. Nothing is
// touched when anything else is found.
bool removeFlatDirectory(int parent, const char *name, const struct stat &expected)
{
    // O_NOFOLLOW makes the open fail on a symbolic link. The device and inode check then confirms
    // this is the directory removeStale examined, not one put in its place since.
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_dev != expected.st_dev || opened.st_ino != expected.st_ino) {
        ::close(fd);
        return false;
    }
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    std::vector<std::string> files;
    bool flat = true;
    while (dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat st {};
        // Any subdirectory, symbolic link or other non-regular entry stops the whole removal
        // before anything is unlinked.
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
            flat = false;
            break;
        }
        files.emplace_back(entry->d_name);
    }
    if (flat) {
        // Unlinking starts only after the whole listing proved flat. Unlink failures are not
        // checked; a leftover file then makes the final rmdir fail, and the result is false.
        for (const std::string &file : files)
            ::unlinkat(fd, file.c_str(), 0);
    }
    ::closedir(dir);
    return flat && ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

}

std::string PrivateDir::root()
{
    return tempRoot();
}

int PrivateDir::removeStale(const std::string &root, std::chrono::seconds minAge)
{
    // An unreadable root counts as nothing removed.
    const int parent = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return 0;
    DIR *dir = ::fdopendir(parent);
    if (!dir) {
        ::close(parent);
        return 0;
    }
    const uid_t me = ::geteuid();
    const std::time_t now = std::time(nullptr);
    // Names are collected first and removed after the listing, so the directory stream is not read
    // while its entries vanish.
    std::vector<std::string> stale;
    while (dirent *entry = ::readdir(dir)) {
        if (!isOurName(entry->d_name))
            continue;
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW reports a link named like ours as a link, so the directory test
        // below skips it.
        if (::fstatat(parent, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(st.st_mode) || st.st_uid != me)
            continue;
        // With minAge 900 s, a directory last changed 600 s ago is kept, and one changed 1000 s
        // ago is collected.
        if (now - st.st_mtime < static_cast<std::time_t>(minAge.count()))
            continue;
        stale.emplace_back(entry->d_name);
    }
    int removed = 0;
    for (const std::string &name : stale) {
        // Looked at again right before removal: it may have changed meanwhile.
        struct stat st {};
        if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != me
            || now - st.st_mtime < static_cast<std::time_t>(minAge.count()))
            continue;
        if (removeFlatDirectory(parent, name.c_str(), st))
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

void PrivateDir::removeStaleOnce()
{
    static std::once_flag once;
    // Concurrent first callers wait for the single scan instead of running it twice.
    std::call_once(once, [] { removeStale(root(), kStaleAge); });
}

PrivateDir::PrivateDir()
{
    // mkdtemp replaces the six X's in place, which is why the pattern is a mutable string.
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
    // A name with a slash would reach outside this directory, and an empty name would point at the
    // directory itself; both are refused.
    if (!valid() || name.empty() || name.find('/') != std::string::npos) {
        error_ = "cannot write " + name;
        return {};
    }
    const std::string full = path_ + "/" + name;
    // O_EXCL together with O_NOFOLLOW makes the open fail when the name already exists, so an
    // existing file or link is never written through.
    const int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error_ = errnoText("cannot create " + full);
        return {};
    }
    // The file is recorded before it is written, so remove() deletes even a file whose write fails
    // later.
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
    // Only recorded files are unlinked; if anything else is in the directory, rmdir fails and the
    // directory stays.
    for (const std::string &file : files_)
        ::unlink(file.c_str());
    files_.clear();
    if (!path_.empty()) {
        ::rmdir(path_.c_str());
        // path_ is cleared even when rmdir failed, so valid() becomes false and a second remove()
        // does nothing.
        path_.clear();
    }
}

}
