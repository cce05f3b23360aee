#pragma once
#include <string>
#include <vector>

namespace q318::ui {
class Prompter;
}

// The trust commands of q318cli: diff, write --verify, log, and the device commands on many
// ports at once. Each returns the program's exit status.
namespace q318::cli {

// Two files compared by what a device would hold, or a file against the device on `port`.
// 0 the same, 1 different or the device failed, 2 a file that cannot be read.
int RunDiff(ui::Prompter& prompter, const std::string& fileA, const std::string& fileB, const std::string& port,
            bool json);

// Write Configuration with a read-back afterwards; what did not stick is printed as by diff.
int RunVerifiedWrite(ui::Prompter& prompter, const std::string& file, const std::string& port, bool json);

struct LogRequest {
    std::string port, since, until, outcome, command, file;
    std::string limit;  // as typed; empty: every match
    bool count = false;
    bool json = false;
    bool csv = false;
};

// The device log, newest first: lines, --json, --csv or --count. 1 when the log cannot be
// read, 2 for an option it cannot take.
int RunLog(const LogRequest& request);

// One CSV field as RFC 4180 wants it: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text);

// write, version or read on every port at once, one thread and one link each; one result
// line per port on stdout, each port's messages on stderr prefixed with its name.
// `fileOrDir` is the file to write, or the folder that read saves into (PORT.velt).
int RunOnPorts(const std::string& command, const std::string& fileOrDir, const std::vector<std::string>& ports);

// The file name read --out-dir gives a port: COM3.velt, dev_ttyUSB0.velt.
std::string FileNameForPort(const std::string& port);

}  // namespace q318::cli
