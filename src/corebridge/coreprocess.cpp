#include "coreprocess.h"

#include "launcherthread.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace tovana {

namespace {

std::vector<char *> pointersTo(std::vector<std::string> &strings)
{
    std::vector<char *> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string &s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> environmentWith(const std::vector<std::string> &extra)
{
    std::vector<std::string> result;
    for (char **entry = environ; entry && *entry; ++entry) {
        const std::string current(*entry);
        const std::string name = current.substr(0, current.find('='));
        bool overridden = false;
        for (const std::string &e : extra)
            overridden = overridden || e.compare(0, name.size() + 1, name + "=") == 0;
        if (!overridden)
            result.push_back(current);
    }
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}

void closeQuietly(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

struct ChildSetup
{
    pid_t parent;
    const char *path;
    char *const *argv;
    char *const *envp;
    const char *workdir;
    int nullFd;
    int outFd;
    int errorFd;
    int maxFd;
};

// Runs in the child, on its own stack, while the parent waits for the exec (clone with
// CLONE_VM | CLONE_VFORK, the way posix_spawn starts programs): only system calls here,
// no allocation, no locks.
int runChild(void *arg)
{
    const ChildSetup &setup = *static_cast<const ChildSetup *>(arg);
    int err = 0;
    // Default dispositions first (this table is the child's own), then open the mask
    // that the parent closed around the clone: no handler of the application ever
    // runs in here.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        ::sigaction(sig, &dfl, nullptr);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != setup.parent)
        ::_exit(127); // the application is already gone
    ::setpgid(0, 0);

    if (::dup2(setup.nullFd, STDIN_FILENO) < 0 || ::dup2(setup.outFd, STDOUT_FILENO) < 0
        || ::dup2(setup.outFd, STDERR_FILENO) < 0) {
        err = errno;
    } else {
        // Nothing of the application's leaks into the core but the error pipe, which
        // closes itself on exec.
        const int keep = setup.errorFd;
        if (keep > 3 && ::syscall(SYS_close_range, 3u, static_cast<unsigned>(keep - 1), 0u) != 0)
            for (int fd = 3; fd < keep; ++fd)
                ::close(fd);
        if (::syscall(SYS_close_range, static_cast<unsigned>(keep + 1), ~0u, 0u) != 0)
            for (int fd = keep + 1; fd < setup.maxFd; ++fd)
                ::close(fd);
        if (setup.workdir[0] && ::chdir(setup.workdir) != 0)
            err = errno;
        else {
            ::execve(setup.path, setup.argv, setup.envp);
            err = errno;
        }
    }
    while (::write(setup.errorFd, &err, sizeof err) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

}

CoreProcess::~CoreProcess()
{
    stop(std::chrono::milliseconds(500));
}

bool CoreProcess::start(const Launch &launch, std::string &error)
{
    if (pid_ > 0) {
        error = "process already started";
        return false;
    }
    std::vector<std::string> argStrings {launch.executable};
    argStrings.insert(argStrings.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<std::string> envStrings = environmentWith(launch.extraEnvironment);
    std::vector<char *> argv = pointersTo(argStrings);
    std::vector<char *> envp = pointersTo(envStrings);
    const long openMax = ::sysconf(_SC_OPEN_MAX);
    const int maxFd = openMax > 0 && openMax < 65536 ? static_cast<int>(openMax) : 65536;

    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    int nullFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nullFd < 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        error = std::string("cannot prepare the core's pipes: ") + std::strerror(errno);
        for (int *fd : {&nullFd, &out[0], &out[1], &err[0], &err[1]})
            closeQuietly(*fd);
        return false;
    }

    ChildSetup setup {::getpid(), argv[0], argv.data(), envp.data(), launch.workingDirectory.c_str(),
                      nullFd, out[1], err[1], maxFd};
    std::vector<char> stack(64 * 1024);
    void *stackTop = stack.data() + stack.size();
    pid_t child = -1;
    int forkErrno = 0;
    auto doSpawn = [&] {
        sigset_t all, previous;
        ::sigfillset(&all);
        ::pthread_sigmask(SIG_SETMASK, &all, &previous);
        child = ::clone(runChild, stackTop, CLONE_VM | CLONE_VFORK | SIGCHLD, &setup);
        forkErrno = errno;
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    };
    // The main thread lasts as long as the application: start from there directly and
    // spare the hand-over, which costs scheduling delays on a busy machine.
    const bool onMainThread = ::gettid() == ::getpid();
    if (launch.outlivesCaller && !onMainThread)
        LauncherThread::instance().run(doSpawn);
    else
        doSpawn();

    closeQuietly(nullFd);
    closeQuietly(out[1]);
    closeQuietly(err[1]);
    if (child < 0) {
        error = std::string("cannot start the core: ") + std::strerror(forkErrno);
        closeQuietly(out[0]);
        closeQuietly(err[0]);
        return false;
    }
    pid_ = child;
    reaped_ = false;

    // The error pipe closes on a successful exec; otherwise it carries errno.
    int execErrno = 0;
    ssize_t n;
    do {
        n = ::read(err[0], &execErrno, sizeof execErrno);
    } while (n < 0 && errno == EINTR);
    closeQuietly(err[0]);
    if (n == static_cast<ssize_t>(sizeof execErrno)) {
        closeQuietly(out[0]);
        stop(std::chrono::milliseconds(0));
        error = "cannot execute " + launch.executable + ": " + std::strerror(execErrno);
        return false;
    }
    tail_.start(out[0]);
    return true;
}

bool CoreProcess::hasExited()
{
    if (pid_ <= 0 || reaped_)
        return true;
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_ || (r < 0 && errno == ECHILD)) {
        reaped_ = true;
        status_ = r == pid_ ? status : 0;
        return true;
    }
    return false;
}

std::string CoreProcess::exitDescription() const
{
    if (!reaped_)
        return "still running";
    if (WIFEXITED(status_))
        return "exited with status " + std::to_string(WEXITSTATUS(status_));
    if (WIFSIGNALED(status_))
        return "killed by signal " + std::to_string(WTERMSIG(status_));
    return "ended";
}

bool CoreProcess::waitForExit(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto pause = std::chrono::microseconds(500);
    while (!hasExited()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
    return true;
}

void CoreProcess::stop(std::chrono::milliseconds grace)
{
    if (pid_ > 0 && !hasExited()) {
        // The child leads its own group (unless it died before setpgid, then the pid
        // still names it): signal the group so nothing it started stays behind.
        if (::kill(-pid_, SIGTERM) != 0)
            ::kill(pid_, SIGTERM);
        if (!waitForExit(grace)) {
            if (::kill(-pid_, SIGKILL) != 0)
                ::kill(pid_, SIGKILL);
            int status = 0;
            pid_t r;
            do {
                r = ::waitpid(pid_, &status, 0);
            } while (r < 0 && errno == EINTR);
            reaped_ = true;
            status_ = status;
        }
    }
    tail_.finish();
}

}
