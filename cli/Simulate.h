#pragma once
#include <optional>
#include <string>
#include <vector>

namespace q318::cli {

// q318cli simulate: Output Simulation played on the real dialog.
struct SimulateRequest {
    struct Drive {
        std::string value;  // typed into the output's box as it stands
        bool voltage = false;
    };
    std::string port;
    std::optional<Drive> out2;
    std::optional<Drive> out1;
    std::optional<bool> relayOn;
    std::optional<double> holdSeconds;  // 0: until Ctrl+C on a terminal
    std::optional<std::string> script;  // a file, or "-" for stdin
    bool json = false;
};

// Reads the KEY=VALUE pairs (out2=12mA, out1=-5V, relay=on|off) into the request; returns why
// one is wrong, empty when all fit.
std::string ParseSimulatePairs(const std::vector<std::string>& pairs, SimulateRequest& request);

// Runs the session; returns the exit status (0 every exchange answered, 1 the port, the link
// or the device failed or a value was refused, 2 an impossible script line or a script that
// cannot be read).
int RunSimulate(const SimulateRequest& request);

}  // namespace q318::cli
