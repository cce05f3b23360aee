// The document's compare and verify commands.
#include "document/Q318conDoc.h"

#include "document/Completion.h"
#include "document/Messages.h"
#include "ui/Prompter.h"

namespace q318::document {

namespace {
// The three texts head the box or the host's table; the first of them is shown only by the compare
// command.
constexpr const char* kDevicesMatch = "The device holds this configuration.";
constexpr const char* kDevicesDiffer = "The device holds a different configuration.";
constexpr const char* kNotStuck = "The device does not hold what was written.";
}  // namespace

// Runs on a port the caller has already opened and leaves it open. A failed read and a read that
// differs both give DeviceFailed; only the first leaves LastDifferences empty, which is how the
// two can be told apart.
Outcome CQ318conDoc::VerifyWritten()
{
    // Cleared first, so a failed read never leaves the list from an earlier compare or verify.
    LastDifferences.clear();
    link::ConfigRecord readBack;
    if (!link::Succeeded(ReadImage(readBack)))
        return Outcome::DeviceFailed;
    CompleteRecord(readBack, ReadFrom::Device);
    LastDifferences = CompareWithDevice(Record, readBack);
    return LastDifferences.empty() ? Outcome::Done : Outcome::DeviceFailed;
}

// Reports only what the last verify stored; with no differences it shows nothing, and a host table
// set in OnDifferences replaces the box.
void CQ318conDoc::ReportDifferences()
{
    if (LastDifferences.empty())
        return;
    if (OnDifferences) {
        OnDifferences(kNotStuck, LastDifferences);
        return;
    }
    prompter_->Show(ui::MessageBox{kNotStuck, ui::Icon::Exclamation, ui::Buttons::Ok, {},
                                   FormatDifferences(LastDifferences)});
}

Outcome CQ318conDoc::ReadDevice(link::ConfigRecord& readBack)
{
    // The progress scope lasts until return, so it covers opening, settling, reading and closing.
    ui::ProgressScope progress(*prompter_, msg::ReadingConfiguration(PortName()));
    if (!OpenDevicePort(Comm))
        return Outcome::DeviceFailed;
    const link::Result r = ReadImage(readBack);
    // The port is closed whatever the read gave, before the result is looked at.
    Comm.ClosePort();
    if (!link::Succeeded(r))
        return Outcome::DeviceFailed;
    CompleteRecord(readBack, ReadFrom::Device);
    return Outcome::Done;
}

Outcome CQ318conDoc::OnCompareWithDevice()
{
    LastDifferences.clear();
    link::ConfigRecord readBack;
    if (ReadDevice(readBack) != Outcome::Done)
        return Outcome::DeviceFailed;
    LastDifferences = CompareWithDevice(Record, readBack);
    // A mismatch is reported as DeviceFailed, like a failed read, so callers get Done only when
    // both match.
    const Outcome outcome = LastDifferences.empty() ? Outcome::Done : Outcome::DeviceFailed;
    if (LastDifferences.empty()) {
        prompter_->Message(kDevicesMatch);
    } else if (OnDifferences) {
        OnDifferences(kDevicesDiffer, LastDifferences);
    } else {
        prompter_->Show(ui::MessageBox{kDevicesDiffer, ui::Icon::Exclamation, ui::Buttons::Ok, {},
                                       FormatDifferences(LastDifferences)});
    }
    return outcome;
}

}  // namespace q318::document
