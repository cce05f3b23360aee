// Whole-process time of `q318cli set FILE KEY=VALUE... --out OUT`: open a file, play the
// parameter settings by control id, take OK, save. Wall time from fork to exit, CPU time and
// peak resident memory of the child. The goal is a median under 30 ms.
//
//   cli_set_bench [path/to/q318cli] [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "document/ConfigFile.h"
#include "link/ConfigRecord.h"

using namespace q318;

#ifndef Q318CLI_PATH
#define Q318CLI_PATH "q318cli"
#endif

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    double wallMs = 0;
    double cpuMs = 0;
    long peakKb = 0;
    int status = -1;
};

Sample RunOnce(const std::string& exe, const std::string& file, const std::string& out)
{
    Sample s;
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execl(exe.c_str(), exe.c_str(), "set", file.c_str(), "high=10", "out2-min=4", "out2-max=20", "mains=60",
                "--out", out.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    s.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    s.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    s.peakKb = usage.ru_maxrss;
    s.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return s;
}

template <typename T>
T Median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string exe = argc > 1 ? argv[1] : Q318CLI_PATH;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;

    char pattern[] = "/tmp/q318set-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string home = pattern;
    const std::string file = home + "/plant.velt";
    const std::string out = home + "/edited.velt";
    link::ConfigRecord record;
    link::ApplyDocumentDefaults(record);
    if (!document::WriteFileAtomically(file, document::StoreConfiguration(record)).empty()) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return 1;
    }

    RunOnce(exe, file, out);  // warm the caches
    std::vector<double> wall, cpu;
    std::vector<long> peak;
    for (int i = 0; i < runs; ++i) {
        const Sample s = RunOnce(exe, file, out);
        if (s.status != 0) {
            std::fprintf(stderr, "run %d: q318cli set exited with %d\n", i + 1, s.status);
            return 1;
        }
        wall.push_back(s.wallMs);
        cpu.push_back(s.cpuMs);
        peak.push_back(s.peakKb);
    }
    const auto [minWall, maxWall] = std::minmax_element(wall.begin(), wall.end());
    std::printf("q318cli set ... --out, %d runs after one warm-up\n", runs);
    std::printf("wall-ms   median %.1f  min %.1f  max %.1f  (goal < 30)\n", Median(wall), *minWall, *maxWall);
    std::printf("cpu-ms    median %.1f\n", Median(cpu));
    std::printf("peak-rss  median %ld kB\n", Median(peak));
    std::filesystem::remove_all(home);
    return Median(wall) < 30.0 ? 0 : 3;
}
