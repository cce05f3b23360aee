// Real-time cost of the device commands against the protocol's own floor.
//
// The floor of a command is what the protocol itself demands: the 1200 ms settle time and the
// command delays (write 150 + 350, read 150, version 150); when the simulator paces its
// replies at 2400 baud (10 bits a byte), a reply longer on the wire than its delay sets the
// pace of that exchange instead.
// Each command is timed in process (the document on an in-process simulator) and as whole
// programs (q318cli against q318sim), with and without pacing; the table shows wall time
// divided by the floor (goal: at most 1.02). Then the CPU time (user + sys) of q318cli and
// of q318sim over one Write Configuration (goal: under 50 ms each).
//
// usage: protocol_bench [--runs N] [--cli PATH] [--sim PATH]
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "document/Q318conDoc.h"
#include "link/Protocol.h"
#include "sim/PtySimulator.h"
#include "support/ScriptedPrompter.h"
#include "ui/Clock.h"

using namespace q318;

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

namespace {

struct Exchange {
    int delayMs;             // the command's sleep between request and read
    std::size_t replyBytes;  // what the simulator sends back
};

struct Command {
    const char* name;
    std::vector<Exchange> exchanges;
};

// Write: the probe's upload, then the 'D' frame.
const Command kWrite{"write", {{link::kUploadDelayMs, link::kUploadReplySize},
                               {link::kDownloadDelayMs, link::kDownloadReplySize}}};
const Command kRead{"read", {{link::kUploadDelayMs, link::kUploadReplySize}}};
const Command kVersion{"version", {{link::kVersionDelayMs, link::kVersionReplySize}}};

// The settle time, then per exchange the command's delay or, when the simulator paces its
// reply at 2400 baud, the reply's wire time if that is longer: the reply travels while the
// host sleeps (a pseudo-terminal delivers the host's request at once).
double FloorMs(const Command& c, bool paced)
{
    double ms = link::kSettleMs;
    for (const Exchange& e : c.exchanges)
        ms += std::max<double>(e.delayMs, paced ? e.replyBytes * 10 * 1000.0 / 2400 : 0.0);
    return ms;
}

double Since(SteadyClock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - t0).count();
}

double CpuMs(const rusage& u)
{
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

struct Sample {
    std::vector<double> wallMs;
    bool allOk = true;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void PrintRow(const char* how, const Command& c, bool paced, const Sample& s)
{
    const double floor = FloorMs(c, paced);
    const double med = Median(s.wallMs);
    const double lo = *std::min_element(s.wallMs.begin(), s.wallMs.end());
    const double hi = *std::max_element(s.wallMs.begin(), s.wallMs.end());
    std::printf("%-10s %-8s %-5s %8.1f %8.1f %8.1f %8.1f   %6.3f %6.3f  %s%s\n", how, c.name, paced ? "yes" : "no",
                floor, lo, med, hi, med / floor, hi / floor, med / floor <= 1.02 ? "ok" : "MISSED",
                s.allOk ? "" : "  (a run failed)");
}

// ---- child processes ------------------------------------------------------------------

struct Child {
    pid_t pid = -1;
    int outFd = -1;
};

Child Start(const std::vector<std::string>& argv, bool keepStdout)
{
    int out[2] = {-1, -1};
    if (keepStdout && ::pipe2(out, O_CLOEXEC) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(keepStdout ? out[1] : null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    if (keepStdout)
        ::close(out[1]);
    return {pid, out[0]};
}

struct Finished {
    int status = -1;
    rusage usage{};
};

Finished Wait(pid_t pid)
{
    Finished f;
    int wstatus = 0;
    ::wait4(pid, &wstatus, 0, &f.usage);
    f.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return f;
}

class SimProcess {
public:
    SimProcess(const std::string& simPath, bool paced)
    {
        std::vector<std::string> args{simPath};
        if (paced)
            args.push_back("--pace");
        child_ = Start(args, true);
        char c;
        pollfd p{child_.outFd, POLLIN, 0};
        while (::poll(&p, 1, 5000) > 0 && ::read(child_.outFd, &c, 1) == 1 && c != '\n')
            path_ += c;
    }
    ~SimProcess() { Stop(); }
    const std::string& Path() const { return path_; }
    // Ends the simulator; its resource use over its whole life.
    Finished Stop()
    {
        Finished f;
        if (child_.pid > 0) {
            ::kill(child_.pid, SIGTERM);
            f = Wait(child_.pid);
            child_.pid = -1;
            ::close(child_.outFd);
        }
        return f;
    }

private:
    Child child_;
    std::string path_;
};

// ---- the runs ---------------------------------------------------------------------------

Sample InProcess(const Command& c, bool paced, int runs, const std::string& file)
{
    sim::SimulatorOptions options;
    options.pace = paced;
    sim::PtySimulator simulator(options);
    Sample s;
    std::string error;
    if (!simulator.Start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        s.allOk = false;
        s.wallMs.push_back(0);
        return s;
    }
    for (int i = 0; i < runs; ++i) {
        ui::ScriptedPrompter prompter;
        document::CQ318conDoc document(prompter, ui::RealClock::Instance());
        document.PortOverride = simulator.DevicePath();
        document.OpenDocumentFile(file);
        document::Outcome outcome;
        const auto t0 = SteadyClock::now();
        if (std::strcmp(c.name, kWrite.name) == 0)
            outcome = document.OnWriteConfiguration();
        else if (std::strcmp(c.name, kRead.name) == 0)
            outcome = document.OnReadConfiguration();
        else
            outcome = document.OnReadFirmwareVersion();
        s.wallMs.push_back(Since(t0));
        s.allOk = s.allOk && outcome == document::Outcome::Done;
    }
    return s;
}

Sample ThroughCli(const Command& c, bool paced, int runs, const std::string& cli, const std::string& simPath,
                  const std::string& file, const std::string& outFile)
{
    SimProcess simulator(simPath, paced);
    Sample s;
    for (int i = 0; i < runs; ++i) {
        std::vector<std::string> args{cli, c.name};
        if (std::strcmp(c.name, kWrite.name) == 0)
            args.push_back(file);
        else if (std::strcmp(c.name, kRead.name) == 0)
            args.push_back(outFile);
        args.insert(args.end(), {"--port", simulator.Path()});
        const auto t0 = SteadyClock::now();
        const Child child = Start(args, false);
        const Finished f = Wait(child.pid);
        s.wallMs.push_back(Since(t0));
        s.allOk = s.allOk && f.status == 0;
    }
    return s;
}

std::string Sibling(const std::string& name)
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (self.parent_path() / name).string();
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    std::string cli = Sibling("q318cli");
    std::string simPath = Sibling("q318sim");
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--cli" && i + 1 < argc)
            cli = argv[++i];
        else if (a == "--sim" && i + 1 < argc)
            simPath = argv[++i];
        else {
            std::fprintf(stderr, "usage: protocol_bench [--runs N] [--cli PATH] [--sim PATH]\n");
            return 2;
        }
    }
    std::signal(SIGPIPE, SIG_IGN);

    char dirTemplate[] = "/tmp/q318bench-XXXXXX";
    if (!::mkdtemp(dirTemplate)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = dirTemplate;
    const std::string file = dir + "/fresh.velt";
    const std::string outFile = dir + "/back.velt";
    {
        const Child made = Start({cli, "new", file}, false);
        if (Wait(made.pid).status != 0) {
            std::fprintf(stderr, "cannot run %s\n", cli.c_str());
            return 1;
        }
    }

    std::printf("runs per row: %d; times in ms; ratio = wall / floor (goal <= 1.02)\n\n", runs);
    std::printf("%-10s %-8s %-5s %8s %8s %8s %8s   %6s %6s\n", "how", "command", "paced", "floor", "min", "median",
                "max", "median", "max");
    for (const bool paced : {false, true})
        for (const Command* c : {&kWrite, &kRead, &kVersion})
            PrintRow("document", *c, paced, InProcess(*c, paced, runs, file));
    for (const bool paced : {false, true})
        for (const Command* c : {&kWrite, &kRead, &kVersion})
            PrintRow("q318cli", *c, paced, ThroughCli(*c, paced, runs, cli, simPath, file, outFile));

    std::printf("\nCPU time (user + sys) over one Write Configuration, q318cli against q318sim (goal < 50 ms)\n");
    std::printf("%-5s %10s %10s %10s\n", "paced", "q318cli", "q318sim", "wall");
    for (const bool paced : {false, true}) {
        SimProcess simulator(simPath, paced);
        const auto t0 = SteadyClock::now();
        const Child child = Start({cli, "write", file, "--port", simulator.Path()}, false);
        const Finished cliRun = Wait(child.pid);
        const double wall = Since(t0);
        const Finished simRun = simulator.Stop();
        std::printf("%-5s %10.1f %10.1f %10.1f%s\n", paced ? "yes" : "no", CpuMs(cliRun.usage), CpuMs(simRun.usage),
                    wall, cliRun.status == 0 ? "" : "  (the write failed)");
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
