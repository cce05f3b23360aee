// Start-up benchmark of q318con on the offscreen platform:
//  - cold start: process start to the first paint of the main window (as the program itself
//    reports it with --report-startup), and the wall time from fork to that report;
//  - peak resident memory of those runs (getrusage of the child);
//  - idle CPU of the open application over 10 s (with and without the built-in simulator).
//
//   startup_bench [path/to/q318con] [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef Q318CON_PATH
// Used when no path is given on the command line; it can be replaced at compile time by defining
// Q318CON_PATH.
#define Q318CON_PATH "q318con"
#endif

namespace {

using Clock = std::chrono::steady_clock;

// The temporary directory made in main. Start points each child's HOME, XDG_CONFIG_HOME and
// XDG_RUNTIME_DIR below it, so every run sees the same fresh home rather than the caller's.
std::string g_home;

// Forks and runs exe with args on the offscreen platform. The child's stdout goes into a pipe
// whose read end is handed back through outFd, and its stderr goes to /dev/null. It returns the
// child's pid, or -1 when the pipe or the fork fails; if execv fails, the child exits with 127.
pid_t Start(const std::string& exe, const std::vector<std::string>& args, int* outFd)
{
    int out[2];
    // Both ends are close-on-exec; dup2 makes a copy without that flag, so of this pipe only
    // stdout survives into the executed program.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return -1;
    // After the fork the parent closes its own write end; without that, the read loop in main
    // would never see end of file.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("HOME", g_home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (g_home + "/config").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (g_home + "/run").c_str(), 1);
        // execv does not search PATH, so a bare name such as the default is taken relative to the
        // current directory.
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    *outFd = out[0];
    return pid;
}

// Takes a copy, so the caller's order is kept. With an even count it averages the two middle
// values: {1,3,5,7} gives (3+5)/2 = 4. An empty list gives 0.
double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// utime + stime of a running process, in clock ticks.
long long CpuTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    // The command name in parentheses may itself hold spaces or ')', so parsing starts after the
    // last ')'. An unreadable file (process gone) leaves the line empty and gives -1.
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    // Skipping ") " puts the stream at field 3. The loop reads fields 3 to 15 in order, and fields
    // 14 and 15 are utime and stime.
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15; ++i) {
        rest >> field;
        if (i == 14)
            utime = std::stoll(field);
        if (i == 15)
            stime = std::stoll(field);
    }
    return utime + stime;
}

// Starts the program without --report-startup so it stays open, and gives it 2 s to settle. It
// then counts CPU ticks over about 10 s and stops it with SIGTERM, and wait4 supplies the peak
// resident size. The result is a percentage of one CPU: 25 ticks at 100 Hz over 10 s is 0.25 s /
// 10 s = 2.5 %. It shows -1 when either sample failed.
void IdleCpu(const std::string& exe, const std::vector<std::string>& args, const char* label)
{
    int outFd = -1;
    const pid_t pid = Start(exe, args, &outFd);
    if (pid < 0)
        return;
    std::this_thread::sleep_for(std::chrono::seconds(2));  // let it settle after start-up
    const long long before = CpuTicks(pid);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const long long after = CpuTicks(pid);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    ::kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    ::close(outFd);
    // ru_maxrss is in kilobytes on Linux, hence the division by 1024 to print MB.
    const double hz = static_cast<double>(::sysconf(_SC_CLK_TCK));
    std::printf("idle cpu %-22s %.2f %% over %.1f s (resident peak %.1f MB)\n", label,
                before < 0 || after < 0 ? -1.0 : 100.0 * (after - before) / hz / seconds, seconds,
                usage.ru_maxrss / 1024.0);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string exe = argc > 1 ? argv[1] : Q318CON_PATH;
    // A non-numeric or zero count from atoi becomes 1, so the result vectors below are never
    // empty.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    // mkdtemp replaces the XXXXXX in place, so tmpl then holds the created directory's path.
    char tmpl[] = "/tmp/q318bench-XXXXXX";
    if (!::mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return 1;
    }
    g_home = tmpl;
    ::mkdir((g_home + "/run").c_str(), 0700);

    std::vector<double> reported, wall, rss;
    for (int i = 0; i < runs + 1; ++i) {  // the first run warms the caches and is not counted
        int outFd = -1;
        const auto t0 = Clock::now();
        const pid_t pid = Start(exe, {"--report-startup"}, &outFd);
        if (pid < 0)
            return 1;
        std::string out;
        char buf[256];
        // The milliseconds from fork to the first newline on stdout; it stays -1 if no line
        // arrives.
        double atLine = -1;
        ssize_t n;
        // Reads until end of file, which comes once every holder of the child's stdout has closed
        // it, normally when the program exits.
        while ((n = ::read(outFd, buf, sizeof buf)) > 0) {
            out.append(buf, static_cast<std::size_t>(n));
            if (atLine < 0 && out.find('\n') != std::string::npos)
                atLine = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        }
        ::close(outFd);
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        double ms = -1;
        // A run fails on a signal, on a non-zero exit, or when the output does not begin with
        // "startup-ms" and a number.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || std::sscanf(out.c_str(), "startup-ms %lf", &ms) != 1) {
            std::fprintf(stderr, "run %d failed: status %d, output '%s'\n", i, status, out.c_str());
            return 1;
        }
        // The warm-up run is checked like the others but left out of the figures.
        if (i == 0)
            continue;
        reported.push_back(ms);
        wall.push_back(atLine);
        rss.push_back(usage.ru_maxrss / 1024.0);
    }
    std::printf("cold start to first paint, %d runs: median %.1f ms (min %.1f, max %.1f) as reported by the program\n",
                runs, Median(reported), *std::min_element(reported.begin(), reported.end()),
                *std::max_element(reported.begin(), reported.end()));
    std::printf("fork to the report line:          median %.1f ms (min %.1f, max %.1f)\n", Median(wall),
                *std::min_element(wall.begin(), wall.end()), *std::max_element(wall.begin(), wall.end()));
    std::printf("peak resident memory:             median %.1f MB (max %.1f MB)\n", Median(rss),
                *std::max_element(rss.begin(), rss.end()));

    IdleCpu(exe, {}, "(no simulator)");
    IdleCpu(exe, {"--simulate"}, "(--simulate)");

    // The path is quoted for the shell that std::system starts.
    std::string cleanup = "rm -rf '" + g_home + "'";
    return std::system(cleanup.c_str()) == 0 ? 0 : 0;
}
