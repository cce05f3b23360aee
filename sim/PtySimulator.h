#pragma once
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "sim/Device.h"

namespace q318::sim {

struct SimulatorOptions {
    DeviceOptions device{};
    // Send replies at the wire speed of 2400 baud (10 bits a byte, about 4.17 ms).
    bool pace = false;
    // A symbolic link to create to the terminal (a stale link is replaced); empty: none.
    std::string linkPath{};
    // Log of every frame: empty = none, "-" = stderr, else a file (appended).
    std::string logPath{};
};

// Serves a sim::Device on a pseudo-terminal. The host opens DevicePath() (or the link) like
// a serial port. The simulator keeps a descriptor of the terminal open itself, so the host
// may close and reopen the port between commands without the terminal hanging up; a host
// reopen (its flush of the port) or a pause of more than half a second inside a request
// drops a partly received request. The terminal reports a flush ahead of bytes it still
// holds, so leftovers written just before a reopen are only dropped by the pause rule,
// well within the host's 1200 ms settle time.
//
// Start and Stop may be called from any thread; the device model is only touched under a
// lock, so tests can inspect and change it while the simulator runs.
class PtySimulator {
public:
    explicit PtySimulator(SimulatorOptions options = {});
    ~PtySimulator();
    PtySimulator(const PtySimulator&) = delete;
    PtySimulator& operator=(const PtySimulator&) = delete;

    // Opens the terminal and starts serving; false with a reason when that fails.
    bool Start(std::string* error = nullptr);
    // Stops serving, joins the thread, closes the terminal and removes the link.
    void Stop();
    bool IsRunning() const;

    // The terminal's device path (empty before Start) and the link, if one was made.
    std::string DevicePath() const;
    std::string LinkPath() const;

    void SetFault(Fault fault);
    void SetSlowMs(int ms);
    void SetPace(bool pace) { pace_ = pace; }

    // A copy of the device as it is now.
    Device Snapshot() const;
    // Runs f on the live device under the lock.
    template <typename F>
    auto WithDevice(F&& f)
    {
        std::lock_guard lock(deviceMutex_);
        return f(device_);
    }
    // Host flushes of the port seen so far (each OpenPort makes one).
    int FlushesSeen() const { return flushes_; }

    static constexpr double kByteMs = 10 * 1000.0 / 2400;  // one byte at 2400 baud, 8N1
    static constexpr int kInterByteGapMs = 500;

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    void Run();
    void Log(const char* direction, const std::vector<byte>& bytes, const std::string& note = {});
    void CloseAll();

    SimulatorOptions options_;
    mutable std::mutex lifeMutex_;
    mutable std::mutex deviceMutex_;
    std::mutex logMutex_;
    Device device_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> pace_{false};
    std::atomic<int> flushes_{0};
    int master_ = -1;
    int slave_ = -1;
    int wake_[2] = {-1, -1};
    std::string slavePath_;
    bool linkMade_ = false;
    std::FILE* log_ = nullptr;
    bool ownsLog_ = false;
};

}  // namespace q318::sim
