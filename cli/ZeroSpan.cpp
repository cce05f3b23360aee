/*
 * Runs the zero-span command. ZeroSpanCommand checks the parsed arguments and builds a
 * ZeroSpanRequest. RunZeroSpan then drives the document's Adjustment Zero/Span with a
 * SessionPrompter standing in for the person. When the document opens the dialog, RunModal records
 * the entries as found, types span and zero, and waits for a live send. It then clicks Store if
 * asked, plays a script and clicks Exit while the dialog is still open. Pass keeps the dialog's
 * timer ticking in real time between these steps and stops early after Ctrl+C. The boxes collected
 * under the mutex, with the refusal and script flags, decide the JSON result and the exit status.
 */
#include "cli/ZeroSpan.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "cli/Cli.h"
#include "cli/Console.h"
#include "cli/Interrupt.h"
#include "document/Q318conDoc.h"
#include "link/PortTable.h"
#include "service/SpanZeroAdjust.h"
#include "ui/Clock.h"
#include "ui/DialogDriver.h"
#include "ui/StreamPrompter.h"

namespace q318::cli {

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;

constexpr const char* kOutput1OnlyOnKvt = "Out put 1 exists on a KVT only.";
// The first live send comes about 4 s after the dialog opens; allow for a slow device.
constexpr auto kLiveSendLimit = std::chrono::seconds(12);

// Prints the reason and the help hint on stderr and returns kExitUsage, so a caller can return the
// call directly.
int UsageError(const std::string& why)
{
    std::fprintf(stderr, "q318cli: %s\nTry 'q318cli --help'.\n", why.c_str());
    return kExitUsage;
}

// The person at the terminal, whose part in the dialog is played from the request. Boxes are
// printed as every command prints them and remembered for the result; the worker's boxes come
// from its own thread.
class SessionPrompter : public ui::Prompter {
public:
    // Whether stderr is a terminal is asked once, when the prompter is built.
    explicit SessionPrompter(const ZeroSpanRequest& request)
        : request_(request), out_(std::cerr, StderrIsTerminal())
    {
    }

    // The box is recorded before it is forwarded, so Boxes() already counts it while its answer is
    // pending; the lock serialises this thread with the worker's.
    ui::Answer Show(const ui::MessageBox& box) override
    {
        std::lock_guard lock(mutex_);
        boxes_.push_back(box);
        return out_.Show(box);
    }
    // File dialogs are answered as cancelled: the session never picks a file.
    std::optional<std::string> AskOpenPath(const ui::FileDialog&) override { return std::nullopt; }
    std::optional<std::string> AskSavePath(const ui::FileDialog&) override { return std::nullopt; }
    void RefreshViews() override {}
    void Progress(const std::string& text) override
    {
        std::lock_guard lock(mutex_);
        out_.Progress(text);
    }
    int RunModal(ui::Dialog& dialog) override;

    // Returns a copy taken under the lock, so callers can compare sizes while the worker keeps
    // adding boxes.
    std::vector<ui::MessageBox> Boxes() const
    {
        std::lock_guard lock(mutex_);
        return boxes_;
    }
    bool Opened() const { return opened_; }
    bool Refused() const { return refused_; }
    const ScriptAction* Impossible() const { return impossible_; }
    const Json& Entries() const { return entries_; }
    const Json& Snapshots() const { return snapshots_; }

private:
    void Play(ui::DialogDriver& d, service::CSpanZeroAdjust& dialog);
    // Real time passes; the dialog's timer ticks on time meanwhile.
    void Pass(ui::DialogDriver& d, Clock::duration how, const std::function<bool()>& until = {});

    // A reference: the request must outlive the prompter, as it does in RunZeroSpan.
    const ZeroSpanRequest& request_;
    mutable std::mutex mutex_;
    ui::StreamPrompter out_;
    std::vector<ui::MessageBox> boxes_;
    bool opened_ = false;
    bool refused_ = false;
    // Set through PlayScript; it points at the script line that could not be played.
    const ScriptAction* impossible_ = nullptr;
    // Due time of the next timer tick, advanced by one period per tick rather than reset from now,
    // so ticks keep their pace.
    Clock::time_point nextTick_;
    // Stays an empty object when the dialog never opened.
    Json entries_ = Json::object();
    Json snapshots_ = Json::array();
};

int SessionPrompter::RunModal(ui::Dialog& dialog)
{
    // A dialog of another type is still opened, and its result is returned without anything being
    // played on it.
    auto* trim = dynamic_cast<service::CSpanZeroAdjust*>(&dialog);
    ui::DialogDriver d(dialog, *this);
    // Set before Open, so the first tick falls one timer period after the dialog appears.
    nextTick_ = Clock::now() + std::chrono::milliseconds(service::kAdjustTimerMs);
    if (!d.Open() || !trim)
        return d.Result();
    opened_ = true;
    // Taken right after opening and before anything is typed, so the entries show the values as
    // found.
    entries_ = Json{{"zero", d.Text(service::kIdZeroEntry)},
                    {"span", d.Text(service::kIdSpanEntry)},
                    {"modified", d.Text(service::kIdModified)}};
    if (!request_.json) {
        std::printf("ZeroEntry = %s\nSpanEntry = %s\nModified = %s\n", d.Text(service::kIdZeroEntry).c_str(),
                    d.Text(service::kIdSpanEntry).c_str(), d.Text(service::kIdModified).c_str());
        std::fflush(stdout);
    }
    Play(d, *trim);
    if (d.IsOpen())
        d.Click(service::kIdExit);  // the device never stays in adjustment
    return d.Result();
}

void SessionPrompter::Play(ui::DialogDriver& d, service::CSpanZeroAdjust& dialog)
{
    // Channel 2 (output 1) was asked for, but the dialog reports another channel. The box goes
    // through Show, so it counts among the boxes, and nothing is typed.
    if (request_.output == 2 && dialog.Channel() != 2) {
        Show(ui::MessageBox{kOutput1OnlyOnKvt, ui::Icon::Stop, ui::Buttons::Ok, {}, {}});
        refused_ = true;
        return;
    }
    if (request_.span || request_.zero) {
        if (request_.span)
            d.Type(service::kIdSpanEntry, *request_.span);
        if (request_.zero)
            d.Type(service::kIdZeroEntry, *request_.zero);
        // Counted before the tick and the wait, so a box shown during them also marks the values
        // as refused.
        const std::size_t boxesBefore = Boxes().size();
        // One tick at once, then a wait of up to kLiveSendLimit until LiveSends grows, so the
        // typed values reach the device before Store.
        d.Tick(service::kAdjustTimer);
        const int sends = dialog.LiveSends();
        Pass(d, kLiveSendLimit, [&] { return dialog.LiveSends() > sends; });
        // After Ctrl+C, Store is never clicked.
        if (request_.store && !InterruptScope::Raised()) {
            d.Click(service::kIdStore);
            // A band message means the values were refused and nothing was stored.
            refused_ = Boxes().size() > boxesBefore;
        }
    }
    // The script runs after the typed values. It is skipped once the dialog has closed or Ctrl+C
    // came.
    if (request_.script.empty() || !d.IsOpen() || InterruptScope::Raised())
        return;
    ScriptHost host;
    // Returning false after Ctrl+C tells the script to stop waiting and end.
    host.wait = [&](int ms) {
        Pass(d, std::chrono::milliseconds(ms));
        return !InterruptScope::Raised();
    };
    host.interrupted = [] { return InterruptScope::Raised(); };
    // Every snapshot joins the JSON list; the text lines are printed only without --json.
    host.show = [&] {
        snapshots_.push_back(SnapshotJson(dialog));
        if (!request_.json)
            std::fputs(SnapshotLines(dialog).c_str(), stdout);
    };
    // The line number and text are read from what PlayScript left in impossible_.
    if (PlayScript(d, request_.script, host, &impossible_) == ScriptEnd::NotPossible)
        std::fprintf(stderr, "error: script line %d: %s: not possible\n", impossible_->lineNumber,
                     impossible_->line.c_str());
}

void SessionPrompter::Pass(ui::DialogDriver& d, Clock::duration how, const std::function<bool()>& until)
{
    // With a condition, it is polled every 10 ms; without one, the loop only wakes for ticks, at
    // least once a second.
    const auto end = Clock::now() + how;
    const auto poll = std::chrono::milliseconds(until ? 10 : 1000);
    // The loop ends when the dialog closes, Ctrl+C comes, the condition holds or the time is up.
    while (d.IsOpen() && !InterruptScope::Raised() && !(until && until())) {
        const auto now = Clock::now();
        if (now >= end)
            break;
        // After a late wake-up, missed periods are ticked back to back, one per turn, until
        // nextTick_ lies ahead again.
        if (now >= nextTick_) {
            d.Tick(service::kAdjustTimer);
            nextTick_ += std::chrono::milliseconds(service::kAdjustTimerMs);
            continue;
        }
        // Sleeps until the earliest of the end, the next tick and the next poll.
        std::this_thread::sleep_until(std::min({end, nextTick_, now + poll}));
    }
}

}  // namespace

int ZeroSpanCommand(const ZeroSpanArgs& args)
{
    ZeroSpanRequest r;
    // "1" becomes output 1 and "2" output 2; ZeroSpanRequest's comment gives the channel each one
    // means.
    if (args.output != "1" && args.output != "2")
        return UsageError("zero-span takes the channel 1 (output 2) or 2 (output 1), not '" + args.output + "'");
    r.output = args.output == "1" ? 1 : 2;
    r.port = args.port;
    r.store = args.store;
    r.json = args.json;
    // For example, "span=20mA" gives span "20mA". A second span= or zero=, or any other word, is a
    // usage error.
    for (const std::string& v : args.values) {
        if (v.rfind("span=", 0) == 0 && !r.span)
            r.span = v.substr(5);
        else if (v.rfind("zero=", 0) == 0 && !r.zero)
            r.zero = v.substr(5);
        else
            return UsageError("zero-span takes span=X and zero=Y once each, not '" + v + "'");
    }
    // Without a value, Store would have nothing new to store.
    if (r.store && !r.span && !r.zero)
        return UsageError("--store needs span=X or zero=Y");
    // The script is read and parsed before any port is touched, so a bad script ends with
    // kExitUsage before any exchange.
    if (!args.script.empty()) {
        std::string error;
        const auto text = ReadScriptText(args.script, &error);
        const auto actions = text ? ParseScript(*text, &error) : std::nullopt;
        if (!actions)
            return UsageError(error);
        r.script = *actions;
    }
    return RunZeroSpan(r);
}

int RunZeroSpan(const ZeroSpanRequest& request)
{
    // Loaded before the document opens the port named by the request.
    link::PortTable::Global().LoadFromEnvironment();
    // For the whole session, Ctrl+C raises the flag that Pass, Play and the script host poll.
    InterruptScope interrupts;
    SessionPrompter prompter(request);
    document::CQ318conDoc doc(prompter, ui::RealClock::Instance());
    doc.PortOverride = request.port;
    // Exactly one of the two flags is 1, matching the request's output.
    doc.SpanZeroAdjust.AdjustOutput2 = request.output == 1 ? 1 : 0;
    doc.SpanZeroAdjust.AdjustOutput1 = request.output == 2 ? 1 : 0;
    const document::Outcome outcome = doc.OnAdjustmentZeroSpan();

    const bool exited = outcome == document::Outcome::Done;
    const auto boxes = prompter.Boxes();
    // Status: whether every exchange was answered and no value refused (also after Ctrl+C).
    const bool clean = exited && boxes.empty() && !prompter.Refused();
    if (request.json) {
        Json out;
        out["command"] = "zero-span";
        // Cancelled counts only once the dialog had opened; a failure before that is an error.
        const bool cancelled = prompter.Opened() && (InterruptScope::Raised() || outcome == document::Outcome::Cancelled);
        // An impossible script line wins, then a finished run without Ctrl+C is ok. Otherwise the
        // result is cancelled or error.
        out["result"] = prompter.Impossible() ? "error"
                        : exited && !InterruptScope::Raised() ? "ok"
                                                  : (cancelled ? "cancelled" : "error");
        Json list = Json::array();
        for (const ui::MessageBox& b : boxes)
            list.push_back(BoxJson(b));
        out["boxes"] = std::move(list);
        out["snapshots"] = prompter.Snapshots();
        out["entries"] = prompter.Entries();
        std::printf("%s\n", out.dump().c_str());
    }
    // An impossible script line gives kExitUsage, whatever the device did.
    if (prompter.Impossible())
        return kExitUsage;
    return clean ? kExitOk : kExitDevice;
}

}  // namespace q318::cli
