// Whole-process time of `q318con --export-pdf OUT.pdf FILE.velt` for one configuration,
// without a display (the program picks the offscreen platform by itself): wall time from fork
// to exit, CPU time and peak resident memory of the child. The goal is a median under 400 ms.
//
//   pdf_bench [path/to/q318con] [runs]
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

#ifndef Q318CON_PATH
#define Q318CON_PATH "q318con"
#endif

namespace {

using bench::Median;
using bench::Sample;

// Starts q318con with every display variable removed, so it has to pick its platform by itself.
// HOME and XDG_RUNTIME_DIR are pointed at the temporary directory, away from the user's own.
Sample RunOnce(const std::string& exe, const std::string& home, const std::string& out, const std::string& file)
{
    return bench::RunTimed(exe, {"--export-pdf", out, file}, [&home] {
        ::unsetenv("QT_QPA_PLATFORM");
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    });
}

}  // namespace

int main(int argc, char** argv)
{
    // The optional first argument is the executable and the second is the run count, at least 1
    // and 11 by default.
    const std::string exe = argc > 1 ? argv[1] : Q318CON_PATH;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;

    // mkdtemp fills in the XXXXXX in place. The directory holds the input and the PDF and also
    // serves as HOME.
    char pattern[] = "/tmp/q318pdf-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string home = pattern;
    const std::string file = home + "/plant.velt";
    const std::string out = home + "/plant.pdf";
    // Starts from the document defaults, sets a few fields, and stores the result atomically. A
    // nonempty return value is an error message.
    link::ConfigRecord record;
    link::ApplyDocumentDefaults(record);
    record.InputConfig = 0x02;
    record.SensorConfig = 17 | (3 << 5);
    record.TripPointType = 9;
    if (!document::WriteFileAtomically(file, document::StoreConfiguration(record)).empty()) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return 1;
    }

    // The warm-up run is neither timed nor checked.
    RunOnce(exe, home, out, file);  // warm the caches
    std::vector<double> wall, cpu;
    std::vector<long> peak;
    for (int i = 0; i < runs; ++i) {
        const Sample s = RunOnce(exe, home, out, file);
        // Any failed timed run ends the benchmark.
        if (s.status != 0) {
            std::fprintf(stderr, "run %d: q318con exited with %d\n", i + 1, s.status);
            return 1;
        }
        wall.push_back(s.wallMs);
        cpu.push_back(s.cpuMs);
        peak.push_back(s.peakKb);
    }
    const auto [minWall, maxWall] = std::minmax_element(wall.begin(), wall.end());
    std::printf("q318con --export-pdf, %d runs after one warm-up\n", runs);
    std::printf("wall-ms   median %.1f  min %.1f  max %.1f  (goal < 400)\n", Median(wall), *minWall, *maxWall);
    std::printf("cpu-ms    median %.1f\n", Median(cpu));
    std::printf("peak-rss  median %ld kB\n", Median(peak));
    // The size shown is that of the PDF written by the last run.
    std::printf("pdf-bytes %ju\n", static_cast<std::uintmax_t>(std::filesystem::file_size(out)));
    std::filesystem::remove_all(home);
    // Exit status 3 marks a median of 400 ms or more, apart from status 1, which marks setup
    // failures.
    return Median(wall) < 400.0 ? 0 : 3;
}
