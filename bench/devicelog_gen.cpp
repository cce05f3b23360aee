// Writes a device log as earlier versions did (JSON lines) for the device log benchmarks:
// one entry a minute on eight ports in turn, ending now, by default 1,000,000 entries (about
// two years). Mostly Write Configuration and relay commands, one in fifty failed.
//
//   devicelog_gen OUT.jsonl [ENTRIES]
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "document/DeviceLog.h"

using namespace q318;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: devicelog_gen OUT.jsonl [ENTRIES]\n");
        return 2;
    }
    // The entry count defaults to 1,000,000.
    const long entries = argc > 2 ? std::atol(argv[2]) : 1000000;
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    // Entry i is stamped (entries - 1 - i) minutes before `end`, so the last entry falls at `end`.
    // With 1,000 entries, for example, the first comes 999 minutes earlier.
    const std::time_t end = std::time(nullptr);
    const char* const commands[] = {"write-configuration", "relay on", "relay off", "output", "store-zero-span"};
    const char* const outcomes[] = {"no-reply", "refused", "corrupt-reply"};
    // Fields cycle with i. The port is COM1 to COM8 by i % 8, the host is line-1 to line-3, every
    // fifth user is "service" and every seventh device is KVT. The command advances once every 8
    // entries through the five commands.
    for (long i = 0; i < entries; ++i) {
        const std::time_t t = end - (entries - 1 - i) * 60;
        std::tm tm{};
        gmtime_r(&t, &tm);
        char time[32];
        std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%SZ", &tm);
        document::DeviceLogEntry e;
        e.time = time;
        e.user = i % 5 == 0 ? "service" : "engineer";
        e.host = "line-" + std::to_string(i % 3 + 1);
        e.port = "COM" + std::to_string(i % 8 + 1);
        e.device = "/dev/ttyUSB" + std::to_string(i % 8);
        e.command = commands[(i / 8) % 5];
        e.deviceType = i % 7 == 0 ? "KVT" : "Q318";
        // Entries with i % 50 == 49 fail, one in fifty, and the failure outcome is chosen by i %
        // 3.
        const bool failed = i % 50 == 49;
        e.outcome = failed ? outcomes[i % 3] : "ok";
        if (e.command == std::string("write-configuration")) {
            // The file number runs from 100 to 499 by i % 400, under the line directory that
            // matches the host.
            e.file = "/plant/line-" + std::to_string(i % 3 + 1) + "/ft-" + std::to_string(100 + i % 400) + ".velt";
            e.message = failed ? "Communication Error" : "Device Configured Successfully";
        }
        if (e.command == std::string("output")) {
            e.output = 2;
            e.detail = "output 2: 12.00 mA";
        }
        if (e.command == std::string("store-zero-span")) {
            e.output = 1;
            e.asFound = document::TrimValues{static_cast<int>(i % 40), -3};
            e.asLeft = document::TrimValues{static_cast<int>(i % 40) + 2, -1};
        }
        // Builds a 64-hex-digit value from i and t, as four fields of 16 digits each. The buffer
        // has 65 bytes to leave room for the terminator.
        char sha[65];
        std::snprintf(sha, sizeof sha, "%016lx%016lx%016lx%016lx", static_cast<unsigned long>(i) * 2654435761u,
                      static_cast<unsigned long>(i) ^ 0x5bd1e995u, static_cast<unsigned long>(t),
                      static_cast<unsigned long>(i) * 40503u);
        e.frameSha256 = sha;
        std::fputs(document::ToJsonLine(e).c_str(), out);
    }
    // An fclose that fails, such as when buffered data cannot be flushed, turns into exit status
    // 1.
    return std::fclose(out) == 0 ? 0 : 1;
}
