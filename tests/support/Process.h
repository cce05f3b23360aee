#pragma once
// Running the real binaries from a test (POSIX).
//
//   testsupport::RunOptions o;
//   o.setEnv = {{"QT_QPA_PLATFORM", "offscreen"}};
//   o.timeoutMs = 20000;
//   const testsupport::RunResult r = testsupport::Run({"/path/to/q318cli", "dump", file}, o);
//   EXPECT_EQ(r.status, 0) << r.err;   // 128 + signal when killed, r.timedOut when we killed it
//
//   testsupport::BackgroundProcess sim({"/path/to/q318sim", "--device", "kvt"});
//   const std::optional<std::string> tty = sim.ReadLine(5000);
//   ...                                // the destructor stops it: SIGTERM, then SIGKILL
//
// argv[0] is a path; there is no PATH search. The child's stdin is /dev/null: a test never
// hands its own terminal to the program under test.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

struct RunOptions {
    bool clearEnv = false;                      // start from an empty environment
    std::vector<std::string> unsetEnv;          // removed after clearEnv
    std::string home;                           // non-empty: HOME for the child
    std::map<std::string, std::string> setEnv;  // applied last; wins over home
    std::string workingDir;                     // non-empty: the child's current directory
    int timeoutMs = 30000;                      // Run only: then SIGKILL
};

struct RunResult {
    int status = -1;  // exit status; 128 + signal when killed; -1 when it could not start
    std::string out;
    std::string err;
    bool timedOut = false;  // killed by Run at the time-out
};

namespace detail {

inline int StatusOf(int wstatus)
{
    if (WIFEXITED(wstatus))
        return WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus))
        return 128 + WTERMSIG(wstatus);
    return -1;
}

// "NAME=value" strings for execve, built before fork: the child only calls async-signal-safe code.
inline std::vector<std::string> ChildEnvironment(const RunOptions& o)
{
    std::map<std::string, std::string> env;
    if (!o.clearEnv)
        for (char** e = environ; e && *e; ++e) {
            const std::string entry = *e;
            const auto eq = entry.find('=');
            if (eq != std::string::npos)
                env[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
    for (const std::string& name : o.unsetEnv)
        env.erase(name);
    if (!o.home.empty())
        env["HOME"] = o.home;
    for (const auto& [name, value] : o.setEnv)
        env[name] = value;
    std::vector<std::string> out;
    for (const auto& [name, value] : env)
        out.push_back(name + "=" + value);
    return out;
}

inline std::vector<char*> Pointers(const std::vector<std::string>& strings)
{
    std::vector<char*> p;
    for (const std::string& s : strings)
        p.push_back(const_cast<char*>(s.c_str()));
    p.push_back(nullptr);
    return p;
}

inline void ClosePair(int fds[2])
{
    for (int i = 0; i < 2; ++i)
        if (fds[i] >= 0) {
            ::close(fds[i]);
            fds[i] = -1;
        }
}

// Starts argv with stdin on /dev/null. stdout goes to a new pipe whose read end lands in
// *outFd; stderr likewise into *errFd, or stays the caller's when errFd is null. -1 on failure.
inline pid_t Spawn(const std::vector<std::string>& argv, const RunOptions& o, int* outFd, int* errFd)
{
    if (argv.empty())
        return -1;
    const std::vector<std::string> envStrings = ChildEnvironment(o);
    std::vector<char*> args = Pointers(argv);
    std::vector<char*> envp = Pointers(envStrings);
    const char* dir = o.workingDir.empty() ? nullptr : o.workingDir.c_str();

    int out[2] = {-1, -1}, err[2] = {-1, -1};
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null < 0 || ::pipe2(out, O_CLOEXEC) != 0 || (errFd && ::pipe2(err, O_CLOEXEC) != 0)) {
        if (null >= 0)
            ::close(null);
        ClosePair(out);
        ClosePair(err);
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        if (errFd)
            ::dup2(err[1], STDERR_FILENO);
        if (dir && ::chdir(dir) != 0)
            ::_exit(127);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    ::close(null);
    ::close(out[1]);
    if (errFd)
        ::close(err[1]);
    if (pid < 0) {
        ::close(out[0]);
        if (errFd)
            ::close(err[0]);
        return -1;
    }
    *outFd = out[0];
    if (errFd)
        *errFd = err[0];
    return pid;
}

// Reads what is ready on the open descriptors (fd -1 = closed) without blocking longer than
// waitMs; closes a descriptor at its end.
inline void Pump(pollfd (&fds)[2], std::string* (&sinks)[2], int waitMs)
{
    if (::poll(fds, 2, waitMs) <= 0)
        return;
    char buf[4096];
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
        if (n > 0) {
            sinks[i]->append(buf, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            ::close(fds[i].fd);
            fds[i].fd = -1;
        }
    }
}

}  // namespace detail

// Runs argv to its end and returns its status and both outputs. Both pipes are read as they
// fill, so a chatty child cannot block on either. After timeoutMs the child is killed
// (SIGKILL); the result then has timedOut set and status 128 + 9.
inline RunResult Run(const std::vector<std::string>& argv, const RunOptions& options = {})
{
    using Clock = std::chrono::steady_clock;
    RunResult r;
    int outFd = -1, errFd = -1;
    const pid_t pid = detail::Spawn(argv, options, &outFd, &errFd);
    if (pid < 0)
        return r;
    const auto deadline = Clock::now() + std::chrono::milliseconds(options.timeoutMs);
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    int wstatus = 0;
    bool reaped = false;
    for (;;) {
        if (::waitpid(pid, &wstatus, WNOHANG) == pid) {
            reaped = true;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            ::kill(pid, SIGKILL);
            r.timedOut = true;
            break;
        }
        // Short slices: the loop also has to notice the exit of a child whose pipes a
        // grandchild still holds open, and of one that closed them before it ended.
        const int slice = fds[0].fd < 0 && fds[1].fd < 0 ? 2 : 20;
        detail::Pump(fds, sinks, static_cast<int>(std::min<long long>(left, slice)));
    }
    if (!reaped)
        ::waitpid(pid, &wstatus, 0);
    // What the child wrote before it ended, without waiting on anyone who inherited the pipes.
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        const std::size_t before = r.out.size() + r.err.size();
        const int openBefore = (fds[0].fd >= 0) + (fds[1].fd >= 0);
        detail::Pump(fds, sinks, 0);
        if (r.out.size() + r.err.size() == before && (fds[0].fd >= 0) + (fds[1].fd >= 0) == openBefore)
            break;
    }
    for (pollfd& f : fds)
        if (f.fd >= 0)
            ::close(f.fd);
    r.status = detail::StatusOf(wstatus);
    return r;
}

// A program that runs beside the test, such as a simulator; stopped and reaped on destruction.
// Its stderr stays the test's, so its complaints show in the test log.
class BackgroundProcess {
public:
    explicit BackgroundProcess(const std::vector<std::string>& argv, const RunOptions& options = {})
    {
        pid_ = detail::Spawn(argv, options, &outFd_, nullptr);
    }
    ~BackgroundProcess() { Stop(); }
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    bool Started() const { return pid_ > 0; }

    // The next line of its stdout without the '\n'; nullopt when no whole line came within
    // timeoutMs or the output ended first.
    std::optional<std::string> ReadLine(int timeoutMs)
    {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (const auto nl = pending_.find('\n'); nl != std::string::npos) {
                std::string line = pending_.substr(0, nl);
                pending_.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (outFd_ < 0 || left <= 0)
                return std::nullopt;
            pollfd p{outFd_, POLLIN, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(left));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return std::nullopt;
            char buf[256];
            const ssize_t n = ::read(outFd_, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return std::nullopt;
            pending_.append(buf, static_cast<std::size_t>(n));
        }
    }

    // SIGTERM, then SIGKILL if it has not ended within graceMs; reaps it. Returns its status
    // (128 + signal when killed), or -1 when it was never started or already stopped.
    int Stop(int graceMs = 2000)
    {
        int status = -1;
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int wstatus = 0;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
            pid_t got;
            while ((got = ::waitpid(pid_, &wstatus, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
                ::usleep(5000);
            if (got == 0) {
                ::kill(pid_, SIGKILL);
                got = ::waitpid(pid_, &wstatus, 0);
            }
            if (got == pid_)
                status = detail::StatusOf(wstatus);
            pid_ = -1;
        }
        if (outFd_ >= 0) {
            ::close(outFd_);
            outFd_ = -1;
        }
        return status;
    }

private:
    pid_t pid_ = -1;
    int outFd_ = -1;
    std::string pending_;
};

}  // namespace testsupport
