#pragma once
#include <functional>
#include <string>

#include "document/Compare.h"
#include "document/ConfigFile.h"
#include "document/EditingCopies.h"
#include "link/Comm.h"
#include "service/Outputsmulation.h"
#include "service/SpanZeroAdjust.h"

namespace q318::ui {
class Clock;
class Prompter;
}  // namespace q318::ui

namespace q318::document {

// How a command ended, for callers that need more than the boxes already shown.
enum class Outcome {
    Done,        // the command did what it was asked
    Cancelled,   // the person cancelled a dialog
    DeviceFailed,  // the port, the link or the device failed or refused
    FileFailed,  // a file could not be read or written
    Unavailable,  // the command cannot be used with this configuration (a read-only dialog said so)
};

// The single document: the configuration record, the link to the device, the editing copies
// and the file and device commands. Toolkit-free: the person is reached through the Prompter.
class CQ318conDoc {
public:
    CQ318conDoc(ui::Prompter& prompter, ui::Clock& clock,
                link::SerialPortFactory factory = link::MakeSystemSerialPort);

    link::ConfigRecord Record;  // the configuration: what files, the view and the device exchange
    link::CComm Comm;           // the link; it holds no configuration of its own

    // The dialogs, which keep the editing copies between openings.
    settings::CConfigPar ConfigPar;
    settings::CDlgTrip DlgTrip;
    settings::CNotripoint NoTripPoint;
    settings::CDeviceSelct DeviceSelct;
    service::CComSelect ComSelect;  // its port is the one every device command opens
    service::COutputsmulation OutputSimulation;  // with a link of its own
    service::CSpanZeroAdjust SpanZeroAdjust;  // with its own link and worker

    // A port given by name (a COM name or a device path) instead of the dialog's choice.
    std::string PortOverride;
    std::string PortName() const;

    std::string PathName;  // the file the document was saved to last
    // Told the path of every file opened or saved successfully (the host keeps a recent list).
    std::function<void(const std::string& path)> OnFileUsed;

    // Whether the record differs from what was last opened, saved, read from the device or
    // reset by New.
    bool IsModified() const;
    // Takes the record as it stands now as the unchanged one.
    void SetUnmodified();
    // When set (the window), the commands that replace or discard a changed record ask first
    // whether to save it. The command-line tool leaves it off.
    bool AskBeforeDiscarding = false;
    // The question before a changed record is replaced or discarded: true to go on (saved,
    // or the person does not want it saved, or nothing changed); false when the person
    // cancelled, or the save was cancelled or failed.
    bool SaveModified();

    // File commands.
    Outcome OnNewFile();
    Outcome OnOpenFile();
    Outcome OnSaveFile();
    // Loads a file into the record; on any failure the record stays as it was.
    Outcome OpenDocumentFile(const std::string& path);
    // Stores the record (device bits first) into `path`, keeping the old file on failure.
    Outcome SaveDocumentFile(const std::string& path);
    // Checks before long work that `path` could be saved; on failure shows the box the save
    // would show and returns FileFailed.
    Outcome CheckSaveTarget(const std::string& path);

    // The COM port dialog; its choice is read by the next device command.
    Outcome OnComPort();
    // The device selection, followed at once by the parameter settings; the outcome is
    // theirs (Done after OK, Cancelled otherwise).
    Outcome OnDevice();
    // The parameter settings: opened on the record (with the presets of a device just
    // chosen), stored into the record on OK.
    Outcome OnParameterSettings();

    // The file the record came from or was saved to last (for the device log).
    std::string CurrentFile;

    // Read back after each successful write and report what did not stick.
    bool VerifyAfterWrite = false;
    // Shows the members that differ (the host's table); without it they come in a box.
    std::function<void(const std::string& what, const std::vector<Difference>& diffs)> OnDifferences;
    // What the last compare or verify found.
    std::vector<Difference> LastDifferences;

    // Device commands: open the port, let it settle, exchange, close.
    Outcome OnWriteConfiguration();
    // Reads the device into a scratch record, the document untouched, and compares it with
    // the record by what the device would hold. Done when they match.
    Outcome OnCompareWithDevice();
    // Reads the device into `readBack` (completed as Read Configuration completes the
    // record) without touching the document. Failures have shown their box.
    Outcome ReadDevice(link::ConfigRecord& readBack);
    // Tells the document that the view has just shown the record: the device presets are shown
    // once, and the tap-position transducer has no trip point. Hosts call it after each rebuild.
    void ViewShown();
    Outcome OnReadConfiguration();
    Outcome OnReadFirmwareVersion();
    // Services > Adjustment Zero/Span: checks the connection, reads the configuration back
    // (it replaces the record) and trims the output live until Exit.
    Outcome OnAdjustmentZeroSpan();

    // Parameter > Trip Point: the trip point dialog, or its read-only variant while the relay is
    // taken by open-circuit signalling or the device is the KVT (then the trip point is switched off).
    Outcome OnTripPoint();

    // Service commands: check that a device answers, then run the dialog on its own link.
    Outcome OnOutputSimulation();

    // The device type of the record, the device choice and the parameter settings at once.
    void SetDeviceTypeEverywhere(int deviceType);

    ui::Prompter& GetPrompter() const { return *prompter_; }
    ui::Clock& GetClock() const { return *clock_; }

    // Opens the document's port and waits the settle time; false when it failed (the box
    // has been shown). Service commands share it.
    bool OpenDevicePort(link::CComm& link);

private:
    // After a write, on the open port: read back and compare. Done when everything stuck.
    Outcome VerifyWritten();
    void ReportDifferences();
    void ApplyDefaults();
    Outcome SaveFailed(const std::string& path, const std::string& reason);
    void RecordToEditingCopies(bool withOutput1);

    Outcome ReadConfiguration();
    // Reads the device's image over the open link and decodes it into a copy of the record
    // (the members the image lacks keep the record's values). The record is not touched.
    link::Result ReadImage(link::ConfigRecord& into);

    ui::Prompter* prompter_;
    ui::Clock* clock_;
    link::ConfigRecord unmodified_;
};

}  // namespace q318::document
