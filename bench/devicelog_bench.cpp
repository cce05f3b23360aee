// Device log benchmark at production scale: a JSON-lines log of ENTRIES entries (default
// 1,000,000: one a minute for two years on eight ports) is generated, imported by the first
// `q318cli log`, then queried; each figure is the whole q318cli process (wall time, peak
// resident memory), the median of RUNS runs. Then single entries are appended to the large
// log in process, each a committed transaction with its fsync.
//
//   devicelog_bench [ENTRIES] [RUNS] [--keep DIR]
// With --keep the log (DIR/device-log.sqlite) stays for devicelog_view_bench.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "TimedProcess.h"
#include "document/DeviceLog.h"

#ifndef Q318CLI_PATH
#define Q318CLI_PATH "q318cli"
#endif
#ifndef DEVICELOG_GEN_PATH
#define DEVICELOG_GEN_PATH "devicelog_gen"
#endif

using namespace q318;

namespace {

// Returns the UTC calendar date that lies `days` whole days of 86400 s before now, as YYYY-MM-DD.
// Called with 30, it gives the date one month back, which is the lower bound for the --since
// queries. The generated log ends at generation time, so these queries select roughly its last
// month of entries.
std::string DaysAgo(int days)
{
    const std::time_t t = std::time(nullptr) - days * 86400;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

}  // namespace

int main(int argc, char** argv)
{
    long entries = 1000000;
    int runs = 5;
    std::string keep;
    std::vector<std::string> positional;
    // "--keep" takes the next argument as the directory. A "--keep" at the very end, and every
    // other argument, counts as positional.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--keep" && i + 1 < argc)
            keep = argv[++i];
        else
            positional.push_back(a);
    }
    // The first positional argument is the entry count and the second is the number of runs,
    // raised to at least 1. Any further positional arguments are ignored.
    if (!positional.empty())
        entries = std::atol(positional[0].c_str());
    if (positional.size() > 1)
        runs = std::max(1, std::atoi(positional[1].c_str()));

    namespace fs = std::filesystem;
    // Without --keep, the files go into a directory under the temp directory named with the
    // process id, so two runs at once do not share files. That directory is deleted at the end.
    const fs::path dir = keep.empty() ? fs::temp_directory_path() / ("devicelog-bench-" + std::to_string(::getpid()))
                                      : fs::path(keep);
    fs::create_directories(dir);
    const std::string jsonl = (dir / "device-log.jsonl").string();
    const std::string db = (dir / "device-log.sqlite").string();
    // Removes the database and its -wal and -shm companions left by an earlier run, so that the
    // timed first q318cli call starts with no database.
    fs::remove(db);
    fs::remove(db + "-wal");
    fs::remove(db + "-shm");

    // The generator runs as its own process. Only its exit status is used; its timing is not
    // reported.
    const bench::Sample gen = bench::RunTimed(DEVICELOG_GEN_PATH, {jsonl, std::to_string(entries)});
    if (gen.status != 0) {
        std::fprintf(stderr, "the generator failed\n");
        return 1;
    }
    std::printf("JSON-lines log of %ld entries: %.0f MB\n", entries, fs::file_size(jsonl) / 1e6);
    // Passed to every RunTimed call so that each q318cli process has Q318_DEVICE_LOG naming this
    // benchmark's database.
    auto withLog = [&] { ::setenv("Q318_DEVICE_LOG", db.c_str(), 1); };

    // Sizes are printed in MB as bytes / 1e6, and peak memory as kB / 1024.
    const bench::Sample import = bench::RunTimed(Q318CLI_PATH, {"log", "--count"}, withLog);
    std::printf("import by the first q318cli log --count: %.1f s, peak %ld MB, exit %d; database %.0f MB\n",
                import.wallMs / 1000, import.peakKb / 1024, import.status, fs::file_size(db) / 1e6);

    const std::string since = DaysAgo(30);
    const std::vector<std::vector<std::string>> queries = {
        {"log", "--port", "COM2", "--limit", "50"},
        {"log", "--since", since},
        {"log", "--count"},
        {"log", "--port", "COM2", "--count"},
        {"log", "--outcome", "failed", "--limit", "50"},
        {"log", "--file", "/plant/line-2/ft-101.velt", "--csv"},
        {"log", "--since", since, "--json"},
    };
    // Each query first runs once untimed, then `runs` times. Its line reports the median, min and
    // max wall time and the largest peak.
    for (const auto& q : queries) {
        std::vector<double> wall;
        long peak = 0;
        int status = 0;
        bench::RunTimed(Q318CLI_PATH, q, withLog);  // warm-up
        for (int i = 0; i < runs; ++i) {
            const bench::Sample s = bench::RunTimed(Q318CLI_PATH, q, withLog);
            wall.push_back(s.wallMs);
            peak = std::max(peak, s.peakKb);
            // Exit codes are OR-ed, so any failure leaves a nonzero value. Different codes can
            // merge: 1 and 2 show as 3.
            status |= s.status;
        }
        std::string line = "q318cli";
        for (const auto& a : q)
            line += " " + a;
        std::printf("%-58s median %6.1f ms (min %.1f, max %.1f), peak %ld MB, exit %d\n", line.c_str(),
                    bench::Median(wall), *std::min_element(wall.begin(), wall.end()),
                    *std::max_element(wall.begin(), wall.end()), peak / 1024, status);
    }

    {
        // Opens the imported, full-size database in this process, so each append lands in the
        // large log.
        document::DeviceLog log(db);
        document::DeviceLogEntry e;
        e.user = "engineer";
        e.host = "bench";
        e.port = "COM3";
        e.device = "/dev/ttyUSB2";
        e.command = "write-configuration";
        e.deviceType = "Q318";
        e.file = "/plant/line-1/ft-101.velt";
        // A fixed string of 64 characters, the length of a hex SHA-256.
        e.frameSha256 = std::string(64, 'a');
        e.outcome = "ok";
        e.message = "Device Configured Successfully";
        std::vector<double> ms;
        // Runs 301 appends so that 300 timings remain once the first is dropped.
        for (int i = 0; i < 301; ++i) {
            // Each entry gets a fresh timestamp, and only the Append call itself falls inside the
            // timed span.
            e.time = document::UtcNow();
            const auto start = std::chrono::steady_clock::now();
            const std::string error = log.Append(e);
            const double t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (!error.empty()) {
                std::fprintf(stderr, "append: %s\n", error.c_str());
                return 1;
            }
            if (i > 0)  // the first opens the database
                ms.push_back(t);
        }
        // After sorting the 300 timings, ms[150] serves as the median and ms[285] as the 95th
        // percentile, since 300 × 95 / 100 = 285.
        std::sort(ms.begin(), ms.end());
        const auto slow = std::count_if(ms.begin(), ms.end(), [](double t) { return t > 10; });
        std::printf("one entry appended to the large log (transaction and fsync), 300 appends: median %.2f ms, "
                    "95th %.2f ms, max %.2f ms, %ld over 10 ms\n",
                    ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back(), static_cast<long>(slow));
    }
    // The text filter as the window runs it (the first page of 200, and the count), served by
    // the index and, for comparison, by the scan the index replaced.
    for (const bool indexed : {true, false}) {
        // Each mode gets a fresh DeviceLog, so the first query of each mode pays for the open.
        document::DeviceLog log(db);
        log.UseTextIndex(indexed);
        struct Text {
            const char* what;
            std::string text, port;
        };
        const std::vector<Text> texts = {
            {"matches nothing", "no such text", ""},
            {"common (a fifth)", "configured", ""},
            {"a file (1 in 400)", "ft-101.velt", ""},
            {"two characters (scan)", "zz", ""},
            {"nothing, on COM2", "no such text", "COM2"},
            {"common, on COM2", "configured", "COM2"},
        };
        for (const auto& [what, text, port] : texts) {
            document::LogFilter f;
            f.text = text;
            f.port = port;
            std::vector<double> page, count;
            std::size_t rows = 0, n = 0;
            // Runs runs + 1 rounds, and the first is not recorded.
            for (int i = 0; i < runs + 1; ++i) {
                // `rows` is reset every round, so the printed row count comes from the last round.
                rows = 0;
                auto start = std::chrono::steady_clock::now();
                // Asks for offset 0 and a limit of 200. The callback only counts entries, so the
                // time measured is the query's.
                std::string error = log.Query({f, 0, 200}, [&](document::DeviceLogEntry&&) { ++rows; });
                const double t1 = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                start = std::chrono::steady_clock::now();
                // Count runs only if the page query succeeded. An error from either call stops the
                // benchmark with status 1.
                if (error.empty())
                    error = log.Count(f, n);
                const double t2 = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                if (!error.empty()) {
                    std::fprintf(stderr, "text query: %s\n", error.c_str());
                    return 1;
                }
                if (i > 0) {  // the first opens the database
                    page.push_back(t1);
                    count.push_back(t2);
                }
            }
            // The mode label comes from the log's TextIndexed(), not from the loop variable.
            std::printf("text filter %-8s %-24s \"%s\": first page (%zu rows) median %7.1f ms, count (%zu) median %7.1f ms\n",
                        log.TextIndexed() ? "indexed" : "scanned", what, text.c_str(), rows, bench::Median(page), n,
                        bench::Median(count));
        }
    }
    // The directory, with the JSON-lines file and the database, is deleted only when --keep was
    // not given.
    if (keep.empty())
        fs::remove_all(dir);
    return 0;
}
