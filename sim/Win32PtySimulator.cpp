// Windows has no pseudo-terminals, so the simulator cannot be served in process there: Start
// says so, and the window's --simulate shows it in a box. q318sim runs on Linux and reaches a
// Windows machine through a null-modem cable.
#include "sim/PtySimulator.h"

namespace q318::sim {

PtySimulator::PtySimulator(SimulatorOptions options)
    : options_(std::move(options)), device_(options_.device), pace_(options_.pace)
{
}

PtySimulator::~PtySimulator() = default;

bool PtySimulator::Start(std::string* error)
{
    if (error)
        *error = "Windows has no pseudo-terminals to serve it on. Run q318sim on Linux and connect "
                 "its port to this computer with a null-modem cable.";
    return false;
}

void PtySimulator::Stop() {}

bool PtySimulator::IsRunning() const
{
    return false;
}

std::string PtySimulator::DevicePath() const
{
    return {};
}

std::string PtySimulator::LinkPath() const
{
    return {};
}

}  // namespace q318::sim
