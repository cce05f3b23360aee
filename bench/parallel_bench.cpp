// Writes on N ports at once: `q318cli write FILE --port P1 ... --port PN` against N simulated
// transducers (paced at the real wire time of 2400 baud), N = 1, 2, 4, 8. The work is waiting
// on the devices, so the wall time for N ports should stay within 1.1 x the time for one.
// Each write adds an entry to the device log: Q318_DEVICE_LOG may name a large one.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "sim/PtySimulator.h"

namespace fs = std::filesystem;

namespace {

std::string Sibling(const std::string& name)
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (self.parent_path() / name).string();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string cli = Sibling("q318cli");
    char tmpl[] = "/tmp/q318parallel-XXXXXX";
    if (!::mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = tmpl;
    // A device log given in the environment (a large one, say) is the one written.
    if (!std::getenv("Q318_DEVICE_LOG"))
        ::setenv("Q318_DEVICE_LOG", (dir + "/device-log.sqlite").c_str(), 1);
    const std::string file = dir + "/a.velt";
    if (std::system((cli + " new " + file).c_str()) != 0) {
        std::fprintf(stderr, "cannot run %s\n", cli.c_str());
        return 1;
    }

    std::vector<std::unique_ptr<q318::sim::PtySimulator>> sims;
    for (int i = 0; i < 8; ++i) {
        q318::sim::SimulatorOptions options;
        options.pace = true;
        auto sim = std::make_unique<q318::sim::PtySimulator>(options);
        std::string error;
        if (!sim->Start(&error)) {
            std::fprintf(stderr, "simulator: %s\n", error.c_str());
            return 1;
        }
        sims.push_back(std::move(sim));
    }

    std::printf("Write Configuration on N ports at once through q318cli, paced simulators, median of %d runs\n",
                runs);
    std::printf("%3s %10s %10s %6s\n", "N", "wall ms", "vs N=1", "ok");
    double one = 0;
    bool allOk = true;
    for (int n : {1, 2, 4, 8}) {
        std::string command = cli + " write " + file;
        for (int i = 0; i < n; ++i)
            command += " --port " + sims[i]->DevicePath();
        command += " >/dev/null 2>&1";
        std::vector<double> wall;
        bool ok = true;
        for (int r = 0; r < runs; ++r) {
            const auto t0 = std::chrono::steady_clock::now();
            ok = std::system(command.c_str()) == 0 && ok;
            wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        const double m = Median(wall);
        if (n == 1)
            one = m;
        std::printf("%3d %10.1f %10.3f %6s\n", n, m, m / one, ok ? "yes" : "NO");
        allOk = allOk && ok;
    }
    sims.clear();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return allOk ? 0 : 1;
}
