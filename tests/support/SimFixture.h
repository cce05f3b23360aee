#pragma once
// A simulated transducer on a pseudo-terminal for one test.
//
//   test::ScopedSimulator sim({.device = {.model = sim::Model::Kvt}});
//   ASSERT_TRUE(sim.Ok()) << sim.Error();
//   test::Link host;                                 // CComm + ScriptedPrompter + FakeClock
//   ASSERT_EQ(host.link.OpenPortName(sim.Path()), link::Result::Ok);
//   host.link.CheckConnection();                     // real termios code, real protocol
//   sim->SetFault(sim::Fault::Silent);               // change the device while it runs
//   sim->Snapshot().RelayOn();                       // inspect it
//
// The simulator stops (and its terminal disappears) when the object goes out of scope. The
// FakeClock makes the link's settle times and command delays return at once; the read
// time-outs of the serial port are real, so a silent device costs 100 ms x n + 100 ms.
#include <string>

#include "link/Comm.h"
#include "support/ResultPrint.h"
#include "sim/PtySimulator.h"
#include "support/FakeClock.h"
#include "support/ScriptedPrompter.h"

using namespace q318;

namespace test {

class ScopedSimulator {
public:
    explicit ScopedSimulator(sim::SimulatorOptions options = {}) : sim_(std::move(options))
    {
        ok_ = sim_.Start(&error_);
    }
    ~ScopedSimulator() { sim_.Stop(); }
    ScopedSimulator(const ScopedSimulator&) = delete;
    ScopedSimulator& operator=(const ScopedSimulator&) = delete;

    bool Ok() const { return ok_; }
    const std::string& Error() const { return error_; }
    // The terminal's device path, to hand to CComm::OpenPortName.
    std::string Path() const { return sim_.DevicePath(); }
    sim::PtySimulator* operator->() { return &sim_; }
    sim::PtySimulator& Get() { return sim_; }

private:
    sim::PtySimulator sim_;
    bool ok_ = false;
    std::string error_;
};

// The host side as the document uses it: a link on the system's serial backend, a scripted
// person that records every box, and a clock that does not wait.
struct Link {
    ui::ScriptedPrompter prompter;
    ui::FakeClock clock;
    link::CComm link{prompter, clock};

    // Opens the port and waits the settle time, as every device command does.
    link::Result Open(const std::string& path)
    {
        const link::Result rc = link.OpenPortName(path);
        if (rc == link::Result::Ok)
            clock.Sleep(link::kSettleMs);
        return rc;
    }
};

}  // namespace test
