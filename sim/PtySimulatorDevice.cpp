// The simulated device's state, the same whether or not a terminal serves it.
#include "sim/PtySimulator.h"

namespace q318::sim {

void PtySimulator::SetFault(Fault fault)
{
    std::lock_guard lock(deviceMutex_);
    device_.SetFault(fault);
}

void PtySimulator::SetSlowMs(int ms)
{
    std::lock_guard lock(deviceMutex_);
    device_.SetSlowMs(ms);
}

Device PtySimulator::Snapshot() const
{
    std::lock_guard lock(deviceMutex_);
    return device_;
}

}  // namespace q318::sim
