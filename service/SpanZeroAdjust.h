#pragma once
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <thread>

#include "link/Comm.h"
#include "ui/Dialog.h"

namespace q318::service {

inline constexpr int kSpanZeroTemplate = 162;
inline constexpr int kIdZeroSpin = 1222;
inline constexpr int kIdSpanSpin = 1223;
inline constexpr int kIdZeroEntry = 1224;
inline constexpr int kIdSpanEntry = 1225;
inline constexpr int kIdModified = 1226;
inline constexpr int kIdZeroUnit = 1236;
inline constexpr int kIdSpanUnit = 1237;
inline constexpr int kIdAdjustOutput2 = 1074;
inline constexpr int kIdAdjustOutput1 = 1075;
inline constexpr int kIdStore = ui::kIdOk;
inline constexpr int kIdExit = ui::kIdCancel;
// The pictures above the two entries (bitmaps 150 and 164).
inline constexpr const char* kZeroPictureName = "IDB_ZERO";
inline constexpr const char* kSpanPictureName = "IDB_SPAN";
inline constexpr int kAdjustTimer = 1;
inline constexpr int kAdjustTimerMs = 1000;
// The worker's first pause, then its pause before every live send.
inline constexpr int kWorkerStartMs = 1000;
inline constexpr int kLiveSendMs = 3000;
// The pause before the read-back at opening and before Store.
inline constexpr int kAdjustSettleMs = 1000;

// The bands an entry must lie in for one output: the nominal zero and span +-5 %.
struct AdjustRange {
    double min = 0;
    double max = 0;
    double fullScale = 20;  // 20 mA for a current output, 15 V for a voltage output

    double Span() const { return max - min; }
    double Deviation() const { return Span() * 5 / 100; }
    bool SpanInBand(double v) const;
    bool ZeroInBand(double v) const;
    // An output value (mA or V) as counts of the full scale / 10000, to the nearest count.
    int Counts(double shift) const;
};

// Reads a whole entry as a decimal number: blanks around it are allowed, anything else
// (an empty entry, "abc", "4.0x", "inf") is not a number. Independent of the locale.
bool ParseEntry(const std::string& text, double& value);

// Trims an output's zero and span live: the device applies the corrections the technician
// sets while a worker re-sends them every 3 s, and Store makes the device keep them.
//
// One worker per opening: the document starts it before the dialog is shown and, once the
// dialog has ended, joins it and ends the adjustment on the device (Finish), so no worker
// outlives its opening and nothing is sent after the end of the adjustment. The worker waits
// on the clock with its own stop flag, so Exit cuts its pause short; Exit itself only stops
// the worker and closes the window, it never waits. Every exchange on the dialog's link holds
// the send gate, and nobody holds the gate (or the link's lock) while a box is up: a failed
// live send shows its box once the gate is free. So the window's thread never waits for a
// worker that waits for the window's thread to show a box.
class CSpanZeroAdjust : public ui::Dialog {
    class LinkPrompter;
    std::unique_ptr<LinkPrompter> linkPrompter_;  // before Link, which is made with it

public:
    CSpanZeroAdjust(ui::Prompter& prompter, ui::Clock& clock,
                    link::SerialPortFactory factory = link::MakeSystemSerialPort);
    ~CSpanZeroAdjust() override;

    static ui::DialogTemplate MakeTemplate();

    int LinkPort = 1;
    link::CComm Link;  // the dialog's own link, opened by the document while it is shown

    // Corrections of one output as the device keeps them, in counts.
    struct Trim {
        int span = 0;
        int zero = 0;
    };
    // What an exchange that changes the device for good is about: the output (1 or 2, 0 for
    // none), the values sent, and for a Store the trim before it and, once the device has
    // acknowledged, after it.
    struct ChangeNote {
        int output = 0;
        std::string detail;
        std::optional<Trim> asFound;
        std::optional<Trim> asLeft;
    };
    // Runs each exchange that changes the device for good (a Store, the end of the
    // adjustment), with the send gate held; the document sets it so that they join the device
    // log. The live sends are not stored and do not go through it. Unset, the exchange just
    // runs.
    using ChangeRunner = std::function<link::Result(const std::string& command, std::span<const link::byte> frame,
                                                    const ChangeNote& note,
                                                    const std::function<link::Result(link::CComm&)>& exchange)>;
    ChangeRunner RunChange;

    std::atomic<int> AdjustActive{0};
    // The live corrections in counts, set by the timer and Store, sent by the worker.
    std::atomic<float> SpanCorrection{0};
    std::atomic<float> ZeroCorrection{0};
    float LastSpanShift = 0;
    float LastZeroShift = 0;

    // Output 2's range and flags as the device reported them before the opening.
    float OutRangeMax = 0;
    float OutRangeMin = 0;
    link::byte OutFlagsCopy = 0;
    // Output 1 of a KVT: its own range; its signal type is bit 7 of the flags.
    float Out1RangeMax = 0;
    float Out1RangeMin = 0;
    bool HasOutput1 = false;

    std::string ZeroEntry;
    std::string SpanEntry;
    std::string ModifiedText;
    std::string ZeroUnit;
    std::string SpanUnit;
    int AdjustOutput2 = 1;
    int AdjustOutput1 = 0;

    // How the last opening went: the read-back at opening answered; the person left by Exit.
    bool ReadBackOk = false;
    bool ExitedByPerson = false;

    // Copies the output ranges and flags of the record read back from the device.
    void TakeRanges(const link::ConfigRecord& record);
    // The range, unit and full scale of the output being trimmed.
    AdjustRange Range() const;
    // Channel byte of the output being trimmed: 1 = output 2, 2 = output 1.
    link::byte Channel() const { return channel_.load(); }

    void StartWorker();
    // Stops the worker of this opening and waits for it; the end of an Exit, and what the
    // document does after the dialog, however it ended.
    void StopWorker();
    bool WorkerRunning() const { return worker_.joinable(); }
    // Live sends made by the worker so far (all openings).
    int LiveSends() const { return liveSends_.load(); }
    // After the dialog, however it ended: stops and joins the worker, then ends the
    // adjustment on the device (when the opening got that far), so it never stays in it.
    void Finish();

protected:
    bool OnInitDialog() override;
    void OnCommand(int id, ui::Notification notification) override;
    void OnTimer(int id) override;
    bool OnDeltaPos(int id, int pos, int delta) override;
    void OnOK() override;      // Store
    void OnCancel() override;  // Exit

private:
    void WorkerLoop(std::stop_token stop);
    void SendLive(const std::stop_token& stop);
    // Sends a correction on the dialog's link; true when the device acknowledged it.
    bool Adjust(int span, int zero, link::byte store, link::byte channel);
    // Asks the device for the corrections of `channel` and shows them; false when it did
    // not answer (its box has been shown).
    bool ReadBack(link::byte channel);
    void ShowUnits();
    void SelectOutput(bool output2);
    void Exit();
    link::Result Change(const std::string& command, std::span<const link::byte> frame, const ChangeNote& note,
                        const std::function<link::Result(link::CComm&)>& exchange);

    ui::Clock& clock_;
    // Per channel: the corrections the device kept when this opening first read them, then
    // what each Store left; the as-found of the next Store. Window's thread only.
    std::array<std::optional<Trim>, 2> found_;
    std::atomic<link::byte> channel_{1};
    std::atomic<int> liveSends_{0};
    std::mutex gate_;
    std::jthread worker_;
    std::stop_source stop_;
};

}  // namespace q318::service
