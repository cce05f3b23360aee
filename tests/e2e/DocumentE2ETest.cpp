// The document's device commands through the real serial backend against the simulator on a
// pseudo-terminal. The fake clock skips the settle and command delays; the read time-outs
// are real.
#include <gtest/gtest.h>

#include "document/Q318conDoc.h"
#include "link/Messages.h"
#include "link/PortTable.h"
#include "sim/PtySimulator.h"
#include "support/FakeClock.h"
#include "support/MemorySerialPort.h"
#include "support/ScriptedPrompter.h"

using namespace q318;

using namespace link;

namespace {

// Fixture that puts one document on one running pseudo-terminal simulator per test; the document's
// link is pointed at the simulator through PortOverride, so the device path is fixed for each
// command the test issues.
class DocumentDevice : public ::testing::Test {
protected:
    // ASSERT_TRUE here only returns from StartSim, not from the calling test, so a failed start
    // leaves simulator set but not serving; callers see the failure through the assertion report.
    void StartSim(sim::Model model = sim::Model::Q318)
    {
        sim::SimulatorOptions options;
        options.device.model = model;
        simulator = std::make_unique<sim::PtySimulator>(options);
        std::string error;
        ASSERT_TRUE(simulator->Start(&error)) << error;
        document.PortOverride = simulator->DevicePath();
    }
    void SetUp() override { StartSim(); }
    // Every test stops its simulator here, including tests that restarted it with another model.
    void TearDown() override { simulator->Stop(); }

    // Empty until the simulator has accepted a whole download frame, so tests use it both to check
    // that nothing was stored and to compare the stored bytes.
    std::optional<DownloadFrame> StoredFrame() const { return simulator->Snapshot().StoredFrame(); }

    // Prompter and clock are declared before document so they are constructed before it, since the
    // document is built from both.
    ui::ScriptedPrompter prompter;
    ui::FakeClock clock;
    document::CQ318conDoc document{prompter, clock};
    std::unique_ptr<sim::PtySimulator> simulator;
};

// Starting from the document defaults leaves every field not set below at the value the document
// itself would use, so the written frame differs from a default one only in these settings.
ConfigRecord Q318Configuration()
{
    ConfigRecord r;
    ApplyDocumentDefaults(r);
    // The copy is kept equal to the measured variable, as the document's own records keep the
    // pair.
    r.MeasuredVariable = 1;
    r.MeasuredVariableCopy = 1;
    r.InputConfig = 0x41 | 0x80;  // current, 60 Hz
    r.InputLow = 4;
    r.InputHigh = 20;
    r.Out2Flags = 0x20 | 0x40;  // current, inverse
    r.Out2Min = 4;
    r.Out2Max = 20;
    r.Out2StartupValue = 12.5f;
    r.Out2OpenCircuitValue = -10;
    r.AlarmConfig = 0x05;
    r.TripPointType = 11;
    r.TripPoint = 75.25f;
    r.Hysteresis = 1.5f;
    r.EnergizingDelay = 2.5f;
    r.DeenergizingDelay = 3;
    return r;
}

}  // namespace

TEST_F(DocumentDevice, WriteThenReadGivesTheSameQ318Record)
{
    // The written record is copied first so the later checks compare against what was sent, not
    // against the live record the read will overwrite.
    document.Record = Q318Configuration();
    const ConfigRecord written = document.Record;
    ASSERT_EQ(document.OnWriteConfiguration(), document::Outcome::Done);
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{msg::kConfigured});
    // The fake clock records each requested sleep instead of waiting, so this fixes the number and
    // order of the delays the write uses.
    EXPECT_EQ(clock.Sleeps(), (std::vector<int>{1200, 150, 350}));
    // The document closes the port after each command.
    EXPECT_FALSE(document.Comm.IsOpen());
    ASSERT_TRUE(StoredFrame().has_value());
    // The device must hold exactly the frame built from the record's download snapshot for a Q318
    // with the record's characteristic table.
    EXPECT_EQ(*StoredFrame(), BuildDownloadFrame(DownloadSnapshot(written), kQ318, written.CharacteristicTable));
    // Writing leaves the document's record as the user set it.
    EXPECT_EQ(document.Record, written);

    prompter.Clear();
    // Resetting to defaults before reading means each field that matches below came from the
    // device, not from the earlier write.
    ApplyDocumentDefaults(document.Record);
    ASSERT_EQ(document.OnReadConfiguration(), document::Outcome::Done);
    // A successful read shows no message box.
    EXPECT_TRUE(prompter.Texts().empty());
    const ConfigRecord& back = document.Record;
    EXPECT_EQ(back.InputLow, written.InputLow);
    EXPECT_EQ(back.InputHigh, written.InputHigh);
    EXPECT_EQ(back.Out2Min, written.Out2Min);
    EXPECT_EQ(back.Out2Max, written.Out2Max);
    EXPECT_EQ(back.Out2Flags, written.Out2Flags);
    EXPECT_EQ(back.Out2Type, written.Out2Type);
    EXPECT_EQ(back.InputConfig, written.InputConfig);
    EXPECT_EQ(back.SensorConfig, written.SensorConfig);
    EXPECT_EQ(back.Out2StartupValue, written.Out2StartupValue);
    EXPECT_EQ(back.Out2OpenCircuitValue, written.Out2OpenCircuitValue);
    EXPECT_EQ(back.AlarmConfig, written.AlarmConfig);
    EXPECT_EQ(back.TripPointType, written.TripPointType);
    EXPECT_EQ(back.TripPoint, written.TripPoint);
    EXPECT_EQ(back.Hysteresis, written.Hysteresis);
    EXPECT_EQ(back.EnergizingDelay, written.EnergizingDelay);
    EXPECT_EQ(back.DeenergizingDelay, written.DeenergizingDelay);
    EXPECT_EQ(back.MeasuredVariable, written.MeasuredVariable);
    EXPECT_EQ(back.DeviceType, kQ318);
    // The editing copies follow the read-back.
    EXPECT_EQ(document.ConfigPar.InputHigh, 20.0f);
    EXPECT_EQ(document.ConfigPar.Out2Flags, written.Out2Flags);
    EXPECT_EQ(document.DlgTrip.ReturnedCode, 11);
    EXPECT_EQ(document.DlgTrip.TripPoint, 75.25f);
    EXPECT_EQ(document.DeviceSelct.DeviceType, kQ318);

    // Written again, the read-back sends the very same frame.
    const auto first = *StoredFrame();
    // Writing the read-back record again must produce a byte-identical frame, so the upload and
    // decode lose nothing the download carries.
    ASSERT_EQ(document.OnWriteConfiguration(), document::Outcome::Done);
    EXPECT_EQ(*StoredFrame(), first);
}

TEST_F(DocumentDevice, KvtLimitsGoOutAsAFifthAndComeBackWhole)
{
    // The fixture already started a Q318 simulator; it is stopped before a KVT one takes its
    // place.
    simulator->Stop();
    StartSim(sim::Model::Kvt);
    ConfigRecord& r = document.Record;
    r.DeviceType = kKvt;
    r.MeasuredVariable = 2;
    // InputHigh of 25000 is sent divided by five: 25000 / 5 = 5000, which is the value compared at
    // the encoded limit below.
    r.InputConfig = 0x45;
    r.SensorConfig = 5 << 5;
    r.InputLow = 0;
    r.InputHigh = 25000;
    r.Out2Flags = 0x20;  // output 2 current, output 1 voltage
    r.Out1Type = 15;
    r.Out1Min = 0;
    r.Out1Max = 10;
    r.MaxTap = 152;
    // On failure the prompter's texts are printed, showing which message stopped the write.
    ASSERT_EQ(document.OnWriteConfiguration(), document::Outcome::Done) << ::testing::PrintToString(prompter.Texts());
    const auto frame = *StoredFrame();
    EXPECT_EQ(frame[1], 102);
    EXPECT_EQ(GetInt16(&frame[9]), EncodeTruncated(5000.0, 4500.0));
    EXPECT_EQ(r.InputHigh, 25000.0f);        // the record keeps the user's values
    EXPECT_EQ(r.Out2Flags & 0x03, 0);        // and its own flag byte

    // The record is reset and given a Q318 device type and wrong output-1 values, so the read must
    // restore the device type and the KVT settings from the device.
    ApplyDocumentDefaults(r);
    r.DeviceType = kQ318;
    r.Out1Max = 20;
    r.Out1Type = 20;
    ASSERT_EQ(document.OnReadConfiguration(), document::Outcome::Done);
    EXPECT_EQ(r.DeviceType, kKvt);
    EXPECT_EQ(document.DeviceSelct.DeviceType, kKvt);
    EXPECT_EQ(document.ConfigPar.DeviceType, kKvt);
    // The limits come back multiplied by five again, so the user sees 25000 in both the record and
    // the editing copy.
    EXPECT_EQ(r.InputLow, 0.0f);
    EXPECT_EQ(r.InputHigh, 25000.0f);
    EXPECT_EQ(document.ConfigPar.InputHigh, 25000.0f);
    EXPECT_EQ(r.Out1Type, 15);
    EXPECT_EQ(r.Out1Max, 10.0f);
    EXPECT_EQ(r.MaxTap, 152);
    EXPECT_EQ(r.Out2Type, 20);
}

TEST_F(DocumentDevice, Hx40bIsNeverWritten)
{
    // An HX40b selection is refused before any port work: no frame is stored, the port stays
    // closed and the views are not refreshed.
    document.Record.DeviceType = kHx40b;
    EXPECT_EQ(document.OnWriteConfiguration(), document::Outcome::DeviceFailed);
    EXPECT_EQ(prompter.Texts(),
              std::vector<std::string>{"Selected Device is not correct. Please select proper device and try again"});
    EXPECT_FALSE(StoredFrame().has_value());
    EXPECT_FALSE(document.Comm.IsOpen());
    EXPECT_EQ(prompter.Refreshes(), 0);
}

// A silent device costs the upload's whole read time-out; the in-memory line spends it on
// the fake clock.
TEST(DocumentOnMemoryLine, ReadWithNoDeviceChangesNothing)
{
    ui::ScriptedPrompter prompter;
    ui::FakeClock clock;
    // The in-memory line with a silent device replaces the pseudo-terminal, so the upload's read
    // time-out is counted on the fake clock instead of being waited for.
    test::MemoryLine line(clock, {.fault = sim::Fault::Silent});
    document::CQ318conDoc document{prompter, clock, line.Factory()};
    document.Record.DeviceType = kKvt;
    document.Record.InputHigh = 25000;
    // A failed read must leave the whole record unchanged, including the KVT device type and the
    // 25000 limit.
    const ConfigRecord before = document.Record;
    EXPECT_EQ(document.OnReadConfiguration(), document::Outcome::DeviceFailed);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, msg::kUploadNoReply);
    EXPECT_EQ(prompter.Boxes()[0].icon, ui::Icon::Stop);
    EXPECT_EQ(document.Record, before);
    EXPECT_EQ(prompter.Refreshes(), 0);
    EXPECT_FALSE(document.Comm.IsOpen());
    // The total is the settle time, the upload delay and the full read time-out for an upload
    // reply, in that order, with nothing else spent.
    EXPECT_EQ(clock.TotalMs(), kSettleMs + kUploadDelayMs + ReadTotalTimeoutMs(kUploadReplySize));
}

TEST_F(DocumentDevice, FirmwareVersion)
{
    EXPECT_EQ(document.OnReadFirmwareVersion(), document::Outcome::Done);
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{"EPROM(S/W) Version 3.2"});
    // A firmware query uses the settle sleep and one command delay, without the third sleep a
    // write uses.
    EXPECT_EQ(clock.Sleeps(), (std::vector<int>{1200, 150}));
    // Progress is shown while the device works and cleared afterwards.
    const auto progress = prompter.ProgressTexts();
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_EQ(progress[0], "Reading firmware version from " + simulator->DevicePath() + " ...");
    EXPECT_EQ(progress[1], "");
}

TEST_F(DocumentDevice, ChosenComPortIsOpened)
{
    // With no override, the document opens the path the global port table gives for
    // ComSelect.ComPort.
    document.PortOverride.clear();
    PortTable::Global().Set(3, simulator->DevicePath());
    document.ComSelect.ComPort = 3;
    EXPECT_EQ(document.OnReadFirmwareVersion(), document::Outcome::Done);
    EXPECT_EQ(document.Comm.DevicePath(), simulator->DevicePath());
    // The table is global, so entry 3 is reset to keep later tests from opening the simulator
    // through it.
    PortTable::Global().Reset(3);
}

TEST_F(DocumentDevice, MissingPortEndsAtOnce)
{
    // A path that does not exist fails at open, before any settle time: the clock records no
    // sleep.
    document.PortOverride = "/dev/q318-no-such-port";
    EXPECT_EQ(document.OnWriteConfiguration(), document::Outcome::DeviceFailed);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, "Error");
    EXPECT_NE(prompter.Boxes()[0].detail.find("does not exist"), std::string::npos);
    EXPECT_TRUE(clock.Sleeps().empty());
}

TEST_F(DocumentDevice, DeviceRefusalsOnWrite)
{
    // Each fault is set on the same running simulator in turn, so the prompter is cleared per case
    // and every case must leave the record and the device store as they were.
    struct Case {
        sim::Fault fault;
        std::vector<std::string> texts;
    } cases[] = {
        {sim::Fault::Fail, {msg::kCommError}},
        {sim::Fault::Calibration, {msg::kProbeCalibration}},
        {sim::Fault::BadCrc, {msg::kCommError}},
        {sim::Fault::Garbage, {msg::kUploadNoReply}},
    };
    // The fault name is printed with each failure to show which case broke.
    for (const auto& c : cases) {
        prompter.Clear();
        simulator->SetFault(c.fault);
        const ConfigRecord before = document.Record;
        EXPECT_EQ(document.OnWriteConfiguration(), document::Outcome::DeviceFailed) << sim::FaultName(c.fault);
        EXPECT_EQ(prompter.Texts(), c.texts) << sim::FaultName(c.fault);
        EXPECT_EQ(document.Record, before);
        EXPECT_FALSE(StoredFrame().has_value());
    }
}
