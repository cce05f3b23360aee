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

#include "bench/TimedProcess.h"
#include "document/ConfigFile.h"
#include "link/ConfigRecord.h"

using namespace q318;

#ifndef Q318CLI_PATH
#define Q318CLI_PATH "q318cli"
#endif

namespace {

using bench::Median;
using bench::Sample;

Sample RunOnce(const std::string& exe, const std::string& file, const std::string& out)
{
    return bench::RunTimed(exe, {"set", file, "high=10", "out2-min=4", "out2-max=20", "mains=60", "--out", out});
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
