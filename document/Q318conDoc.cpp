/*
 * Keeps one configuration record for the person to edit, a snapshot of it taken at each load,
 * save, read-back or new file, and the editing copies held by its dialogs. File commands parse
 * into a scratch record and replace the record only when parsing succeeds; saving serializes the
 * record and writes it through WriteFileAtomically. Device commands open the port named by
 * PortOverride or the ComSelect choice, wait the settle time, exchange, then close. The two
 * service dialogs first check the connection and then get a RunChange callback that sends each
 * change through RunLogged, with the port name and device type fixed at opening. Messages, dialogs
 * and view refreshes all go through the prompter.
 */
#include "document/Q318conDoc.h"

#include <filesystem>
#include <vector>

#include "document/Completion.h"
#include "document/DeviceLog.h"
#include "document/Messages.h"
#include "io/SafeFile.h"
#include "link/Messages.h"
#include "link/PortTable.h"
#include "link/Protocol.h"
#include "ui/Clock.h"
#include "ui/Prompter.h"
#include "view/ViewTexts.h"

namespace q318::document {


// The three link objects share one prompter, clock and port factory; only pointers to the prompter
// and clock are kept, so both must outlive the document.
CQ318conDoc::CQ318conDoc(ui::Prompter& prompter, ui::Clock& clock, link::SerialPortFactory factory)
    : Comm(prompter, clock, factory),
      OutputSimulation(prompter, clock, factory),
      SpanZeroAdjust(prompter, clock, factory),
      prompter_(&prompter),
      clock_(&clock)
{
    // The defaults are taken as the snapshot, so a document that has just been built counts as
    // unmodified.
    ApplyDefaults();
    SetUnmodified();
}

namespace {

// The members that say something about the configuration; the one-shot flags of the device
// choice and the read-back bookkeeping do not.
link::ConfigRecord Comparable(link::ConfigRecord r)
{
    // The record is taken by value, so clearing these two fields leaves the caller's record as it
    // was; a device choice or a read-back on its own never marks the document modified.
    r.DeviceChanged = 0;
    r.ReadBackVariable = 0;
    return r;
}

}  // namespace

bool CQ318conDoc::IsModified() const
{
    // Any other field that differs from the last snapshot, such as an alarm hysteresis of 0.5
    // changed to 0.6, counts as a change.
    return Comparable(Record) != Comparable(unmodified_);
}

void CQ318conDoc::SetUnmodified()
{
    unmodified_ = Record;
}

void CQ318conDoc::ViewShown()
{
    view::ApplyShown(Record);
}

// Returns true when the caller may go on and replace the record. A Yes goes on only if the save
// finished, so a cancelled save dialog stops the caller too; Cancel or any other answer stops it.
bool CQ318conDoc::SaveModified()
{
    if (!AskBeforeDiscarding || !IsModified())
        return true;
    switch (prompter_->Message(msg::kAskSave, ui::Icon::None, ui::Buttons::YesNoCancel)) {
    case ui::Answer::Yes: return OnSaveFile() == Outcome::Done;
    case ui::Answer::No: return true;
    default: return false;
    }
}

void CQ318conDoc::ApplyDefaults()
{
    link::ApplyDocumentDefaults(Record);
}

std::string CQ318conDoc::PortName() const
{
    // A non-empty PortOverride wins; otherwise the port table gives the name of the port chosen in
    // ComSelect, read afresh on each call.
    return PortOverride.empty() ? link::PortTable::ComName(ComSelect.GetPort()) : PortOverride;
}

// True copies in with the ReadBack mode, which ReadConfiguration uses; false copies in with the
// FileLoad mode, which OpenDocumentFile uses. The alarm fields go straight into the trip dialog.
void CQ318conDoc::RecordToEditingCopies(bool withOutput1)
{
    const link::ConfigRecord& r = Record;
    ConfigPar.TakeRecord(r, withOutput1 ? settings::CopyIn::ReadBack : settings::CopyIn::FileLoad);
    DlgTrip.ReturnedCode = r.TripPointType;
    DlgTrip.TripPoint = r.TripPoint;
    DlgTrip.Hysteresis = r.Hysteresis;
    DlgTrip.EnergizingDelay = r.EnergizingDelay;
    DlgTrip.DeenergizingDelay = r.DeenergizingDelay;
}

// The device type lives in three places, and the device dialog and the parameter dialog would
// otherwise open with a stale one.
void CQ318conDoc::SetDeviceTypeEverywhere(int deviceType)
{
    Record.DeviceType = deviceType;
    DeviceSelct.DeviceType = deviceType;
    ConfigPar.DeviceType = deviceType;
}

Outcome CQ318conDoc::OnNewFile()
{
    // This question is asked even when nothing has changed, unlike SaveModified.
    const ui::Answer answer = prompter_->Message(msg::kAskSave, ui::Icon::None, ui::Buttons::YesNoCancel);
    // A cancelled file dialog does not stop New; a save that failed does, or the changes the
    // person wanted kept would be gone.
    if (answer == ui::Answer::Yes && OnSaveFile() == Outcome::FileFailed)
        return Outcome::FileFailed;
    Record.DeviceType = link::kQ318;
    DeviceSelct.DeviceType = link::kQ318;
    if (answer == ui::Answer::Cancel)
        return Outcome::Cancelled;
    // Defaults replace the whole record, and clearing CurrentFile means no file is attached to the
    // new configuration.
    ApplyDefaults();
    CurrentFile.clear();
    // A fresh configuration holds nothing of the person's yet: closing it loses nothing.
    SetUnmodified();
    prompter_->RefreshViews();
    return Outcome::Done;
}

Outcome CQ318conDoc::OnOpenFile()
{
    // The path is chosen before the save question, so cancelling the file dialog touches nothing.
    const auto path = prompter_->AskOpenPath(ui::FileDialog{msg::kFileExtension, {}, {}, false});
    if (!path)
        return Outcome::Cancelled;
    if (!SaveModified())
        return Outcome::Cancelled;
    const Outcome result = OpenDocumentFile(*path);
    // Views are refreshed whether or not the file loaded.
    prompter_->RefreshViews();
    return result;
}

Outcome CQ318conDoc::OnSaveFile()
{
    const auto path = prompter_->AskSavePath(ui::FileDialog{msg::kFileExtension, msg::kFileFilter, {}, true});
    if (!path)
        return Outcome::Cancelled;
    return SaveDocumentFile(*path);
}

Outcome CQ318conDoc::OpenDocumentFile(const std::string& path)
{
    std::vector<link::byte> bytes;
    // kFileSize is the size a configuration file must have; a short or long file fails here with a
    // reason in result.message.
    LoadResult result = ReadWholeFile(path, bytes, kFileSize);
    // The parser fills a copy, so a file that fails at any step leaves Record as it was.
    link::ConfigRecord scratch = Record;
    if (result.status == LoadStatus::Ok)
        result = ParseConfiguration(bytes, scratch);
    // A file in the wrong format gets only the short format message; every other failure names the
    // path and adds the reason as detail.
    if (result.status == LoadStatus::NotVelt) {
        prompter_->Message(msg::kNotVeltFormat);
        return Outcome::FileFailed;
    }
    if (result.status != LoadStatus::Ok) {
        prompter_->Show(ui::MessageBox{msg::CannotOpenFile(path), ui::Icon::Exclamation,
                                       ui::Buttons::Ok, {}, result.message});
        return Outcome::FileFailed;
    }

    // The record is completed before it is committed. Because the snapshot comes after the editing
    // copies are filled, a freshly opened file counts as unmodified.
    CompleteRecord(scratch, ReadFrom::File);
    Record = scratch;
    SetDeviceTypeEverywhere(scratch.DeviceType);
    RecordToEditingCopies(false);
    CurrentFile = path;
    SetUnmodified();
    // OnFileUsed is optional and is called only when set and the load succeeded.
    if (OnFileUsed)
        OnFileUsed(path);
    return Outcome::Done;
}

Outcome CQ318conDoc::SaveFailed(const std::string& path, const std::string& reason)
{
    prompter_->Show(ui::MessageBox{msg::CannotSaveFile(path), ui::Icon::Exclamation, ui::Buttons::Ok, {}, reason});
    return Outcome::FileFailed;
}

Outcome CQ318conDoc::CheckSaveTarget(const std::string& path)
{
    // An empty error string means the path can be written.
    if (const std::string error = io::CheckWritable(path); !error.empty())
        return SaveFailed(path, error);
    return Outcome::Done;
}

Outcome CQ318conDoc::SaveDocumentFile(const std::string& path)
{
    // The device's bits are folded into Out2Flags in the record itself before it is serialized.
    Record.Out2Flags = link::WithDeviceBits(Record.Out2Flags, Record.DeviceType);
    const std::vector<link::byte> bytes = StoreConfiguration(Record);
    if (const std::string error = WriteFileAtomically(path, bytes); !error.empty())
        return SaveFailed(path, error);
    // The snapshot is taken only after a successful write, so a failed save leaves the document
    // modified.
    PathName = path;
    CurrentFile = path;
    SetUnmodified();
    if (OnFileUsed)
        OnFileUsed(path);
    return Outcome::Done;
}

Outcome CQ318conDoc::OnComPort()
{
    prompter_->RunModal(ComSelect);
    return Outcome::Done;
}

// The result of the device dialog is taken whether or not it was confirmed, and the parameter
// settings open straight after it.
Outcome CQ318conDoc::OnDevice()
{
    prompter_->RunModal(DeviceSelct);
    Record.DeviceType = DeviceSelct.DeviceType;
    ConfigPar.DeviceChanged = DeviceSelct.DeviceChanged;
    Record.DeviceChanged = DeviceSelct.DeviceChanged;
    prompter_->RefreshViews();
    return OnParameterSettings();
}

Outcome CQ318conDoc::OnParameterSettings()
{
    link::ConfigRecord& record = Record;
    settings::CConfigPar& dialog = ConfigPar;
    // Opening mode refreshes the dialog's copy from the record each time; any nonzero trip point
    // type counts as a trip point in use.
    dialog.TakeRecord(record, settings::CopyIn::Opening);
    dialog.DeviceType = record.DeviceType;
    dialog.TripPointInUse = record.TripPointType != 0 ? 1 : 0;

    // A device just chosen presets the range of the device chosen last; the record takes
    // it only through OK (or the cancelled HX-40B visit below).
    if (DeviceSelct.WideRangePending || DeviceSelct.NarrowRangePending) {
        // For example, a Q318 gets the range 0 to 1000 and any other device 0 to 25000.
        const float high = record.DeviceType == link::kQ318 ? 1000.0f : 25000.0f;
        dialog.InputLow = 0.0f;
        dialog.InputHigh = high;
    }
    // Both pending flags and the keep flag are cleared on every opening, so a device choice
    // presets the range and earns the keep-on-cancel once only.
    DeviceSelct.WideRangePending = 0;
    DeviceSelct.NarrowRangePending = 0;
    const bool keepOnCancel = DeviceSelct.KeepOnCancel != 0;
    DeviceSelct.KeepOnCancel = 0;

    // Cleared first, so that only a configuration captured during this opening can be stored on
    // cancel.
    dialog.OpenedWith.reset();
    const bool ok = prompter_->RunModal(dialog) == ui::kIdOk;
    if (ok) {
        dialog.StoreInto(record, settings::CopyOut::Ok);
        if (dialog.RelayForOpenCircuit) {
            // The relay signals open circuits, so it cannot be the trip point's as well.
            record.TripPointType = 0;
            // These are the same not-used values that OnTripPoint sets: trip point 50, hysteresis
            // 0.5 and both delays 1, written to the record and to the trip dialog alike.
            record.TripPoint = DlgTrip.TripPoint = 50.0f;
            record.Hysteresis = DlgTrip.Hysteresis = 0.5f;
            record.EnergizingDelay = DlgTrip.EnergizingDelay = 1.0f;
            record.DeenergizingDelay = DlgTrip.DeenergizingDelay = 1.0f;
            DlgTrip.ReturnedCode = 0;
        }
    } else if (keepOnCancel && dialog.OpenedWith &&
               (record.DeviceType == link::kHx40b || record.DeviceType == link::kKvt)) {
        // The device has changed already: keep the configuration the dialog opened with.
        dialog.OpenedWith->StoreInto(record, settings::CopyOut::KeptOnCancel);
    }
    prompter_->RefreshViews();
    return ok ? Outcome::Done : Outcome::Cancelled;
}

bool CQ318conDoc::OpenDevicePort(link::CComm& link)
{
    // When the open fails there is nothing to close and no settle wait; after a successful open,
    // callers close the port on every path.
    if (!link::Succeeded(link.OpenPortName(PortName())))
        return false;
    clock_->Sleep(link::kSettleMs);
    return true;
}

Outcome CQ318conDoc::OnWriteConfiguration()
{
    ui::ProgressScope progress(*prompter_, msg::WritingConfiguration(PortName()));
    if (!OpenDevicePort(Comm))
        return Outcome::DeviceFailed;
    int type = -1;
    // The configuration goes out only when the probe succeeds and the device reports the record's
    // own type.
    const link::Result probe = Comm.ProbeDeviceType(type);
    if (link::Succeeded(probe) && type == Record.DeviceType) {
        // Built once: these bytes go to the device and their digest into the device log.
        std::optional<int> sensorMaxTemp;
        const link::DownloadFrame frame = link::DownloadFrameFor(Record, &sensorMaxTemp);
        // The record keeps the chosen sensor's upper temperature, as the device is told it.
        if (sensorMaxTemp)
            Record.SensorMaxTemp = *sensorMaxTemp;
        const link::Result written = RunLogged(
            *prompter_, Comm, Record.DeviceType, PortName(), "write-configuration", frame,
            [&](link::CComm& link) { return link.DownloadConfiguration(frame); },
            [this](DeviceLogEntry& e) {
                std::error_code ec;
                const auto absolute =
                    CurrentFile.empty() ? std::filesystem::path() : std::filesystem::absolute(io::FsPath(CurrentFile), ec);
                // When CurrentFile is empty the log gets an empty path. If the path cannot be made
                // absolute, the error code is set and the log gets the path exactly as stored.
                e.file = ec ? CurrentFile : io::Utf8(absolute);
            });
        Outcome outcome = link::Succeeded(written) ? Outcome::Done : Outcome::DeviceFailed;
        // Earlier differences are cleared before verification, so ReportDifferences shows only
        // this write's. A failed write skips verification and returns DeviceFailed.
        LastDifferences.clear();
        if (outcome == Outcome::Done && VerifyAfterWrite)
            outcome = VerifyWritten();
        Comm.ClosePort();
        prompter_->RefreshViews();
        // Differences are reported after the port is closed and the views are refreshed.
        ReportDifferences();
        return outcome;
    }
    // A failed probe has shown its own message.
    if (link::Succeeded(probe))
        prompter_->Message(msg::kWrongDevice);
    Comm.ClosePort();
    return Outcome::DeviceFailed;
}

Outcome CQ318conDoc::OnReadConfiguration()
{
    if (!SaveModified())
        return Outcome::Cancelled;
    return ReadConfiguration();
}

Outcome CQ318conDoc::ReadConfiguration()
{
    ui::ProgressScope progress(*prompter_, msg::ReadingConfiguration(PortName()));
    if (!OpenDevicePort(Comm))
        return Outcome::DeviceFailed;
    link::ConfigRecord decoded;
    // On a failed upload the record is not touched.
    if (!link::Succeeded(ReadImage(decoded))) {
        Comm.ClosePort();
        return Outcome::DeviceFailed;
    }
    // The view and the editing copies see the image as decoded, before the completion.
    Record = decoded;
    prompter_->RefreshViews();
    RecordToEditingCopies(true);
    CompleteRecord(Record, ReadFrom::Device);
    SetDeviceTypeEverywhere(Record.DeviceType);
    // The limits the person works with, not the fifth the HX-40B and the KVT hold.
    ConfigPar.InputLow = Record.InputLow;
    ConfigPar.InputHigh = Record.InputHigh;
    // The snapshot is taken after the read-back, so discarding a read-back configuration asks
    // nothing.
    SetUnmodified();
    Comm.ClosePort();
    return Outcome::Done;
}

link::Result CQ318conDoc::ReadImage(link::ConfigRecord& into)
{
    std::vector<link::byte> image;
    const link::Result result = Comm.UploadConfiguration(image);
    if (link::Succeeded(result)) {
        // Decoding starts from a copy of the current record, so any field the image does not carry
        // keeps its current value.
        into = Record;
        link::DecodeConfiguration(image, into);
    }
    return result;
}

Outcome CQ318conDoc::OnReadFirmwareVersion()
{
    ui::ProgressScope progress(*prompter_, msg::ReadingFirmwareVersion(PortName()));
    if (!OpenDevicePort(Comm))
        return Outcome::DeviceFailed;
    const link::Result result = Comm.ReadFirmwareVersion();
    // The port is closed whether or not the read succeeded.
    Comm.ClosePort();
    return link::Succeeded(result) ? Outcome::Done : Outcome::DeviceFailed;
}

Outcome CQ318conDoc::OnTripPoint()
{
    link::ConfigRecord& r = Record;
    // When the device cannot use a trip point, the alarm in the record is reset to not used before
    // the notice is shown, so the record changes even though the notice has no OK.
    if (settings::TripPointUnavailable(r)) {
        r.TripPointType = 0;
        r.TripPoint = 50.0f;
        r.Hysteresis = 0.5f;
        r.EnergizingDelay = 1.0f;
        r.DeenergizingDelay = 1.0f;
        DlgTrip.ResetToNotUsed();
        prompter_->RunModal(NoTripPoint);
        prompter_->RefreshViews();
        return Outcome::Unavailable;
    }
    DlgTrip.TakeRecord(r);
    const bool ok = prompter_->RunModal(DlgTrip) == ui::kIdOk;
    // Only the alarm is this dialog's: the parameter settings keep their own copy to themselves.
    if (ok) {
        // On OK only the five alarm fields go back into the record; on cancel the record keeps its
        // alarm.
        r.TripPointType = DlgTrip.ReturnedCode;
        r.TripPoint = DlgTrip.TripPoint;
        r.Hysteresis = DlgTrip.Hysteresis;
        r.EnergizingDelay = DlgTrip.EnergizingDelay;
        r.DeenergizingDelay = DlgTrip.DeenergizingDelay;
    }
    prompter_->RefreshViews();
    return ok ? Outcome::Done : Outcome::Cancelled;
}

// The dialog is interactive for as long as the person likes, so only the connection check
// is shown as device work.
Outcome CQ318conDoc::OnOutputSimulation()
{
    // NoReply is only the starting value: every path that reaches the check below first assigns
    // the answer from CheckConnection.
    link::Result answer = link::Result::NoReply;
    {
        // The inner block ends the progress display and closes the port before the interactive
        // dialog opens.
        ui::ProgressScope progress(*prompter_, msg::CheckingConnection(PortName()));
        if (!OpenDevicePort(Comm))
            return Outcome::DeviceFailed;
        answer = Comm.CheckConnection();
        Comm.ClosePort();
    }
    if (!link::DeviceAnswered(answer)) {
        prompter_->Message(link::msg::kTransducerNoReply, ui::Icon::Stop);
        return Outcome::DeviceFailed;
    }
    OutputSimulation.LinkPort = ComSelect.GetPort();
    OutputSimulation.LinkPortName = PortName();
    // Captured by value, so every log entry of the session names the port and device type in use
    // when it opened.
    const std::string portName = PortName();
    const int deviceType = Record.DeviceType;
    OutputSimulation.RunChange = [this, portName, deviceType](const std::string& command,
                                                            std::span<const link::byte> frame,
                                                            const std::string& detail,
                                                            const std::function<link::Result(link::CComm&)>& exchange) {
        link::CComm& link = OutputSimulation.Link;
        return RunLogged(link.GetPrompter(), link, deviceType, portName, command, frame, exchange,
                         [&](DeviceLogEntry& e) {
                             e.detail = detail;
                             if (command == "simulate-output")
                                 e.output = detail.rfind("output 1", 0) == 0 ? 1 : 2;
                         });
    };
    prompter_->RunModal(OutputSimulation);
    // A session failure reported by the dialog turns into DeviceFailed even though the dialog ran.
    return OutputSimulation.SessionFailed ? Outcome::DeviceFailed : Outcome::Done;
}

// Only the connection check and the read-back are device work with busy feedback; the trim
// dialog is interactive for minutes.
Outcome CQ318conDoc::OnAdjustmentZeroSpan()
{
    // The read-back below replaces the record; ask before anything goes to the device.
    if (!SaveModified())
        return Outcome::Cancelled;
    {
        ui::ProgressScope progress(*prompter_, msg::CheckingConnection(PortName()));
        if (!OpenDevicePort(Comm))
            return Outcome::DeviceFailed;
        if (!link::DeviceAnswered(Comm.CheckConnection())) {
            prompter_->Message(link::msg::kTransducerNoReply, ui::Icon::Stop);
            Comm.ClosePort();
            return Outcome::DeviceFailed;
        }
        Comm.ClosePort();
    }
    SpanZeroAdjust.LinkPort = ComSelect.GetPort();
    // Without the device's own ranges the trim would work on whatever the record held.
    if (ReadConfiguration() != Outcome::Done)
        return Outcome::DeviceFailed;
    // The dialog's own link is opened only after Comm has been closed by the read-back.
    if (!link::Succeeded(SpanZeroAdjust.Link.OpenPortName(PortName())))
        return Outcome::DeviceFailed;
    SpanZeroAdjust.TakeRanges(Record);
    const std::string portName = PortName();
    const int deviceType = Record.DeviceType;
    SpanZeroAdjust.RunChange = [this, portName, deviceType](
                                   const std::string& command, std::span<const link::byte> frame,
                                   const service::CSpanZeroAdjust::ChangeNote& note,
                                   const std::function<link::Result(link::CComm&)>& exchange) {
        link::CComm& link = SpanZeroAdjust.Link;
        // Output, as-found and as-left values go into the log entry only when the note carries
        // them.
        return RunLogged(link.GetPrompter(), link, deviceType, portName, command, frame, exchange, [&](DeviceLogEntry& e) {
            e.detail = note.detail;
            if (note.output != 0)
                e.output = note.output;
            if (note.asFound)
                e.asFound = TrimValues{note.asFound->span, note.asFound->zero};
            if (note.asLeft)
                e.asLeft = TrimValues{note.asLeft->span, note.asLeft->zero};
        });
    };
    // The worker is started and both flags are cleared before the dialog runs; Finish runs after
    // it returns and before either link is closed.
    SpanZeroAdjust.StartWorker();
    SpanZeroAdjust.ReadBackOk = false;
    SpanZeroAdjust.ExitedByPerson = false;
    prompter_->RunModal(SpanZeroAdjust);
    SpanZeroAdjust.Finish();
    SpanZeroAdjust.Link.ClosePort();
    Comm.ClosePort();
    // A read-back that failed wins over how the dialog was left; otherwise leaving by the person's
    // own exit gives Done, and anything else gives Cancelled.
    if (!SpanZeroAdjust.ReadBackOk)
        return Outcome::DeviceFailed;
    return SpanZeroAdjust.ExitedByPerson ? Outcome::Done : Outcome::Cancelled;
}

}  // namespace q318::document
