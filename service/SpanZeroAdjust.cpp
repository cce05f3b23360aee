#include "service/SpanZeroAdjust.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

#include "service/Texts.h"
#include "ui/Clock.h"
#include "ui/Format.h"

namespace q318::service {

namespace {

// Entries are shown with three decimals; the bands are computed from the output range in
// binary floating point. A bound typed exactly as shown is inside.
constexpr double kBandTolerance = 1e-5;

// Boxes a live send asks for while its thread holds the send gate; shown once it is free.
thread_local std::vector<ui::MessageBox>* tDeferredBoxes = nullptr;

class DeferBoxes {
public:
    explicit DeferBoxes(std::vector<ui::MessageBox>& boxes) { tDeferredBoxes = &boxes; }
    ~DeferBoxes() { tDeferredBoxes = nullptr; }
    DeferBoxes(const DeferBoxes&) = delete;
    DeferBoxes& operator=(const DeferBoxes&) = delete;
};

}  // namespace

bool AdjustRange::SpanInBand(double v) const
{
    return v >= Span() - Deviation() - kBandTolerance && v <= Span() + Deviation() + kBandTolerance;
}

bool AdjustRange::ZeroInBand(double v) const
{
    return v >= min - Deviation() - kBandTolerance && v <= min + Deviation() + kBandTolerance;
}

int AdjustRange::Counts(double shift) const
{
    return static_cast<int>(std::lround(shift * 10000 / fullScale));
}

bool ParseEntry(const std::string& text, double& value)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    if (begin == end)
        return false;
    const char* first = text.data() + begin;
    const char* last = text.data() + end;
    if (*first == '+')  // from_chars takes no plus sign; a person may type one
        ++first;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::fixed);
    if (ec != std::errc() || ptr != last || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// The prompter of the dialog's own link: boxes go to the document's person, except those a
// live send asks for while it holds the send gate, which wait until the gate is free.
class CSpanZeroAdjust::LinkPrompter : public ui::Prompter {
public:
    explicit LinkPrompter(ui::Prompter& outer) : outer_(outer) {}

    ui::Answer Show(const ui::MessageBox& box) override
    {
        if (tDeferredBoxes) {
            tDeferredBoxes->push_back(box);
            return ui::Answer::Ok;  // the link's boxes have an OK button only
        }
        return outer_.Show(box);
    }
    std::optional<std::string> AskOpenPath(const ui::FileDialog& d) override { return outer_.AskOpenPath(d); }
    std::optional<std::string> AskSavePath(const ui::FileDialog& d) override { return outer_.AskSavePath(d); }
    int RunModal(ui::Dialog& dialog) override { return outer_.RunModal(dialog); }
    void RefreshViews() override { outer_.RefreshViews(); }
    void Progress(const std::string& text) override { outer_.Progress(text); }
    void Status(const std::string& text) override { outer_.Status(text); }

    ui::Prompter& Outer() { return outer_; }

private:
    ui::Prompter& outer_;
};

ui::DialogTemplate CSpanZeroAdjust::MakeTemplate()
{
    using namespace ui;
    DialogTemplate t;
    t.id = kSpanZeroTemplate;
    t.caption = texts::kSpanZeroCaption;
    t.width = 232;
    t.height = 164;
    t.controls = {
        {kIdStatic, ControlKind::Picture, kZeroPictureName, 18, 8, 80, 30, kBorder},
        {kIdStatic, ControlKind::Picture, kSpanPictureName, 134, 8, 80, 30, kBorder},
        {kIdZeroEntry, ControlKind::Edit, "", 18, 46, 56, 13},
        {kIdZeroSpin, ControlKind::UpDown, "Spin2", 74, 46, 10, 13, kAutoBuddy},
        {kIdZeroUnit, ControlKind::Static, "", 88, 48, 14, 8},
        {kIdSpanEntry, ControlKind::Edit, "", 134, 46, 56, 13},
        {kIdSpanSpin, ControlKind::UpDown, "Spin3", 190, 46, 10, 13, kAutoBuddy},
        {kIdSpanUnit, ControlKind::Static, "", 204, 48, 14, 8},
        {kIdStatic, ControlKind::Static, texts::kOriginal, 8, 72, 56, 8},
        {kIdStatic, ControlKind::Static, texts::kOriginalRange, 64, 72, 160, 8},
        {kIdStatic, ControlKind::Static, texts::kModifiedTo, 8, 88, 56, 8},
        {kIdStatic, ControlKind::Static, "{", 64, 88, 6, 8},
        {kIdModified, ControlKind::Static, "", 70, 88, 146, 8, kCentered},
        {kIdStatic, ControlKind::Static, "}", 218, 88, 6, 8},
        {kIdAdjustOutput2, ControlKind::CheckBox, texts::kOutput2, 18, 108, 60, 10},
        {kIdAdjustOutput1, ControlKind::CheckBox, texts::kOutput1, 134, 108, 60, 10},
        {kIdStore, ControlKind::DefaultButton, texts::kStore, 40, 136, 56, 14},
        {kIdExit, ControlKind::Button, texts::kExit, 136, 136, 56, 14},
    };
    // The zero and span entries are labelled by pictures only.
    t.SetAccessibleName(kIdZeroEntry, "Zero");
    t.SetAccessibleName(kIdSpanEntry, "Span");
    return t;
}

CSpanZeroAdjust::CSpanZeroAdjust(ui::Prompter& prompter, ui::Clock& clock, link::SerialPortFactory factory)
    : ui::Dialog(MakeTemplate()),
      linkPrompter_(std::make_unique<LinkPrompter>(prompter)),
      Link(*linkPrompter_, clock, std::move(factory)),
      clock_(clock)
{
    BindText(kIdZeroEntry, &ZeroEntry);
    BindText(kIdSpanEntry, &SpanEntry);
    BindText(kIdModified, &ModifiedText);
    BindText(kIdZeroUnit, &ZeroUnit);
    BindText(kIdSpanUnit, &SpanUnit);
    BindCheck(kIdAdjustOutput2, &AdjustOutput2);
    BindCheck(kIdAdjustOutput1, &AdjustOutput1);
}

CSpanZeroAdjust::~CSpanZeroAdjust()
{
    StopWorker();
}

void CSpanZeroAdjust::TakeRanges(const link::ConfigRecord& record)
{
    OutRangeMax = record.Out2Max;
    OutRangeMin = record.Out2Min;
    OutFlagsCopy = record.Out2Flags;
    Out1RangeMax = record.Out1Max;
    Out1RangeMin = record.Out1Min;
    HasOutput1 = record.DeviceType == link::kKvt;
}

AdjustRange CSpanZeroAdjust::Range() const
{
    if (Channel() == 2)
        return {Out1RangeMin, Out1RangeMax, link::out2_flags::kOut1Current.IsSet(OutFlagsCopy) ? 20.0 : 15.0};
    return {OutRangeMin, OutRangeMax, link::out2_flags::kOut2Current.IsSet(OutFlagsCopy) ? 20.0 : 15.0};
}

void CSpanZeroAdjust::StartWorker()
{
    StopWorker();
    worker_ = std::jthread([this](std::stop_token stop) { WorkerLoop(stop); });
    stop_ = worker_.get_stop_source();
}

void CSpanZeroAdjust::StopWorker()
{
    if (!worker_.joinable())
        return;
    worker_.request_stop();
    worker_.join();
}

void CSpanZeroAdjust::Finish()
{
    AdjustActive = 0;
    StopWorker();
    if (!ReadBackOk)
        return;  // the device never entered the adjustment
    link::Result result = link::Result::Ok;
    {
        std::lock_guard gate(gate_);
        const link::ServiceFrame frame = link::EndSimulationFrame();
        result = Change("end-simulation", frame, {}, [&](link::CComm& link) { return link.SendService(frame); });
    }
    Link.GetPrompter().Status(link::Succeeded(result) ? texts::kAdjustmentEnded : texts::kAdjustmentNotEnded);
}

link::Result CSpanZeroAdjust::Change(const std::string& command, std::span<const link::byte> frame,
                                     const ChangeNote& note,
                                     const std::function<link::Result(link::CComm&)>& exchange)
{
    return RunChange ? RunChange(command, frame, note, exchange) : exchange(Link);
}

void CSpanZeroAdjust::WorkerLoop(std::stop_token stop)
{
    using std::chrono::milliseconds;
    if (!clock_.Wait(kWorkerStartMs, stop))
        return;
    // The sends keep a 3 s cadence: the time an exchange takes is not added to the period.
    milliseconds next = clock_.Now() + milliseconds(kLiveSendMs);
    while (clock_.Wait(static_cast<int>((next - clock_.Now()).count()), stop)) {
        SendLive(stop);
        next += milliseconds(kLiveSendMs);
        // A send that overran its period (its box waited for the person) starts afresh
        // rather than catching up with a burst.
        if (const milliseconds now = clock_.Now(); next <= now)
            next = now + milliseconds(kLiveSendMs);
    }
}

void CSpanZeroAdjust::SendLive(const std::stop_token& stop)
{
    std::vector<ui::MessageBox> boxes;
    {
        std::lock_guard gate(gate_);
        if (stop.stop_requested() || !AdjustActive.load())
            return;
        DeferBoxes defer(boxes);
        Link.AdjustSpanZero(static_cast<int>(std::lround(SpanCorrection.load())),
                            static_cast<int>(std::lround(ZeroCorrection.load())), 0, channel_.load());
        ++liveSends_;
    }
    for (const ui::MessageBox& box : boxes)
        linkPrompter_->Outer().Show(box);
}

bool CSpanZeroAdjust::Adjust(int span, int zero, link::byte store, link::byte channel)
{
    return link::Succeeded(Link.AdjustSpanZero(span, zero, store, channel));
}

bool CSpanZeroAdjust::ReadBack(link::byte channel)
{
    // A failed read-back must not leave the previous session's values to be shown and sent.
    Link.SpanReadback = 0;
    Link.ZeroReadback = 0;
    if (!Adjust(0, 0, 0, channel))
        return false;
    const AdjustRange r = Range();
    const int spanCounts = Link.SpanReadback.load();
    const int zeroCounts = Link.ZeroReadback.load();
    if (auto& found = found_[channel == 2 ? 1 : 0]; !found)
        found = Trim{spanCounts, zeroCounts};
    const double s = spanCounts * r.fullScale / 10000;
    const double z = zeroCounts * r.fullScale / 10000;
    ShowUnits();
    ModifiedText = ui::Format(texts::kModifiedAtOpening, z + r.min, s + r.Span());
    ZeroEntry = ui::Format(texts::kEntryFormat, z + r.min);
    SpanEntry = ui::Format(texts::kEntryFormat, s + r.Span());
    LastSpanShift = static_cast<float>(s);
    LastZeroShift = static_cast<float>(z);
    // Until the entries change, the live sends repeat what the device holds now.
    SpanCorrection = static_cast<float>(spanCounts);
    ZeroCorrection = static_cast<float>(zeroCounts);
    return true;
}

void CSpanZeroAdjust::ShowUnits()
{
    const bool current = Range().fullScale == 20.0;
    ZeroUnit = SpanUnit = current ? texts::kCurrentUnit : texts::kVoltageUnit;
}

bool CSpanZeroAdjust::OnInitDialog()
{
    ui::Dialog::OnInitDialog();
    AdjustActive = 1;
    ReadBackOk = false;
    ExitedByPerson = false;
    found_ = {};
    SetRange(kIdZeroSpin, -100, 100);
    SetRange(kIdSpanSpin, -100, 100);
    if (!HasOutput1) {
        // Only a KVT has an output 1.
        AdjustOutput2 = 1;
        AdjustOutput1 = 0;
        EnableWindow(kIdAdjustOutput1, false);
    }
    CheckDlgButton(kIdAdjustOutput2, AdjustOutput2 != 0);
    CheckDlgButton(kIdAdjustOutput1, AdjustOutput1 != 0);
    channel_ = AdjustOutput2 ? 1 : 2;
    clock_.Sleep(kAdjustSettleMs);
    bool ok = false;
    {
        std::lock_guard gate(gate_);
        ok = ReadBack(channel_.load());
    }
    ReadBackOk = ok;
    if (!ok) {
        // Its box has been shown; trimming blind would send made-up corrections.
        AdjustActive = 0;
        stop_.request_stop();
        EndDialog(ui::kIdCancel);
        return false;
    }
    UpdateData(false);
    SetTimer(kAdjustTimer, kAdjustTimerMs);
    return true;
}

void CSpanZeroAdjust::OnCommand(int id, ui::Notification notification)
{
    if (notification != ui::Notification::Clicked)
        return;
    if (id == kIdAdjustOutput2)
        SelectOutput(true);
    else if (id == kIdAdjustOutput1)
        SelectOutput(false);
}

void CSpanZeroAdjust::SelectOutput(bool output2)
{
    const link::byte wanted = output2 ? 1 : 2;
    const link::byte previous = channel_.load();
    if (wanted != previous) {
        UpdateData(true);
        // The channel and its corrections change together, between two live sends: one
        // output's trim is never sent to the other.
        std::lock_guard gate(gate_);
        channel_ = wanted;
        if (ReadBack(wanted)) {
            SetPos(kIdZeroSpin, 0);
            SetPos(kIdSpanSpin, 0);
        } else {
            channel_ = previous;
        }
    }
    AdjustOutput2 = channel_.load() == 1;
    AdjustOutput1 = channel_.load() == 2;
    UpdateData(false);
}

void CSpanZeroAdjust::OnTimer(int id)
{
    UpdateData(true);
    const AdjustRange r = Range();
    double span = 0;
    double zero = 0;
    // An entry that is out of band or not a number changes nothing: the device keeps getting
    // the last good corrections.
    if (!ParseEntry(SpanEntry, span) || !r.SpanInBand(span) || !ParseEntry(ZeroEntry, zero) || !r.ZeroInBand(zero))
        return;
    LastSpanShift = static_cast<float>(span - r.Span());
    LastZeroShift = static_cast<float>(zero - r.min);
    SpanCorrection = static_cast<float>((span - r.Span()) * 10000 / r.fullScale);
    ZeroCorrection = static_cast<float>((zero - r.min) * 10000 / r.fullScale);
}

bool CSpanZeroAdjust::OnDeltaPos(int id, int pos, int delta)
{
    const AdjustRange r = Range();
    const double step = r.Span() * 5 * pos / 10000;
    UpdateData(true);  // keeps what was typed into the other entry
    if (id == kIdZeroSpin)
        ZeroEntry = ui::Format(texts::kEntryFormat, r.min + step);
    else if (id == kIdSpanSpin)
        SpanEntry = ui::Format(texts::kEntryFormat, r.Span() + step);
    else
        return false;
    UpdateData(false);
    return false;
}

void CSpanZeroAdjust::OnOK()
{
    UpdateData(true);
    clock_.Sleep(kAdjustSettleMs);
    const AdjustRange r = Range();
    double span = 0;
    double zero = 0;
    if (!ParseEntry(SpanEntry, span) || !r.SpanInBand(span)) {
        Prompt().Message(std::string(texts::kSpanBand) +
                         ui::Format(texts::kBandFormat, r.Span() - r.Deviation(), r.Span() + r.Deviation()));
        return;
    }
    if (!ParseEntry(ZeroEntry, zero) || !r.ZeroInBand(zero)) {
        Prompt().Message(std::string(texts::kZeroBand) +
                         ui::Format(texts::kBandFormat, r.min - r.Deviation(), r.min + r.Deviation()));
        return;
    }
    // What is stored is what was just checked, not what the last tick happened to take.
    const double spanShift = span - r.Span();
    const double zeroShift = zero - r.min;
    LastSpanShift = static_cast<float>(spanShift);
    LastZeroShift = static_cast<float>(zeroShift);
    SpanCorrection = static_cast<float>(spanShift * 10000 / r.fullScale);
    ZeroCorrection = static_cast<float>(zeroShift * 10000 / r.fullScale);
    ModifiedText = ui::Format(texts::kModifiedAtStore, zeroShift + r.min, spanShift + r.Span());
    const int spanCounts = r.Counts(spanShift);
    const int zeroCounts = r.Counts(zeroShift);
    link::Result stored = link::Result::Ok;
    int output = 2;
    {
        std::lock_guard gate(gate_);
        const link::byte channel = channel_.load();
        std::optional<Trim>& found = found_[channel == 2 ? 1 : 0];
        ChangeNote note;
        note.output = channel == 2 ? 1 : 2;
        note.detail = "span " + std::to_string(spanCounts) + ", zero " + std::to_string(zeroCounts);
        note.asFound = found;
        output = note.output;
        const link::ServiceFrame frame = link::AdjustSpanZeroFrame(spanCounts, zeroCounts, 1, channel);
        stored = Change("store-zero-span", frame, note,
               [&](link::CComm& link) {
                   const link::Result result = link.SendService(frame);
                   // The device's own read-back is what it now keeps: the as-left.
                   if (link::Succeeded(result)) {
                       note.asLeft = Trim{link.SpanReadback.load(), link.ZeroReadback.load()};
                       found = note.asLeft;
                   }
                   return result;
               });
    }
    UpdateData(false);
    Prompt().Status(link::Succeeded(stored) ? texts::TrimStored(output) : texts::TrimNotStored(output));
}

void CSpanZeroAdjust::OnCancel()
{
    ExitedByPerson = true;
    Exit();
}

// The window closes at once: Exit neither waits for the worker nor talks to the device.
// The worker sends nothing more once stopped, and the end of the adjustment follows when the
// worker has been joined (Finish).
void CSpanZeroAdjust::Exit()
{
    AdjustActive = 0;
    stop_.request_stop();
    KillTimer(kAdjustTimer);
    EndDialog(ui::kIdCancel);
}

}  // namespace q318::service
