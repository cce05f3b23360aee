#pragma once
// A simulated transducer on an in-memory line, on the fake clock.
//
//   ui::FakeClock clock;
//   test::MemoryLine line(clock, {.fault = sim::Fault::Silent});
//   link::CComm link(prompter, clock, line.Factory());
//
// Ports made by the factory speak to one sim::Device. Time is the fake clock's: the device's
// reply arrives `delayMs` after the request was written, and a read waits (by sleeping on
// the fake clock) exactly as the link's read time-out rule says, so a silent device costs
// 100 ms x n + 100 ms of fake time and no real time at all.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "link/Comm.h"
#include "link/SerialPort.h"
#include "sim/Device.h"
#include "support/FakeClock.h"
#include "support/ScriptedPrompter.h"

namespace test {

class MemoryLine {
public:
    explicit MemoryLine(q318::ui::FakeClock& clock, q318::sim::DeviceOptions options = {})
        : clock_(clock), device_(options)
    {
    }
    MemoryLine(const MemoryLine&) = delete;
    MemoryLine& operator=(const MemoryLine&) = delete;

    q318::link::SerialPortFactory Factory();

    // The device, for faults and inspection; not while a port on this line is in a call.
    q318::sim::Device& Device() { return device_; }
    // Refuse the next opens, as a missing or busy port would.
    void FailOpen(q318::link::Result how) { failOpen_ = how; }
    int Opens() const { return opens_; }

private:
    friend class MemorySerialPort;
    struct InFlight {
        std::int64_t at;  // fake-clock time of arrival at the host
        q318::link::byte value;
    };

    std::int64_t Now() const { return clock_.TotalMs(); }
    void Sleep(std::int64_t ms) { clock_.Sleep(static_cast<int>(ms)); }

    q318::ui::FakeClock& clock_;
    q318::sim::Device device_;
    std::deque<InFlight> toHost_;
    q318::link::Result failOpen_ = q318::link::Result::Ok;
    int opens_ = 0;
    std::mutex mutex_;  // one port's call at a time, as a real line carries one conversation
};

class MemorySerialPort final : public q318::link::SerialPort {
public:
    explicit MemorySerialPort(MemoryLine& line) : line_(line) {}

    q318::link::OpenResult Open(const std::string& device, int, int, int) override
    {
        std::lock_guard lock(line_.mutex_);
        ++line_.opens_;
        if (line_.failOpen_ != q318::link::Result::Ok)
            return {line_.failOpen_, device + " is not available."};
        open_ = true;
        // Opening flushes the port, and the device forgets half a request.
        DropArrived();
        line_.device_.DropPartial();
        return {};
    }

    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }

    void DiscardInput() override
    {
        std::lock_guard lock(line_.mutex_);
        DropArrived();
    }

    std::size_t Write(const std::uint8_t* data, std::size_t n) override
    {
        if (!open_)
            return 0;
        std::lock_guard lock(line_.mutex_);
        const std::int64_t now = line_.Now();
        for (const auto& ex : line_.device_.Feed(std::span(data, n)))
            for (q318::link::byte b : ex.reply)
                line_.toHost_.push_back({now + ex.delayMs, b});
        return n;
    }

    std::size_t Read(std::uint8_t* data, std::size_t n) override
    {
        if (!open_ || n == 0)
            return 0;
        std::lock_guard lock(line_.mutex_);
        const std::int64_t start = line_.Now();
        std::int64_t lastByte = start;
        std::size_t got = 0;
        while (true) {
            const std::int64_t now = line_.Now();
            while (got < n && !line_.toHost_.empty() && line_.toHost_.front().at <= now) {
                data[got++] = line_.toHost_.front().value;
                line_.toHost_.pop_front();
                lastByte = now;
            }
            const std::int64_t left = q318::link::ReadWaitLeftMs(n, got, now - start, now - lastByte);
            if (left <= 0)
                break;
            // A byte due only when the time-out runs out is too late for this read.
            if (!line_.toHost_.empty() && line_.toHost_.front().at - now < left) {
                line_.Sleep(line_.toHost_.front().at - now);
                continue;
            }
            line_.Sleep(left);
            break;
        }
        return got;
    }

private:
    void DropArrived()
    {
        const std::int64_t now = line_.Now();
        while (!line_.toHost_.empty() && line_.toHost_.front().at <= now)
            line_.toHost_.pop_front();
    }

    MemoryLine& line_;
    bool open_ = false;
};

inline q318::link::SerialPortFactory MemoryLine::Factory()
{
    return [this] { return std::make_unique<MemorySerialPort>(*this); };
}

}  // namespace test

namespace test {

// The host side on an in-memory line: a link, a scripted person, the fake clock.
struct MemoryLink {
    explicit MemoryLink(q318::sim::DeviceOptions options = {}) : line(clock, options) {}

    q318::ui::ScriptedPrompter prompter;
    q318::ui::FakeClock clock;
    MemoryLine line;
    q318::link::CComm link{prompter, clock, line.Factory()};

    // Opens the port and waits the settle time, as every device command does.
    q318::link::Result Open()
    {
        const q318::link::Result rc = link.OpenPortName("COM1");
        if (rc == q318::link::Result::Ok)
            clock.Sleep(q318::link::kSettleMs);
        return rc;
    }
};

}  // namespace test
