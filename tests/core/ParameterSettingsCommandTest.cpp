// Parameter > Parameter Settings and Select > DEVICE on the document: what reaches the record
// after OK, after Cancel, and after a refused OK.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include "document/Q318conDoc.h"
#include "support/FakeClock.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"
#include "ui/DialogDriver.h"

using namespace q318;
using namespace q318::settings::configpar;

namespace {

// Control ids of the three device choices in the Select > DEVICE dialog, passed to
// DialogDriver::Click by ChooseDevice.
constexpr int kQ318Box = 1074, kHx40bBox = 1075, kKvtBox = 1076;

// Drives the document's commands through scripted dialogs: each script is queued before the
// command runs, and the prompter plays them in the order the dialogs open, keeping message boxes
// and refresh counts for the checks.
class ParameterSettingsCommand : public ::testing::Test {
protected:
    // Select > DEVICE picking `boxes` in turn, then the parameter settings played by `script`.
    document::Outcome ChooseDevice(std::initializer_list<int> boxes, std::function<void(ui::DialogDriver&)> script)
    {
        // The lambda copies the initializer_list, whose elements belong to the caller's braced
        // list; it runs inside OnDevice below, while that list still exists.
        prompter.QueueDialogScript([boxes](ui::DialogDriver& d) {
            for (int box : boxes)
                d.Click(box);
            d.PressOk();
        });
        // Queued second because OnDevice opens the parameter settings after the device dialog
        // closes with OK.
        prompter.QueueDialogScript(std::move(script));
        // Returns the outcome of the whole command; the device test expects Done after the
        // settings' OK.
        return document.OnDevice();
    }
    document::Outcome Settings(std::function<void(ui::DialogDriver&)> script)
    {
        prompter.QueueDialogScript(std::move(script));
        // The script must already be queued when the command opens its dialog.
        return document.OnParameterSettings();
    }
    // A temperature configuration with a trip point and a table of its own, saved and loaded.
    void LoadTemperatureFile()
    {
        // A second document writes the file, so the fixture's document gets this record only
        // through OpenDocumentFile, as a loaded file.
        document::CQ318conDoc writer{prompter, clock};
        link::ConfigRecord& r = writer.Record;
        r.InputConfig = 0x02;
        r.SensorConfig = (1 << 5) | 4;
        r.InputLow = 0;
        r.InputHigh = 400;
        r.ReferenceTemperature = 23;
        // Both copies of the measured variable are set alike.
        r.MeasuredVariable = r.MeasuredVariableCopy = 3;
        r.TripPointType = 9;
        r.TripPoint = 70;
        r.Hysteresis = 2;
        r.EnergizingDelay = 3;
        r.DeenergizingDelay = 4;
        // Each entry is 7 times its index, so any rebuilt or cleared table differs from the one
        // loaded.
        for (int i = 0; i < link::kTableSize; ++i)
            r.CharacteristicTable[i] = 7 * i;
        // A fatal assertion here returns only from this helper; the calling test keeps running
        // after it.
        ASSERT_EQ(writer.SaveDocumentFile(dir.File("t.velt")), document::Outcome::Done);
        ASSERT_EQ(document.OpenDocumentFile(dir.File("t.velt")), document::Outcome::Done);
    }

    testsupport::TempDir dir;
    ui::ScriptedPrompter prompter;
    ui::FakeClock clock;
    // Declared after prompter and clock because it is built with them, and members are initialized
    // in declaration order.
    document::CQ318conDoc document{prompter, clock};
};

TEST_F(ParameterSettingsCommand, OkStoresCancelDoesNot)
{
    const link::ConfigRecord before = document.Record;
    EXPECT_EQ(Settings([](ui::DialogDriver& d) {
                  d.Select(kMeasuredVariableList, 1);  // current 0..20
                  d.Type(kUpperLimit, "16");
                  d.Click(kFrequency60);
                  // Cancel after edits: the record below must equal the snapshot.
                  d.Click(ui::kIdCancel);
              }),
              document::Outcome::Cancelled);
    EXPECT_EQ(document.Record, before);
    // One refresh per visit, cancelled or not: 1 here, 2 after the OK below.
    EXPECT_EQ(prompter.Refreshes(), 1);

    EXPECT_EQ(Settings([](ui::DialogDriver& d) {
                  d.Select(kMeasuredVariableList, 1);
                  d.Type(kLowerLimit, "4");
                  d.Type(kUpperLimit, "18");
                  d.Click(kFrequency60);
                  d.PressOk();
              }),
              document::Outcome::Done);
    const link::ConfigRecord& r = document.Record;
    EXPECT_EQ(r.InputLow, 4.0f);
    EXPECT_EQ(r.InputHigh, 18.0f);
    EXPECT_EQ(link::InputCode(r), 1);
    EXPECT_TRUE(r.InputConfig & 0x80);
    EXPECT_EQ(r.MeasuredVariable, 1);
    EXPECT_EQ(r.MeasuredVariableCopy, 1);
    // OK also writes these two fields, to zero here.
    EXPECT_EQ(r.Out2OpenCircuitValue, 0.0f);
    EXPECT_EQ(r.SpareWord, 0);
    EXPECT_EQ(prompter.Refreshes(), 2);
    // A valid OK shows no message box.
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST_F(ParameterSettingsCommand, RefusedOkThenCancelStoresNothing)
{
    const link::ConfigRecord before = document.Record;
    Settings([](ui::DialogDriver& d) {
        // 1e39 exceeds the float maximum of about 3.4e38.
        d.Type(kUpperLimit, "1e39");  // not a float
        d.PressOk();
        d.Type(kUpperLimit, "500");  // far beyond 40 V
        d.PressOk();
        d.Click(ui::kIdCancel);
    });
    // One box per refused OK; the dialog stays open after each, so the Cancel still reaches it and
    // nothing is stored.
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[0].text, ui::exchange_texts::kNotANumber);
    // 500 V fails the voltage limits check, whose caption the box shows.
    EXPECT_EQ(prompter.Boxes()[1].caption, "Voltage limits");
    EXPECT_EQ(document.Record, before);
}

TEST_F(ParameterSettingsCommand, DeviceCommandOpensTheSettingsWithTheDevicePreset)
{
    struct Case {
        std::initializer_list<int> boxes;
        int device;
        float high;
    };
    // Each case lists the boxes clicked in order, then the device and upper limit the settings
    // must open with.
    const Case cases[] = {
        {{kHx40bBox}, link::kHx40b, 25000.0f},
        {{kKvtBox}, link::kKvt, 25000.0f},
        {{kQ318Box}, link::kQ318, 1000.0f},
        // Both presets pending: the device chosen last decides.
        {{kKvtBox, kQ318Box}, link::kQ318, 1000.0f},
        {{kQ318Box, kKvtBox}, link::kKvt, 25000.0f},
    };
    for (const Case& c : cases) {
        // Labels any failure inside the loop with the device of the case.
        SCOPED_TRACE(c.device);
        std::string low, high, connection;
        // On a refused OK the last box's text is streamed to explain the outcome.
        EXPECT_EQ(ChooseDevice(c.boxes,
                               [&](ui::DialogDriver& d) {
                                   low = d.Text(kLowerLimit);
                                   high = d.Text(kUpperLimit);
                                   d.PressOk();
                               }),
                  document::Outcome::Done)
            << (prompter.Boxes().empty() ? "" : prompter.Boxes().back().text);
        EXPECT_EQ(low, "0");
        EXPECT_EQ(high, c.device == link::kQ318 ? "1000" : "25000");
        EXPECT_EQ(document.Record.DeviceType, c.device);
        EXPECT_EQ(document.Record.InputHigh, c.high);
        EXPECT_EQ(document.Record.MeasuredVariable, 2);  // a resistance after the first choice
        prompter.Clear();
        // A second visit has no preset left.
        document.Record.InputHigh = 3000;
        Settings([&](ui::DialogDriver& d) {
            high = d.Text(kUpperLimit);
            d.Click(ui::kIdCancel);
        });
        EXPECT_EQ(high, "3000");
    }
}

TEST_F(ParameterSettingsCommand, CancelNeverLeavesThePresetOnTheOldTask)
{
    LoadTemperatureFile();
    const link::ConfigRecord before = document.Record;
    // After KVT or Q318, Cancel leaves the loaded temperature limits and input configuration as
    // they were.
    for (int box : {kKvtBox, kQ318Box}) {
        ChooseDevice({box}, [](ui::DialogDriver& d) { d.Click(ui::kIdCancel); });
        EXPECT_EQ(document.Record.InputLow, before.InputLow);
        EXPECT_EQ(document.Record.InputHigh, before.InputHigh);
        EXPECT_EQ(document.Record.InputConfig, before.InputConfig);
    }
}

TEST_F(ParameterSettingsCommand, CancelAfterChoosingHx40bKeepsTheConfigurationItOpenedWith)
{
    LoadTemperatureFile();
    // The user types and even has OK refused before cancelling.
    ChooseDevice({kHx40bBox}, [](ui::DialogDriver& d) {
        d.Type(kUpperLimit, "300");
        d.PressOk();  // 0..300 Ohm: span below 500
        d.Select(kConnectionList, 2);
        d.Click(ui::kIdCancel);
    });
    // The single box comes from the refused OK; the later Cancel adds none.
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, "Minimum Span allowed is 500 Ohm");
    const link::ConfigRecord& r = document.Record;
    // Unlike KVT and Q318, choosing HX-40B stores its preset, 0 to 25000 as a resistance, even
    // though the settings were cancelled; the typed 300 and the list choice are dropped.
    EXPECT_EQ(r.DeviceType, link::kHx40b);
    EXPECT_EQ(r.InputLow, 0.0f);
    EXPECT_EQ(r.InputHigh, 25000.0f);
    EXPECT_EQ(link::InputCode(r), 5);
    EXPECT_EQ(link::ConnectionCode(r), 5);
    EXPECT_EQ(link::SensorCode(r), 0);
    EXPECT_EQ(r.MeasuredVariable, 2);
    EXPECT_EQ(r.MeasuredVariableCopy, 2);
    // Only once: a later cancelled visit stores nothing.
    document.Record.InputHigh = 4000;
    Settings([](ui::DialogDriver& d) {
        d.Type(kUpperLimit, "9000");
        d.Click(ui::kIdCancel);
    });
    EXPECT_EQ(document.Record.InputHigh, 4000.0f);
}

TEST_F(ParameterSettingsCommand, OkKeepsTheTripPointAndTheCharacteristicTable)
{
    LoadTemperatureFile();
    const link::ConfigRecord before = document.Record;
    // Leftovers in the trip dialog must not reach the record.
    document.DlgTrip.ReturnedCode = 5;
    document.DlgTrip.TripPoint = 11;
    EXPECT_EQ(Settings([](ui::DialogDriver& d) {
                  d.Type(kUpperLimit, "500");
                  d.PressOk();
              }),
              document::Outcome::Done);
    const link::ConfigRecord& r = document.Record;
    EXPECT_EQ(r.InputHigh, 500.0f);
    EXPECT_EQ(r.TripPointType, before.TripPointType);
    EXPECT_EQ(r.TripPoint, before.TripPoint);
    EXPECT_EQ(r.Hysteresis, before.Hysteresis);
    EXPECT_EQ(r.EnergizingDelay, before.EnergizingDelay);
    EXPECT_EQ(r.DeenergizingDelay, before.DeenergizingDelay);
    EXPECT_EQ(r.CharacteristicTable, before.CharacteristicTable);

    // After New the old file's table does not come back.
    prompter.QueueAnswer(ui::Answer::No);
    document.OnNewFile();
    // Table of the new record, to be compared after a settings OK.
    const auto fresh = document.Record.CharacteristicTable;
    Settings([](ui::DialogDriver& d) { d.PressOk(); });
    EXPECT_EQ(document.Record.CharacteristicTable, fresh);
    // After New the trip point is 50, the value the open-circuit test also resets it to.
    EXPECT_EQ(document.Record.TripPoint, 50.0f);
}

TEST_F(ParameterSettingsCommand, RelayTakenByOpenCircuitResetsTheTripPoint)
{
    LoadTemperatureFile();
    // A free relay lets the open-circuit option take it.
    document.Record.TripPointType = 0;  // the relay is free
    Settings([](ui::DialogDriver& d) {
        d.Click(kRelayEnergized);
        d.PressOk();
    });
    const link::ConfigRecord& r = document.Record;
    // The relay now serves open circuit, and the trip values drop to 50, 0.5, 1 and 1 in the
    // record and in the trip dialog.
    EXPECT_EQ(r.AlarmConfig & 3, 1);
    EXPECT_EQ(r.TripPointType, 0);
    EXPECT_EQ(r.TripPoint, 50.0f);
    EXPECT_EQ(r.Hysteresis, 0.5f);
    EXPECT_EQ(r.EnergizingDelay, 1.0f);
    EXPECT_EQ(r.DeenergizingDelay, 1.0f);
    EXPECT_EQ(document.DlgTrip.ReturnedCode, 0);
    EXPECT_EQ(document.DlgTrip.TripPoint, 50.0f);
    EXPECT_EQ(document.ConfigPar.RelayForOpenCircuit, 1);
}

TEST_F(ParameterSettingsCommand, TheRecordDecidesWhetherTheTripPointIsInUse)
{
    LoadTemperatureFile();  // trip type 9
    // A stale trip dialog claims the trip point is free; the loaded trip type 9 must win.
    document.DlgTrip.TripPointInUse = 0;  // a leftover that says otherwise
    bool refused = false;
    Settings([&](ui::DialogDriver& d) {
        d.Click(kRelayEnergized);
        // The click is refused, so the box stays unchecked.
        refused = !d.Checked(kRelayEnergized);
        d.PressOk();
    });
    EXPECT_TRUE(refused);
    EXPECT_EQ(document.Record.AlarmConfig & 3, 0);
    EXPECT_EQ(document.Record.TripPointType, 9);
}

TEST_F(ParameterSettingsCommand, NewAfterAMillivoltFileOpensInVolts)
{
    {
        document::CQ318conDoc writer{prompter, clock};
        writer.Record.InputConfig = 0x00;  // voltage, range flag clear: millivolts
        writer.Record.InputHigh = 100;
        ASSERT_EQ(writer.SaveDocumentFile(dir.File("mv.velt")), document::Outcome::Done);
    }
    ASSERT_EQ(document.OpenDocumentFile(dir.File("mv.velt")), document::Outcome::Done);
    std::string unit;
    Settings([&](ui::DialogDriver& d) {
        // Read before OK to see the unit the dialog took from the loaded record.
        unit = d.Text(kLimitUnit);
        d.PressOk();  // 0..100 mV is confirmed unchanged
    });
    EXPECT_EQ(unit, "mV");
    EXPECT_EQ(document.Record.InputHigh, 100.0f);
    // Confirming keeps bit 0x40 clear, so the record stays in millivolts.
    EXPECT_EQ(document.Record.InputConfig & 0x40, 0);

    prompter.QueueAnswer(ui::Answer::No);
    // After New the unit goes back to volts with an upper limit of 5, and InputConfig is exactly
    // 0x40, so no millivolt setting survives.
    document.OnNewFile();
    std::string high;
    Settings([&](ui::DialogDriver& d) {
        unit = d.Text(kLimitUnit);
        high = d.Text(kUpperLimit);
        d.PressOk();
    });
    EXPECT_EQ(unit, "V");
    EXPECT_EQ(high, "5");
    EXPECT_EQ(document.Record.InputConfig, 0x40);
    EXPECT_EQ(document.Record.InputHigh, 5.0f);
}

TEST_F(ParameterSettingsCommand, TapsComeFromTheRecord)
{
    document.Record.DeviceType = link::kKvt;
    document.Record.InputConfig = 0x05;
    document.Record.SensorConfig = 5 << 5;
    document.Record.InputHigh = 2000;
    document.Record.MaxTap = 152;  // 25, numbered from 1
    bool one = false;
    std::string highest;
    Settings([&](ui::DialogDriver& d) {
        // The stored 152 is shown as highest tap 25 with lowest tap one checked.
        one = d.Checked(kLowestTapOne);
        highest = d.Text(kHighestTap);
        d.Click(kLowestTapZero);
        d.Type(kHighestTap, "40");
        d.PressOk();
    });
    EXPECT_TRUE(one);
    EXPECT_EQ(highest, "25");
    // Numbered from 0, the typed 40 is stored as is.
    EXPECT_EQ(document.Record.MaxTap, 40);
    EXPECT_EQ(document.Record.MinTapIsOne, 0);

    // Still numbered from 0, since the OK above cleared MinTapIsOne.
    document.Record.MaxTap = 25;
    Settings([&](ui::DialogDriver& d) {
        one = d.Checked(kLowestTapOne);
        d.Click(kLowestTapOne);
        d.PressOk();
    });
    EXPECT_FALSE(one);
    // Turning lowest tap one back on stores the 25 as 152, the value the first visit read as 25.
    EXPECT_EQ(document.Record.MaxTap, 152);
    EXPECT_EQ(document.Record.MinTapIsOne, 1);
}

}  // namespace
