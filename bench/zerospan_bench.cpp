// Adjustment Zero/Span against the in-process simulator, in real time.
//
// 1. Exit while the worker sits in its 3 s pause (half-way through it): how long the Exit
//    handler takes until the dialog has ended (goal: under 100 ms), and how long the command
//    then needs to stop and join the worker and send the end of the adjustment (a 150 ms
//    command delay plus the reply). The same with a clock whose command delays cost nothing.
// 2. The cadence of the live sends over a run (default 60 s, replies paced at 2400 baud):
//    every interval between two sends (goal: 3000 ms within 50 ms).
//
// usage: zerospan_bench [--seconds N] [--exits N]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "document/Q318conDoc.h"
#include "service/SpanZeroAdjust.h"
#include "sim/PtySimulator.h"
#include "ui/Clock.h"
#include "ui/DialogDriver.h"

using namespace q318;
using Steady = std::chrono::steady_clock;

namespace {

double Ms(Steady::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The program's clock for the pauses of the worker, none for the command delays: what is
// left of Exit is its own work.
class NoDelayClock : public ui::Clock {
public:
    void Sleep(int) override {}
    bool Wait(int ms, std::stop_token stop) override { return ui::RealClock::Instance().Wait(ms, stop); }
    std::chrono::milliseconds Now() const override { return ui::RealClock::Instance().Now(); }
};

// The person: boxes are counted, the dialog is played by `play`.
class BenchPrompter : public ui::Prompter {
public:
    std::function<void(ui::DialogDriver&, service::CSpanZeroAdjust&)> play;
    std::vector<std::string> boxes;
    std::mutex mutex;

    ui::Answer Show(const ui::MessageBox& box) override
    {
        std::lock_guard lock(mutex);
        boxes.push_back(box.text);
        return ui::Answer::Ok;
    }
    std::optional<std::string> AskOpenPath(const ui::FileDialog&) override { return std::nullopt; }
    std::optional<std::string> AskSavePath(const ui::FileDialog&) override { return std::nullopt; }
    int RunModal(ui::Dialog& dialog) override
    {
        ui::DialogDriver d(dialog, *this);
        if (d.Open())
            play(d, static_cast<service::CSpanZeroAdjust&>(dialog));
        return d.Result();
    }
    void RefreshViews() override {}
    void Progress(const std::string&) override {}
};

// Times the writes of live sends ('G' with store 0 and a correction) on the dialog's link.
class TimedPort : public link::SerialPort {
public:
    TimedPort(std::vector<Steady::time_point>& sends, std::mutex& m)
        : inner_(link::MakeSystemSerialPort()), sends_(sends), mutex_(m)
    {
    }
    link::OpenResult Open(const std::string& d, int b, int p, int s) override { return inner_->Open(d, b, p, s); }
    void Close() override { inner_->Close(); }
    bool IsOpen() const override { return inner_->IsOpen(); }
    void DiscardInput() override { inner_->DiscardInput(); }
    std::size_t Write(const std::uint8_t* data, std::size_t n) override
    {
        if (n == 10 && data[0] == 'G' && data[8] == 0 && (data[4] | data[5] | data[6] | data[7]) != 0) {
            std::lock_guard lock(mutex_);
            sends_.push_back(Steady::now());
        }
        return inner_->Write(data, n);
    }
    std::size_t Read(std::uint8_t* data, std::size_t n) override { return inner_->Read(data, n); }

private:
    std::unique_ptr<link::SerialPort> inner_;
    std::vector<Steady::time_point>& sends_;
    std::mutex& mutex_;
};

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit)
{
    const auto end = Steady::now() + limit;
    while (!done()) {
        if (Steady::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

struct ExitTiming {
    double handler = 0;  // the Exit handler, until the dialog has ended
    double join = 0;     // from then until the command returned
};

bool TimeExit(ui::Clock& clock, const std::string& path, ExitTiming& t)
{
    BenchPrompter person;
    document::CQ318conDoc doc(person, clock);
    doc.PortOverride = path;
    Steady::time_point clicked, handled;
    bool ok = false;
    person.play = [&](ui::DialogDriver& d, service::CSpanZeroAdjust& dialog) {
        d.Type(service::kIdSpanEntry, "20.010");
        d.Tick(service::kAdjustTimer);
        if (!WaitFor([&] { return dialog.LiveSends() >= 1; }, std::chrono::seconds(10)))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // half-way through the pause
        clicked = Steady::now();
        d.Click(service::kIdExit);
        handled = Steady::now();
        ok = true;
    };
    doc.OnAdjustmentZeroSpan();
    const auto returned = Steady::now();
    t.handler = Ms(handled - clicked);
    t.join = Ms(returned - handled);
    return ok && person.boxes.empty();
}

void Summary(const char* name, std::vector<double> v, const char* goal)
{
    std::sort(v.begin(), v.end());
    std::printf("  %-44s median %7.2f ms  max %7.2f ms  (%s)\n", name, v[v.size() / 2], v.back(), goal);
}

}  // namespace

int main(int argc, char** argv)
{
    int seconds = 60;
    int exits = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--exits"))
            exits = std::atoi(argv[i + 1]);
    }

    sim::SimulatorOptions options;
    options.pace = true;
    sim::PtySimulator simulator(options);
    std::string error;
    if (!simulator.Start(&error)) {
        std::fprintf(stderr, "zerospan_bench: %s\n", error.c_str());
        return 1;
    }
    const std::string path = simulator.DevicePath();

    std::printf("Exit while the worker is in its 3 s pause (%d runs each, paced replies)\n", exits);
    NoDelayClock noDelay;
    for (auto [clock, label] : {std::pair<ui::Clock*, const char*>{&ui::RealClock::Instance(), "real clock"},
                                std::pair<ui::Clock*, const char*>{&noDelay, "no command delays"}}) {
        std::vector<double> handler, join, total;
        for (int i = 0; i < exits; ++i) {
            ExitTiming t;
            if (!TimeExit(*clock, path, t)) {
                std::fprintf(stderr, "zerospan_bench: the session failed\n");
                return 1;
            }
            handler.push_back(t.handler);
            join.push_back(t.join);
            total.push_back(t.handler + t.join);
        }
        std::printf(" %s:\n", label);
        Summary("Exit, until the dialog has ended", handler, "goal < 100 ms");
        Summary("then worker joined, end of adjustment sent", join,
                clock == &noDelay ? "the reply's wire time" : "150 ms of it is the command delay");
        Summary("Exit to the command's return", total, "");
    }

    std::printf("Live sends over %d s (paced replies, real clock)\n", seconds);
    std::vector<Steady::time_point> sends;
    std::mutex mutex;
    BenchPrompter person;
    document::CQ318conDoc doc(person, ui::RealClock::Instance(),
                              [&] { return std::make_unique<TimedPort>(sends, mutex); });
    doc.PortOverride = path;
    person.play = [&](ui::DialogDriver& d, service::CSpanZeroAdjust&) {
        d.Type(service::kIdSpanEntry, "20.010");
        const auto end = Steady::now() + std::chrono::seconds(seconds);
        auto tick = Steady::now();
        while (Steady::now() < end) {
            tick += std::chrono::seconds(1);
            std::this_thread::sleep_until(std::min(tick, end));
            d.Tick(service::kAdjustTimer);
        }
        d.Click(service::kIdExit);
    };
    doc.OnAdjustmentZeroSpan();
    std::vector<double> intervals;
    for (std::size_t i = 1; i < sends.size(); ++i)
        intervals.push_back(Ms(sends[i] - sends[i - 1]));
    if (intervals.empty() || !person.boxes.empty()) {
        std::fprintf(stderr, "zerospan_bench: no live sends measured\n");
        return 1;
    }
    double worst = 0, sum = 0;
    for (double v : intervals) {
        worst = std::max(worst, std::fabs(v - 3000.0));
        sum += v;
    }
    std::printf("  %zu sends, mean interval %.2f ms, worst deviation from 3000 ms %.2f ms (goal <= 50 ms)\n",
                sends.size(), sum / intervals.size(), worst);
    simulator.Stop();
    return 0;
}
