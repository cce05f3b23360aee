// The parameter settings played by control id: the opening for each input code and device,
// the reactions to the lists and boxes, and OK with its checks.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "link/ConfigRecord.h"
#include "settings/ConfigPar.h"
#include "settings/Texts.h"
#include "ui/DialogDriver.h"
#include "support/ScriptedPrompter.h"

using namespace q318;
using namespace q318::settings;
using namespace q318::settings::configpar;

namespace {

// Device numbers as the record and the dialog take them in DeviceType; Open uses kQ318 when none
// is given.
constexpr int kHx = 0, kQ318 = 1, kKvt = 2;
// Labels and units with nothing to show hold a single blank rather than an empty string.
const std::string kBlank = " ";

class ConfigParFixture : public ::testing::Test {
protected:
    // The record starts from the document defaults, so each test sets only the bytes and values it
    // cares about.
    ConfigParFixture() { link::ApplyDocumentDefaults(record); }

    // Opens the dialog on `record` the way the document does.
    ui::DialogDriver& Open(int device = kQ318)
    {
        // Open mirrors the document's order: stamp the device type, copy the record in, tell the
        // dialog the device and whether a trip point type is set, then run the opening on a fresh
        // driver. Each call replaces the driver, so a second Open starts over on the current
        // record.
        record.DeviceType = device;
        dialog.TakeRecord(record);
        dialog.DeviceType = device;
        dialog.TripPointInUse = record.TripPointType != 0;
        driver = std::make_unique<ui::DialogDriver>(dialog, prompter);
        EXPECT_TRUE(driver->Open());
        return *driver;
    }

    // Gives the selected item's text, or an empty string when the selection is out of range, so a
    // list with nothing to show reads as empty.
    std::string Chosen(int list) const
    {
        const auto& state = driver->GetControls().State(list);
        return state.selection >= 0 && state.selection < static_cast<int>(state.items.size())
                   ? state.items[state.selection]
                   : std::string{};
    }
    std::string Text(int id) const { return driver->Text(id); }
    bool Editable(int id) const { return !driver->GetControls().ReadOnly(id); }
    bool Inert(int id) const { return driver->GetControls().Style(id) == ui::ButtonStyle::Inert; }
    // Reads the dialog's working SensorConfig byte, not the record's: connection in bits 5-7,
    // sensor in bits 0-4.
    int ConnectionCode() const { return dialog.SensorConfig >> 5; }
    int SensorCode() const { return dialog.SensorConfig & 0x1F; }

    link::ConfigRecord record;
    ui::ScriptedPrompter prompter;
    CConfigPar dialog;
    std::unique_ptr<ui::DialogDriver> driver;
};

// ---- the opening, per input code and device ----------------------------------------------

struct Shown {
    // Everything the opening shows for the variable, connection, sensor, limits and the two
    // optional value rows. It is compared as one value, so a failure prints the whole picture
    // through the operator below.
    std::string variable, connection, sensor, limitUnit, lower, upper;
    std::string thirdLabel, thirdUnit;
    bool thirdEditable = false;
    std::string third;
    std::string fourthLabel, fourthUnit;
    bool fourthEditable = false;
    std::string fourth;

    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Shown& s)
{
    return os << "{'" << s.variable << "' '" << s.connection << "' '" << s.sensor << "' unit '" << s.limitUnit
              << "' " << s.lower << ".." << s.upper << " third '" << s.thirdLabel << "' '" << s.thirdUnit << "' "
              << (s.thirdEditable ? "editable " : "read-only ") << s.third << " fourth '" << s.fourthLabel << "' '"
              << s.fourthUnit << "' " << (s.fourthEditable ? "editable " : "read-only ") << s.fourth << "}";
}

// One opening case: a device, a function that shapes the record, and what the dialog must show for
// it.
struct OpeningRow {
    const char* name;
    int device;
    // A plain function pointer, so the captureless lambdas in the table convert to it.
    void (*setup)(link::ConfigRecord&);
    Shown shown;
};

std::ostream& operator<<(std::ostream& os, const OpeningRow& row)
{
    return os << row.name;
}

// Label texts held as strings so the rows can compare against them directly.
const std::string kLead(kLeadLabel);
const std::string kOpenedReference(kAverageReferenceLabel);
const std::string kSensors(kSensorCountLabel);

// Covers each input code on the Q318, plus HX-40B and KVT cases. It also covers records whose
// codes fit no list entry and shows the entry the opening falls back to: input code 4, stored
// variable 9, connection 5 for a temperature, sensor 17 with a thermocouple connection, and a lead
// above 60 shown as 0.
const OpeningRow kOpenings[] = {
    {"Voltage", kQ318, [](auto& r) { r.InputConfig = 0x40; r.InputLow = 0; r.InputHigh = 10; },
     {"Voltage", "", "", "V", "0", "10", kBlank, kBlank, false, "0", kBlank, kBlank, false, "0"}},
    {"VoltageInMillivolts", kQ318, [](auto& r) { r.InputConfig = 0x00; r.InputLow = 0; r.InputHigh = 100; },
     {"Voltage", "", "", "mV", "0", "100", kBlank, kBlank, false, "0", kBlank, kBlank, false, "0"}},
    {"Current", kQ318, [](auto& r) { r.InputConfig = 0x41; r.InputLow = 4; r.InputHigh = 20; },
     {"Current", "", "", "mA", "4", "20", kBlank, kBlank, false, "0", kBlank, kBlank, false, "0"}},
    {"ResistanceWf", kQ318,
     [](auto& r) { r.InputConfig = 0x05; r.SensorConfig = 5 << 5; r.InputHigh = 1000; r.LeadResistance = 7; },
     {"Resistance", "With Resistance Transmitter WF", "", "Ohm", "0", "1000", kBlank, kBlank, false, "0", kBlank,
      "Ohm", false, "7"}},
    {"ResistanceTwoWire", kQ318,
     [](auto& r) { r.InputConfig = 0x05; r.SensorConfig = 2 << 5; r.InputHigh = 100; r.LeadResistance = 12.5f; },
     {"Resistance", "in 2-Wire Connection", "", "Ohm", "0", "100", kBlank, kBlank, false, "0", kLead, "Ohm", true,
      "12.5"}},
    {"ResistanceLeadAbove60", kQ318,
     [](auto& r) { r.InputConfig = 0x05; r.SensorConfig = 2 << 5; r.InputHigh = 100; r.LeadResistance = 61; },
     {"Resistance", "in 2-Wire Connection", "", "Ohm", "0", "100", kBlank, kBlank, false, "0", kLead, "Ohm", true,
      "0"}},
    {"TemperatureInternalTypeK", kQ318,
     [](auto& r) { r.InputConfig = 0x02; r.SensorConfig = (7 << 5) | 4; r.InputHigh = 400; },
     {"Temperature", "With thermocouple (internal comp)", "Type K(Nicr/NiAl)", "Deg C", "0", "400", kBlank, kBlank,
      false, "0", kBlank, kBlank, false, "0"}},
    {"TemperatureExternalTypeK", kQ318,
     [](auto& r) {
         r.InputConfig = 0x02;
         r.SensorConfig = (1 << 5) | 4;
         // -12.34 is shown to one decimal as -12.3.
         r.InputLow = -12.34f;
         r.InputHigh = 400;
         r.ReferenceTemperature = 23;
     },
     {"Temperature", "With thermocouple (external comp)", "Type K(Nicr/NiAl)", "Deg C", "-12.3", "400",
      kOpenedReference, "o C ", true, "23", kBlank, kBlank, false, "0"}},
    {"TemperatureTypeU", kQ318, [](auto& r) { r.InputConfig = 0x02; r.SensorConfig = (1 << 5) | 10; r.InputHigh = 400; },
     {"Temperature", "With thermocouple (external comp)", "Type U(Cu/CuNi DIN)", "Deg C", "0", "400",
      kOpenedReference, "o C ", true, "0", kBlank, kBlank, false, "0"}},
    {"TemperatureNickelTwoWire", kQ318,
     [](auto& r) { r.InputConfig = 0x02; r.SensorConfig = (2 << 5) | 21; r.InputHigh = 150; r.LeadResistance = 3; },
     {"Temperature", "With Resistance thermometer(2-Wire)", "Ni 100", "Deg C", "0", "150", kBlank, kBlank, false,
      "0", kLead, "Ohm", true, "3"}},
    {"TemperaturePt1000FourWire", kQ318,
     [](auto& r) { r.InputConfig = 0x02; r.SensorConfig = (4 << 5) | 19; r.InputHigh = 250; },
     {"Temperature", "With Resistance thermometer(4-Wire)", "Pt 1000", "Deg C", "0", "250", kBlank, kBlank, false,
      "0", kBlank, kBlank, false, "0"}},
    {"AverageTemperature", kQ318,
     [](auto& r) {
         r.InputConfig = 0x03;
         r.SensorConfig = (1 << 5) | 2;
         r.InputHigh = 400;
         r.ReferenceTemperature = 20;
         // For an average temperature the fourth row is the sensor count, and here it shows the 4
         // held in LeadResistance.
         r.LeadResistance = 4;
     },
     {"Average Temperature (Summation)", "With thermocouple (external comp)", "Type E (NiCr/CuNi)", "Deg C", "0",
      "400", kOpenedReference, "o C ", true, "20", kSensors, kBlank, true, "4"}},
    {"InputCodeFourKeepsTheStoredVariable", kQ318,
     [](auto& r) { r.InputConfig = 0x04; r.MeasuredVariableCopy = 1; r.InputLow = 4; r.InputHigh = 20; },
     {"Current", "", "", "mA", "4", "20", kBlank, kBlank, false, "0", kBlank, kBlank, false, "0"}},
    {"StoredVariableOutOfTheList", kQ318,
     [](auto& r) { r.InputConfig = 0x44; r.MeasuredVariableCopy = 9; r.InputHigh = 10; },
     {"Voltage", "", "", "V", "0", "10", kBlank, kBlank, false, "0", kBlank, kBlank, false, "0"}},
    {"ConnectionNotOfTheVariable", kQ318,
     [](auto& r) { r.InputConfig = 0x02; r.SensorConfig = (5 << 5) | 4; r.InputHigh = 400; },
     {"Temperature", "With thermocouple (internal comp)", "Type K(Nicr/NiAl)", "Deg C", "0", "400", kBlank, kBlank,
      false, "0", kBlank, kBlank, false, "0"}},
    {"SensorNotInTheList", kQ318,
     [](auto& r) { r.InputConfig = 0x02; r.SensorConfig = (7 << 5) | 17; r.InputHigh = 400; },
     {"Temperature", "With thermocouple (internal comp)", "Type B (Pt30Rh/6PtRh)", "Deg C", "0", "400", kBlank,
      kBlank, false, "0", kBlank, kBlank, false, "0"}},
    {"Hx40bOnATemperatureRecord", kHx,
     [](auto& r) { r.InputConfig = 0x02; r.SensorConfig = (7 << 5) | 4; r.InputLow = 0.7f; r.InputHigh = 2000; },
     {"Resistance", "With Resistance Transmitter WF", "", "Ohm", "0.7", "2000", kBlank, kBlank, false, "0", kBlank,
      kBlank, false, "0"}},
    {"Hx40bFourWire", kHx, [](auto& r) { r.InputConfig = 0x05; r.SensorConfig = 4 << 5; r.InputHigh = 2000; },
     {"Resistance", "in 4-Wire Connection ", "", "Ohm", "0", "2000", kBlank, kBlank, false, "0", kBlank, kBlank,
      false, "0"}},
    {"KvtTwoWire", kKvt,
     [](auto& r) { r.InputConfig = 0x05; r.SensorConfig = 2 << 5; r.InputHigh = 2000; r.LeadResistance = 5; },
     {"Resistance", "in 2-Wire Connection", "", "Ohm", "0", "2000", kBlank, kBlank, false, "0", kLead, "Ohm", true,
      "5"}},
};

class ConfigParOpening : public ConfigParFixture, public ::testing::WithParamInterface<OpeningRow> {};

TEST_P(ConfigParOpening, ShowsTheRecord)
{
    const OpeningRow& row = GetParam();
    // The record is shaped first; Open then stamps the device type and runs the opening.
    row.setup(record);
    Open(row.device);
    const Shown shown{Chosen(kMeasuredVariableList), Chosen(kConnectionList), Chosen(kSensorList), Text(kLimitUnit),
                      Text(kLowerLimit), Text(kUpperLimit), Text(kThirdLabel), Text(kThirdUnit),
                      Editable(kThirdValue), Text(kThirdValue), Text(kFourthLabel), Text(kFourthUnit),
                      Editable(kFourthValue), Text(kFourthValue)};
    EXPECT_EQ(shown, row.shown);
    // The list shown and the chosen sensor agree.
    if (!shown.sensor.empty()) {
        // FindSensor looks up the code kept in the working SensorConfig, so the visible list and
        // the stored byte must name the same sensor.
        EXPECT_EQ(shown.sensor, std::string(FindSensor(SensorCode())->text));
    }
    // Only the Q318 offers all five measured variables; the other devices list one.
    EXPECT_EQ(driver->GetControls().Items(kMeasuredVariableList).size(), row.device == kQ318 ? 5u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Records, ConfigParOpening, ::testing::ValuesIn(kOpenings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigParFixture, UniversalOpeningRebuildsTheOptionBoxes)
{
    // 0x80 | 1 << 3 | 2 gives 60 Hz, characteristic code 1 and input code 2.
    record.InputConfig = 0x80 | (1 << 3) | 0x02;  // 60 Hz, non-linear, temperature
    record.SensorConfig = (1 << 5) | 4;
    record.InputHigh = 400;
    record.AlarmConfig = 0x04 | 2;  // hold, relay de-energized
    record.Out2Flags = 0x40;        // voltage, inverse
    record.Out2Min = 1;
    record.Out2Max = 9;
    record.Out2OpenCircuitValue = 12.9f;
    record.ResponseTime = 3.0f;
    Open();
    for (int id : {kFrequency60, kNonLinear, kOutputHold, kRelayDeenergized, kOut2Voltage, kInverse})
        EXPECT_TRUE(driver->Checked(id)) << id;
    for (int id : {kFrequency50, kLinearized, kOutputToValue, kRelayDisabled, kRelayEnergized, kOut2Current, kDirect})
        EXPECT_FALSE(driver->Checked(id)) << id;
    EXPECT_EQ(Text(kOut2Unit), "V");
    EXPECT_EQ(Text(kOut2Min), "1");
    // The open-circuit value 12.9 is shown cut to 12, not rounded to 13.
    EXPECT_EQ(Text(kOut2OpenCircuit), "12");
    EXPECT_FALSE(Editable(kOut2OpenCircuit));  // the outputs hold
    // Out2Type follows bit 5: clear is voltage, type 15, where current would be 20. On the Q318
    // the opening also sets ResponseTime to 0.7 in place of the record's 3.0.
    EXPECT_EQ(dialog.Out2Type, 15);
    EXPECT_EQ(dialog.ResponseTime, 0.7f);
    // Relay mode 2 with no trip point in use hands the relay to the open-circuit handling.
    EXPECT_EQ(dialog.RelayForOpenCircuit, 1);
    // Output 1 and the taps belong to the KVT.
    for (int id : {kOut1Current, kOut1Voltage, kLowestTapOne, kLowestTapZero})
        EXPECT_TRUE(Inert(id)) << id;
    for (int id : {kHighestTap, kOut1Min, kOut1Max, kOut1Startup, kOut1OpenCircuit})
        EXPECT_FALSE(Editable(id)) << id;
    EXPECT_EQ(Text(kOut1Unit), kBlank);
}

TEST_F(ConfigParFixture, RelayOfAVoltageInputIsShownButNotTaken)
{
    // A voltage input with relay mode 1 shows energized checked, but the relay is not counted for
    // open circuit, and both the relay and hold boxes are inert.
    record.InputConfig = 0x40;
    record.InputHigh = 10;
    record.AlarmConfig = 1;
    Open();
    EXPECT_TRUE(driver->Checked(kRelayEnergized));
    EXPECT_EQ(dialog.RelayForOpenCircuit, 0);
    EXPECT_TRUE(Inert(kRelayEnergized));
    EXPECT_TRUE(Inert(kOutputHold));
}

TEST_F(ConfigParFixture, RelayForOpenCircuitIsWorkedOutAtEveryOpening)
{
    record.InputConfig = 0x02;
    record.SensorConfig = (1 << 5) | 4;
    record.InputHigh = 400;
    record.AlarmConfig = 1;
    Open();
    EXPECT_EQ(dialog.RelayForOpenCircuit, 1);
    // The next record has the relay free; nothing of the previous opening stays.
    record.AlarmConfig = 0;
    Open();
    EXPECT_EQ(dialog.RelayForOpenCircuit, 0);
    record.AlarmConfig = 2;
    // With a trip point type set, TripPointInUse is true and the relay belongs to the trip point,
    // so RelayForOpenCircuit is 0 even with mode 2.
    record.TripPointType = 6;  // the trip point has the relay
    Open();
    EXPECT_EQ(dialog.RelayForOpenCircuit, 0);
}

TEST_F(ConfigParFixture, TypeBWithInternalCompensationOpensAsInternalButIsExternal)
{
    record.InputConfig = 0x02;
    // Connection 7 with sensor 1 is listed as internal compensation, while the working byte
    // already holds connection 1.
    record.SensorConfig = (7 << 5) | 1;
    record.InputHigh = 1000;
    Open();
    EXPECT_EQ(Chosen(kConnectionList), "With thermocouple (internal comp)");
    EXPECT_EQ(ConnectionCode(), 1);
}

TEST_F(ConfigParFixture, KvtOpeningActivatesOutput1AndTheTaps)
{
    record.InputConfig = 0x05;
    record.SensorConfig = 5 << 5;
    record.InputHigh = 2000;
    record.Out1Type = 15;
    record.MaxTap = 25;  // bit 7 clear: the lowest tap is 0
    record.Out1Min = 1;
    record.Out1Max = 9;
    record.AlarmConfig = 1;
    // On the KVT output 1 and the taps come alive. Out1Type 15 checks the voltage box, and since
    // bit 7 of MaxTap is clear, the highest tap is the byte as it stands, 25.
    Open(kKvt);
    EXPECT_TRUE(driver->Checked(kOut1Voltage));
    EXPECT_FALSE(driver->Checked(kOut1Current));
    EXPECT_EQ(Text(kOut1Unit), "V");
    EXPECT_TRUE(driver->Checked(kLowestTapZero));
    EXPECT_FALSE(driver->Checked(kLowestTapOne));
    EXPECT_EQ(Text(kHighestTap), "25");
    for (int id : {kHighestTap, kOut1Min, kOut1Max, kOut1Startup, kOut1OpenCircuit})
        EXPECT_TRUE(Editable(id)) << id;
    for (int id : {kRelayDisabled, kRelayEnergized, kRelayDeenergized, kInverse, kNonLinear, kSquareRoot})
        EXPECT_TRUE(Inert(id)) << id;
    // The relay and curve boxes are inert on the KVT: the click on Disabled is taken but changes
    // nothing, and relay mode stays 1.
    EXPECT_TRUE(driver->Click(kRelayDisabled));
    EXPECT_TRUE(driver->Checked(kRelayEnergized));  // refused
    EXPECT_EQ(dialog.AlarmConfig & 3, 1);
    EXPECT_EQ(dialog.MeasuredVariable, kResistance);
}

TEST_F(ConfigParFixture, WideResistanceOpeningIsAlwaysAResistanceInput)
{
    for (int device : {kHx, kKvt}) {
        SCOPED_TRACE(device);
        // 0x80 | 2 << 3 | 2 gives 60 Hz, characteristic 2 and input code 2. On the HX-40B and KVT
        // this opens as resistance: input code 5, sensor 0, connection 5, characteristic 0, with
        // only the 60 Hz bit kept.
        record.InputConfig = 0x80 | (2 << 3) | 0x02;  // 60 Hz, square root code, temperature
        record.SensorConfig = (1 << 5) | 4;
        record.InputHigh = 2000;
        Open(device);
        EXPECT_EQ(dialog.InputConfig & 0x07, 5);
        EXPECT_EQ(SensorCode(), 0);
        EXPECT_EQ(ConnectionCode(), 5);
        EXPECT_EQ((dialog.InputConfig >> 3) & 7, 0);
        EXPECT_TRUE(driver->Checked(kLinearized));
        EXPECT_TRUE((dialog.InputConfig & 0x80) != 0);  // the mains frequency is kept
        // A connection the device has is kept, except right after the device was chosen.
        record.SensorConfig = 6 << 5;
        Open(device);
        EXPECT_EQ(Chosen(kConnectionList), "With Resistance Transmitter WF DIN");
        // DeviceChanged, set after a fresh device choice, makes the opening fall back to the WF
        // connection and clear the flag. Without it, the record's connection 6 was kept.
        dialog.TakeRecord(record);
        dialog.DeviceChanged = 1;
        driver->Open();
        EXPECT_EQ(Chosen(kConnectionList), "With Resistance Transmitter WF");
        EXPECT_EQ(dialog.DeviceChanged, 0);
    }
}

// ---- the parameter editing copy ---------------------------------------------------------

// A record that each device opens as it is: limits with one decimal, codes that belong
// together, the Q318's response time, output 2's type matching its flag.
link::ConfigRecord Configured(int device)
{
    link::ConfigRecord r;
    link::ApplyDocumentDefaults(r);
    r.DeviceType = device;
    // WithDeviceBits puts the device into bits 0-1 of a flag byte that starts as output 2 current.
    r.Out2Flags = link::WithDeviceBits(0x20, device);
    r.Out2Min = 4;
    r.Out2Max = 16;
    r.Out2StartupValue = 12.5f;
    r.Out2OpenCircuitValue = 105;
    r.SensorMaxTemp = 1200;
    // 30 plus the offset is 157, which has bit 7 set, so the lowest tap is one.
    r.MaxTap = 30 + 127;
    r.MinTapIsOne = 1;
    r.Out1Min = 2;
    r.Out1Max = 8;
    r.Out1Type = 20;
    r.Out1OpenCircuitValue = 15;
    r.Out1StartupValue = 40;
    r.TripPointType = 0;
    for (int i = 0; i < link::kTableSize; ++i)
        r.CharacteristicTable[i] = 7 * i + 1;
    if (device == kQ318) {
        r.Out2Flags |= 0x40 | 0x80;  // inverse, output 1 current
        r.InputConfig = 0x80 | 0x02;  // 60 Hz, linearized temperature
        r.SensorConfig = (1 << 5) | 4;  // type K, external compensation
        r.InputLow = -50.5f;
        r.InputHigh = 400;
        r.ReferenceTemperature = 23;
        r.AlarmConfig = 0x04;  // outputs hold, relay disabled
        r.MeasuredVariable = r.MeasuredVariableCopy = 3;
    } else {
        r.InputConfig = 0x40 | 0x05;  // resistance
        r.SensorConfig = 2 << 5;      // 2-wire
        r.InputLow = 10;
        r.InputHigh = 2000.5f;
        r.LeadResistance = 5;
        r.ResponseTime = 1.5f;
        r.MeasuredVariable = r.MeasuredVariableCopy = kResistance;
        if (device == kKvt) {
            // Clearing bit 5 makes output 2 a voltage, and with bit 7 also clear output 1 is one
            // too. Both types become 15 with a 10 V top.
            r.Out2Flags &= static_cast<link::byte>(~0x20);  // output 2 voltage, output 1 voltage
            r.Out2Type = r.Out1Type = 15;
            r.Out2Max = 10;
            r.Out1Max = 10;
        }
    }
    return r;
}

// Every member OK stores, set to values no opening produces.
void ScrambleEdited(link::ConfigRecord& r)
{
    // Any member StoreInto fails to write keeps -77 or 77, so the equality with the record below
    // breaks.
    r.InputLow = r.InputHigh = r.Out2Min = r.Out2Max = r.ReferenceTemperature = r.Out2StartupValue = -77;
    r.LeadResistance = r.Out2OpenCircuitValue = r.ResponseTime = -77;
    r.Out1Min = r.Out1Max = r.Out1OpenCircuitValue = r.Out1StartupValue = -77;
    r.SpareWord = r.MeasuredVariableCopy = r.MeasuredVariable = r.SensorMaxTemp = 77;
    r.MinTapIsOne = 0;
    // Device bits 0-1 stay as they were, while bits 2-4 are set so a flag byte left unwritten
    // would differ.
    r.Out2Flags = static_cast<link::byte>((r.Out2Flags & 0x03) | 0x1C);
    r.Out2Type = r.Out1Type = r.MaxTap = r.InputConfig = r.SensorConfig = r.AlarmConfig = 77;
}

TEST_F(ConfigParFixture, OkWithoutChangesGivesTheRecordBackOnEveryDevice)
{
    for (int device : {kHx, kQ318, kKvt}) {
        SCOPED_TRACE(device);
        record = Configured(device);
        Open(device);
        EXPECT_TRUE(driver->PressOk());
        // On failure the last box's text shows which check refused OK.
        ASSERT_FALSE(driver->IsOpen()) << (prompter.Boxes().empty() ? "" : prompter.Boxes().back().text);
        link::ConfigRecord out = record;
        ScrambleEdited(out);
        dialog.StoreInto(out);
        EXPECT_TRUE(out == record);
        // MaxTap 157 comes back from a highest tap of 30 and the lowest-tap-one choice.
        EXPECT_EQ(out.MaxTap, 157);
        EXPECT_EQ(out.InputHigh, record.InputHigh);
        EXPECT_EQ(out.Out2Flags, record.Out2Flags);
        EXPECT_EQ(out.InputConfig, record.InputConfig);
        EXPECT_EQ(out.SensorConfig, record.SensorConfig);
    }
}

TEST(ParameterCopy, CopyInThenCopyOutGivesTheEditedMembersBack)
{
    for (int device : {kHx, kQ318, kKvt}) {
        SCOPED_TRACE(device);
        const link::ConfigRecord record = Configured(device);
        ParameterCopy copy;
        // The Opening point takes every member and splits MaxTap 157 into highest tap 30 and the
        // lowest-tap radio pair.
        copy.TakeRecord(record, CopyIn::Opening);
        EXPECT_EQ(copy.HighestTap, 30);
        EXPECT_EQ(copy.LowestTapOne, 1);
        EXPECT_EQ(copy.LowestTapZero, 0);
        link::ConfigRecord out = record;
        ScrambleEdited(out);
        copy.StoreInto(out, CopyOut::Ok);
        EXPECT_TRUE(out == record);
        EXPECT_EQ(out.MaxTap, record.MaxTap);
        EXPECT_EQ(out.Out1StartupValue, record.Out1StartupValue);
    }
    // A lowest tap of 0 is the tap number itself.
    link::ConfigRecord zero = Configured(kKvt);
    // MaxTap 40 with bit 7 clear and MinTapIsOne 0 gives highest tap 40 with the zero radio
    // checked, and storing rebuilds both bytes unchanged.
    zero.MaxTap = 40;
    zero.MinTapIsOne = 0;
    ParameterCopy copy;
    copy.TakeRecord(zero);
    EXPECT_EQ(copy.HighestTap, 40);
    EXPECT_EQ(copy.LowestTapOne, 0);
    EXPECT_EQ(copy.LowestTapZero, 1);
    link::ConfigRecord out = zero;
    ScrambleEdited(out);
    copy.StoreInto(out);
    EXPECT_TRUE(out == zero);
}

// Which members each synchronisation point moves.
struct CopyInRow {
    // Output 1 limits arrive on read-back and at opening. Output 1's type and values, the taps and
    // the stored variable copy arrive only at opening.
    const char* name;
    CopyIn point;
    bool output1Limits, output1AndTaps;
};

TEST(ParameterCopy, EachCopyInTakesItsOwnMembers)
{
    const link::ConfigRecord record = Configured(kKvt);
    for (const CopyInRow& row : {CopyInRow{"FileLoad", CopyIn::FileLoad, false, false},
                                 CopyInRow{"ReadBack", CopyIn::ReadBack, true, false},
                                 CopyInRow{"Opening", CopyIn::Opening, true, true}}) {
        SCOPED_TRACE(row.name);
        // A default-built copy shows the values that members keep when a point does not move them.
        const ParameterCopy before;
        ParameterCopy copy;
        copy.TakeRecord(record, row.point);
        EXPECT_EQ(copy.InputHigh, record.InputHigh);
        EXPECT_EQ(copy.Out2Flags, record.Out2Flags);
        EXPECT_EQ(copy.SensorMaxTemp, record.SensorMaxTemp);
        EXPECT_EQ(copy.AlarmConfig, record.AlarmConfig);
        EXPECT_EQ(copy.MeasuredVariable, record.MeasuredVariable);
        EXPECT_EQ(copy.CharacteristicTable, record.CharacteristicTable);
        EXPECT_EQ(copy.Out1Min, row.output1Limits ? record.Out1Min : before.Out1Min);
        EXPECT_EQ(copy.Out1Max, row.output1Limits ? record.Out1Max : before.Out1Max);
        EXPECT_EQ(copy.Out1Type, row.output1AndTaps ? record.Out1Type : before.Out1Type);
        EXPECT_EQ(copy.Out1OpenCircuitValue, row.output1AndTaps ? record.Out1OpenCircuitValue : before.Out1OpenCircuitValue);
        EXPECT_EQ(copy.Out1StartupValue, row.output1AndTaps ? record.Out1StartupValue : before.Out1StartupValue);
        // 30 is MaxTap 157 less the offset.
        EXPECT_EQ(copy.HighestTap, row.output1AndTaps ? 30 : before.HighestTap);
        EXPECT_EQ(copy.MeasuredVariableCopy, row.output1AndTaps ? record.MeasuredVariableCopy : before.MeasuredVariableCopy);
    }
}

TEST(ParameterCopy, EachCopyOutStoresItsOwnMembers)
{
    ParameterCopy copy;
    copy.TakeRecord(Configured(kKvt));
    for (CopyOut point : {CopyOut::Ok, CopyOut::KeptOnCancel}) {
        SCOPED_TRACE(point == CopyOut::Ok ? "Ok" : "KeptOnCancel");
        const bool all = point == CopyOut::Ok;
        link::ConfigRecord before;
        link::ApplyDocumentDefaults(before);
        // The record's 0x21 carries the HX-40B device bits. The copy's output bits replace bit 5,
        // and since the KVT copy has output 2 as a voltage, the result is 0x01.
        before.Out2Flags = 0x21;  // HX-40B bit
        before.TripPointType = 6;
        before.SpareWord = 3;
        link::ConfigRecord out = before;
        copy.StoreInto(out, point);
        EXPECT_EQ(out.InputLow, copy.InputLow);
        EXPECT_EQ(out.InputHigh, copy.InputHigh);
        EXPECT_EQ(out.LeadResistance, copy.LeadResistance);
        EXPECT_EQ(out.ResponseTime, copy.ResponseTime);
        // SpareWord is written as 0 whatever the record held.
        EXPECT_EQ(out.SpareWord, 0);
        EXPECT_EQ(out.MeasuredVariable, kResistance);
        EXPECT_EQ(out.MeasuredVariableCopy, kResistance);
        EXPECT_EQ(out.Out2Flags, 0x01);  // the record's device bits, the copy's output bits
        // Neither stores the table nor the trip point; only OK stores output 1 and the taps.
        EXPECT_EQ(out.CharacteristicTable, before.CharacteristicTable);
        EXPECT_EQ(out.TripPointType, 6);
        EXPECT_EQ(out.Out1Min, all ? copy.Out1Min : before.Out1Min);
        EXPECT_EQ(out.Out1Max, all ? copy.Out1Max : before.Out1Max);
        EXPECT_EQ(out.Out1Type, all ? copy.Out1Type : before.Out1Type);
        EXPECT_EQ(out.Out1StartupValue, all ? copy.Out1StartupValue : before.Out1StartupValue);
        // Only OK rebuilds MaxTap 157 from highest tap 30 and the lowest-tap-one choice; keeping
        // on cancel leaves the record's tap bytes.
        EXPECT_EQ(out.MaxTap, all ? 157 : before.MaxTap);
        EXPECT_EQ(out.MinTapIsOne, all ? 1 : before.MinTapIsOne);
    }
}

TEST_F(ConfigParFixture, TheOpeningShowsTheCopyAsTheDocumentLeftIt)
{
    // The document presets the limits in the filled copy after a device choice; the opening
    // takes them from there, with no second copy to keep in step.
    record.InputConfig = 0x05;
    record.SensorConfig = 5 << 5;
    record.InputHigh = 100;
    dialog.TakeRecord(record);
    // The limits are changed in the copy after TakeRecord, as the document does after a device
    // choice. The opening shows them and records them in OpenedWith, and OK stores 1000.
    dialog.InputLow = 0;
    dialog.InputHigh = 1000;
    dialog.DeviceType = kQ318;
    driver = std::make_unique<ui::DialogDriver>(dialog, prompter);
    ASSERT_TRUE(driver->Open());
    EXPECT_EQ(Text(kUpperLimit), "1000");
    ASSERT_TRUE(dialog.OpenedWith.has_value());
    EXPECT_EQ(dialog.OpenedWith->InputHigh, 1000.0f);
    EXPECT_TRUE(driver->PressOk());
    link::ConfigRecord out = record;
    dialog.StoreInto(out);
    EXPECT_EQ(out.InputHigh, 1000.0f);
}

TEST_F(ConfigParFixture, OpeningTakesTheCodeBytesFromTheRecordNotFromLeftovers)
{
    // Leftovers of an earlier file in the working bytes.
    dialog.Out2Flags = 0xE0;
    dialog.InputConfig = 0x00;
    dialog.SensorConfig = 0xFF;
    dialog.AlarmConfig = 0x06;
    record.InputConfig = 0x05;
    record.SensorConfig = 6 << 5;
    record.InputHigh = 2000;
    record.Out2Flags = 0x01;  // HX-40B, output 2 voltage and direct
    record.DeviceType = kHx;
    // TakeRecord overwrites the leftover bytes, so the opening reads output 2 voltage and direct
    // from the record's 0x01, and relay disabled with outputs to value from its alarm byte.
    dialog.TakeRecord(record);
    dialog.DeviceType = kHx;
    driver = std::make_unique<ui::DialogDriver>(dialog, prompter);
    ASSERT_TRUE(driver->Open());
    EXPECT_TRUE(driver->Checked(kOut2Voltage));
    EXPECT_TRUE(driver->Checked(kDirect));
    EXPECT_EQ(dialog.Out2Type, 15);
    EXPECT_EQ(Text(kOut2Unit), "V");
    EXPECT_EQ(dialog.SensorConfig, 6 << 5);
    EXPECT_EQ(dialog.AlarmConfig, 0);
    EXPECT_TRUE(driver->Checked(kOutputToValue));
    EXPECT_TRUE(driver->Checked(kRelayDisabled));
}

TEST_F(ConfigParFixture, Hx40bTapsAndOutput1CannotBeTyped)
{
    record.InputConfig = 0x05;
    record.SensorConfig = 5 << 5;
    record.InputHigh = 2000;
    record.MaxTap = 0;
    Open(kHx);
    // On the HX-40B typing into the tap and output 1 fields is refused, and a click on a tap radio
    // is taken but checks nothing.
    EXPECT_FALSE(driver->Type(kHighestTap, "5"));
    EXPECT_FALSE(driver->Type(kOut1Min, "5"));
    EXPECT_TRUE(driver->Click(kLowestTapOne));
    EXPECT_FALSE(driver->Checked(kLowestTapOne));
    // A tap of 0 from a read-back does not stand in the way.
    EXPECT_TRUE(driver->PressOk());
    EXPECT_FALSE(driver->IsOpen());
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST_F(ConfigParFixture, ChoosingResistanceAgainOnTheHx40bKeepsItsBoxes)
{
    record.InputConfig = 0x05;
    record.SensorConfig = 4 << 5;
    record.InputHigh = 2000;
    Open(kHx);
    // Selecting index 0, the only variable the HX-40B lists, resets to the WF connection and its
    // default upper limit 1000. The curve boxes stay inert and the relay stays available.
    ASSERT_TRUE(driver->Select(kMeasuredVariableList, 0));
    EXPECT_EQ(dialog.MeasuredVariable, kResistance);
    EXPECT_EQ(Chosen(kConnectionList), "With Resistance Transmitter WF");
    EXPECT_EQ(Text(kUpperLimit), "1000");
    for (int id : {kSquareRoot, kPowerThreeHalves, kInverse, kNonLinear})
        EXPECT_TRUE(Inert(id)) << id;
    EXPECT_FALSE(Inert(kRelayEnergized));
}

TEST_F(ConfigParFixture, OpenCircuitValuesAreCheckedWhereTheyCanBeTyped)
{
    // A voltage input: output 2's value is not open, output 1 does not exist.
    record.InputConfig = 0x40;
    record.InputHigh = 10;
    // These out-of-range values sit in fields a voltage input does not open, so OK passes them.
    record.Out2OpenCircuitValue = 200;
    record.Out1OpenCircuitValue = 500;
    Open();
    EXPECT_TRUE(driver->PressOk());
    EXPECT_FALSE(driver->IsOpen());
    EXPECT_TRUE(prompter.Boxes().empty());

    // On the KVT both are open: the record's 200 is named first.
    record.InputConfig = 0x05;
    record.SensorConfig = 5 << 5;
    record.InputHigh = 2000;
    Open(kKvt);
    EXPECT_TRUE(driver->PressOk());
    // The first failing field takes focus. 110 is accepted as the top of the -10 to 110 range,
    // while 110.5 is refused with one box and focus on that field.
    EXPECT_EQ(driver->GetControls().Focus(), kOut2OpenCircuit);
    ASSERT_TRUE(driver->Type(kOut2OpenCircuit, "110"));
    prompter.Clear();
    ASSERT_TRUE(driver->Type(kOut1OpenCircuit, "110.5"));
    EXPECT_TRUE(driver->PressOk());
    EXPECT_TRUE(driver->IsOpen());
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, "This field needs a number from -10 to 110.");
    EXPECT_EQ(driver->GetControls().Focus(), kOut1OpenCircuit);
    ASSERT_TRUE(driver->Type(kOut1OpenCircuit, "-10"));
    EXPECT_TRUE(driver->PressOk());
    EXPECT_FALSE(driver->IsOpen());
}

TEST_F(ConfigParFixture, ReadBackQ318WithTapZeroCanBeConfirmed)
{
    // A read-back Q318 current record with tap 0 and output 1 at -50 confirms with no box, as the
    // Q318 does not hold OK back on these fields.
    record.InputConfig = 0x41;
    record.InputLow = 4;
    record.InputHigh = 20;
    record.MaxTap = 0;
    record.Out1Min = -50;
    Open();
    EXPECT_TRUE(driver->PressOk());
    EXPECT_FALSE(driver->IsOpen());
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(driver->Result(), ui::kIdOk);
}

// ---- reactions ------------------------------------------------------------------------------

TEST_F(ConfigParFixture, ChoosingTemperaturePresetsTypeBInternal)
{
    Open();
    // The typed 7 is overwritten when the list changes. The temperature preset is type B with
    // internal compensation, 0 to 1000, sensor maximum 1820, connection 7 and sensor 1.
    ASSERT_TRUE(driver->Type(kLowerLimit, "7"));
    ASSERT_TRUE(driver->Select(kMeasuredVariableList, kTemperature));
    EXPECT_EQ(Chosen(kConnectionList), "With thermocouple (internal comp)");
    EXPECT_EQ(Chosen(kSensorList), "Type B (Pt30Rh/6PtRh)");
    EXPECT_EQ(Text(kLowerLimit), "0");  // a list choice rewrites the typed edits
    EXPECT_EQ(Text(kUpperLimit), "1000");
    // The limit unit has no trailing blank, unlike the reference row's unit.
    EXPECT_EQ(Text(kLimitUnit), "o C");
    EXPECT_EQ(dialog.SensorMaxTemp, 1820);
    EXPECT_EQ(SensorCode(), 1);
    EXPECT_EQ(ConnectionCode(), 7);
    EXPECT_EQ(dialog.InputConfig & 7, 2);
    // The open-circuit value presets to 110 and is editable, since the outputs do not hold.
    EXPECT_EQ(Text(kOut2OpenCircuit), "110");
    EXPECT_TRUE(Editable(kOut2OpenCircuit));
    EXPECT_FALSE(Inert(kNonLinear));
    EXPECT_TRUE(Inert(kSquareRoot));
}

TEST_F(ConfigParFixture, ChoosingAverageTemperaturePresetsReferenceAndSensors)
{
    Open();
    // Average temperature offers one connection, external compensation, with reference 23 and a
    // sensor count of 2 preset.
    ASSERT_TRUE(driver->Select(kMeasuredVariableList, kAverageTemperature));
    EXPECT_EQ(driver->GetControls().Items(kConnectionList).size(), 1u);
    EXPECT_EQ(Chosen(kSensorList), "Type B (Pt30Rh/6PtRh)");
    EXPECT_EQ(ConnectionCode(), 1);
    EXPECT_EQ(Text(kThirdValue), "23");
    EXPECT_EQ(Text(kFourthValue), "2");
    EXPECT_EQ(Text(kThirdLabel), std::string(kAverageReferenceLabel));
    EXPECT_EQ(Text(kThirdUnit), "o C");
    EXPECT_EQ(Text(kFourthLabel), std::string(kSensorCountLabel));
    EXPECT_EQ(Text(kUpperLimit), "1000");
}

TEST_F(ConfigParFixture, CurrentAfterVoltageKeepsTheRangeFlag)
{
    record.InputConfig = 0x00;  // millivolts
    Open();
    // Choosing voltage sets the range flag, bit 6, for volts. Current then keeps that flag and
    // only replaces the input code with 1.
    ASSERT_TRUE(driver->Select(kMeasuredVariableList, kVoltage));
    EXPECT_EQ(Text(kLimitUnit), "V");
    EXPECT_EQ(Text(kUpperLimit), "10");
    EXPECT_TRUE(dialog.InputConfig & 0x40);
    ASSERT_TRUE(driver->Select(kMeasuredVariableList, kCurrent));
    EXPECT_TRUE(dialog.InputConfig & 0x40);
    EXPECT_EQ(dialog.InputConfig & 7, 1);
    EXPECT_EQ(Text(kLimitUnit), "mA");
}

TEST_F(ConfigParFixture, ConnectionChangeChoosesTheFirstSensorWithItsDefaults)
{
    Open();
    ASSERT_TRUE(driver->Select(kMeasuredVariableList, kTemperature));
    // Sensor index 3 is type K with upper limit 400. Choosing the 2-wire resistance thermometer
    // picks its first sensor, Pt 100 (code 17, maximum 850, upper 250), and opens the lead row.
    ASSERT_TRUE(driver->Select(kSensorList, 3));  // type K
    EXPECT_EQ(Text(kUpperLimit), "400");
    ASSERT_TRUE(driver->Select(kConnectionList, 2));  // resistance thermometer, 2-wire
    EXPECT_EQ(Chosen(kSensorList), "Pt 100");
    EXPECT_EQ(dialog.SensorIndex, 0);
    EXPECT_EQ(SensorCode(), 17);
    EXPECT_EQ(dialog.SensorMaxTemp, 850);
    EXPECT_EQ(Text(kUpperLimit), "250");
    EXPECT_EQ(Text(kFourthLabel), std::string(kLeadLabel));
    EXPECT_TRUE(Editable(kFourthValue));
    ASSERT_TRUE(driver->Select(kConnectionList, 1));  // external compensation
    EXPECT_EQ(Chosen(kSensorList), "Type B (Pt30Rh/6PtRh)");
    EXPECT_EQ(SensorCode(), 1);
    EXPECT_EQ(Text(kThirdValue), "23");
    EXPECT_EQ(Text(kThirdLabel), std::string(kReferenceLabel));
    EXPECT_EQ(Text(kThirdUnit), "o C ");
    // Index 4 of the thermocouple list is type L: code 5, maximum 900.
    ASSERT_TRUE(driver->Select(kSensorList, 4));  // type L
    EXPECT_EQ(SensorCode(), 5);
    EXPECT_EQ(dialog.SensorMaxTemp, 900);
    EXPECT_EQ(Text(kLimitUnit), "o C");
}

TEST_F(ConfigParFixture, ResistanceConnectionsSetTheFourthValue)
{
    Open();
    ASSERT_TRUE(driver->Select(kMeasuredVariableList, kResistance));
    // With the WF connection the fourth value is read-only, so typing is refused.
    ASSERT_TRUE(driver->Type(kFourthValue, "5") == false);  // WF: read-only
    ASSERT_TRUE(driver->Select(kConnectionList, 2));
    EXPECT_EQ(ConnectionCode(), 2);
    EXPECT_TRUE(Editable(kFourthValue));
    EXPECT_EQ(Text(kFourthUnit), "Ohm");
    ASSERT_TRUE(driver->Type(kFourthValue, "5"));
    // 3-wire clears the lead value to 0 and makes it read-only; 4-wire then leaves a single-blank
    // unit.
    ASSERT_TRUE(driver->Select(kConnectionList, 3));
    EXPECT_EQ(ConnectionCode(), 3);
    EXPECT_FALSE(Editable(kFourthValue));
    EXPECT_EQ(Text(kFourthValue), "0");
    EXPECT_EQ(Text(kFourthUnit), "  ");  // the 3-wire entry leaves two blanks
    ASSERT_TRUE(driver->Select(kConnectionList, 4));
    EXPECT_EQ(Text(kFourthUnit), kBlank);
}

TEST_F(ConfigParFixture, ChoosingResistanceClearsTheSensorOfATemperature)
{
    Open();
    ASSERT_TRUE(driver->Select(kMeasuredVariableList, kTemperature));
    ASSERT_TRUE(driver->Select(kMeasuredVariableList, kResistance));
    // Going back to resistance clears the sensor code, sets connection 5, empties the sensor list
    // and disables the relay.
    EXPECT_EQ(SensorCode(), 0);
    EXPECT_EQ(ConnectionCode(), 5);
    EXPECT_TRUE(driver->Checked(kRelayDisabled));
    EXPECT_TRUE(driver->GetControls().Items(kSensorList).empty());
}

TEST_F(ConfigParFixture, RefusedClicksChangeNothing)
{
    record.InputConfig = 0x40;
    record.InputHigh = 10;
    Open();
    const link::byte input = dialog.InputConfig;
    // Non-linear is refused for a voltage input: the click is taken, but neither the boxes nor
    // InputConfig change.
    EXPECT_TRUE(driver->Click(kNonLinear));
    EXPECT_FALSE(driver->Checked(kNonLinear));
    EXPECT_TRUE(driver->Checked(kLinearized));
    EXPECT_EQ(dialog.InputConfig, input);
    EXPECT_TRUE(driver->Click(kSquareRoot));  // allowed for a voltage
    EXPECT_TRUE(driver->Checked(kSquareRoot));
    EXPECT_FALSE(driver->Checked(kLinearized));
    // Square root is characteristic code 2 in bits 3-5.
    EXPECT_EQ((dialog.InputConfig >> 3) & 7, 2);
    // Clicking a checked box leaves it checked.
    EXPECT_TRUE(driver->Click(kSquareRoot));
    EXPECT_TRUE(driver->Checked(kSquareRoot));

    // The relay while the record has a trip point in use.
    record.InputConfig = 0x02;
    record.SensorConfig = (1 << 5) | 4;
    record.InputHigh = 400;
    // A trip point type of 7 makes the relay inert. A click on energized leaves disabled checked,
    // mode 0 and the relay not claimed.
    record.TripPointType = 7;
    Open();
    EXPECT_TRUE(Inert(kRelayEnergized));
    EXPECT_TRUE(driver->Click(kRelayEnergized));
    EXPECT_FALSE(driver->Checked(kRelayEnergized));
    EXPECT_TRUE(driver->Checked(kRelayDisabled));
    EXPECT_EQ(dialog.AlarmConfig & 3, 0);
    EXPECT_EQ(dialog.RelayForOpenCircuit, 0);
}

TEST_F(ConfigParFixture, RelayOnOpenCircuitTakesTheRelay)
{
    record.InputConfig = 0x02;
    record.SensorConfig = (1 << 5) | 4;
    record.InputHigh = 400;
    Open();
    // With no trip point the relay is free. De-energized sets mode 2 and claims the relay for open
    // circuit, and disabled gives it back.
    EXPECT_TRUE(driver->Click(kRelayDeenergized));
    EXPECT_TRUE(driver->Checked(kRelayDeenergized));
    EXPECT_FALSE(driver->Checked(kRelayDisabled));
    EXPECT_EQ(dialog.AlarmConfig & 3, 2);
    EXPECT_EQ(dialog.RelayForOpenCircuit, 1);
    EXPECT_TRUE(driver->Click(kRelayDisabled));
    EXPECT_EQ(dialog.RelayForOpenCircuit, 0);
}

TEST_F(ConfigParFixture, OutputSignalBoxesPresetTheirRange)
{
    record.Out2Min = 4;
    Open();
    // Switching output 2 to voltage resets its span to 0-10 V and type 15, dropping the record's
    // 4. Current restores 20 mA and type 20.
    EXPECT_TRUE(driver->Click(kOut2Voltage));
    EXPECT_EQ(Text(kOut2Min), "0");
    EXPECT_EQ(Text(kOut2Max), "10");
    EXPECT_EQ(Text(kOut2Unit), "V");
    EXPECT_FALSE(driver->Checked(kOut2Current));
    EXPECT_EQ(dialog.Out2Flags & 0x20, 0);
    EXPECT_EQ(dialog.Out2Type, 15);
    EXPECT_TRUE(driver->Click(kOut2Current));
    EXPECT_EQ(Text(kOut2Max), "20");
    EXPECT_EQ(Text(kOut2Unit), "mA");
    EXPECT_EQ(dialog.Out2Type, 20);
    // Inverse sets bit 6 of the output flags, and 60 Hz sets bit 7 of InputConfig and unchecks 50
    // Hz.
    EXPECT_TRUE(driver->Click(kInverse));
    EXPECT_TRUE(dialog.Out2Flags & 0x40);
    EXPECT_TRUE(driver->Click(kFrequency60));
    EXPECT_TRUE(dialog.InputConfig & 0x80);
    EXPECT_FALSE(driver->Checked(kFrequency50));
}

TEST_F(ConfigParFixture, OutputHoldMakesTheOpenCircuitValuesReadOnly)
{
    record.InputConfig = 0x05;
    record.SensorConfig = 5 << 5;
    record.InputHigh = 2000;
    Open(kKvt);
    EXPECT_TRUE(Editable(kOut2OpenCircuit));
    EXPECT_TRUE(Editable(kOut1OpenCircuit));
    // Hold sets bit 2 of AlarmConfig and locks both open-circuit values; to-value unlocks them
    // again.
    EXPECT_TRUE(driver->Click(kOutputHold));
    EXPECT_FALSE(Editable(kOut2OpenCircuit));
    EXPECT_FALSE(Editable(kOut1OpenCircuit));
    EXPECT_TRUE(dialog.AlarmConfig & 0x04);
    EXPECT_TRUE(driver->Click(kOutputToValue));
    EXPECT_TRUE(Editable(kOut2OpenCircuit));
    EXPECT_TRUE(Editable(kOut1OpenCircuit));
    // Output 1 voltage clears bit 7 of the flags and presets 10 V with type 15.
    EXPECT_TRUE(driver->Click(kOut1Voltage));
    EXPECT_EQ(Text(kOut1Max), "10");
    EXPECT_EQ(Text(kOut1Unit), "V");
    EXPECT_EQ(dialog.Out1Type, 15);
    EXPECT_EQ(dialog.Out2Flags & 0x80, 0);
}

// ---- OK ---------------------------------------------------------------------------------------

TEST_F(ConfigParFixture, AFieldThatCannotBeTakenStopsOkWithOneMessage)
{
    record.InputConfig = 0x41;
    record.InputLow = 4;
    record.InputHigh = 20;
    // Text, nan and inf are all refused, and 1e39 lies beyond float range. An empty field counts
    // as not a number too. Focus goes to the upper limit in each case.
    for (const char* typed : {"abc", "nan", "inf", "1e39", ""}) {
        SCOPED_TRACE(typed);
        Open();
        prompter.Clear();
        ASSERT_TRUE(driver->Type(kUpperLimit, typed));
        ASSERT_TRUE(driver->Type(kLowerLimit, "30"));  // would fail the checks as well
        EXPECT_TRUE(driver->PressOk());
        EXPECT_TRUE(driver->IsOpen());
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_EQ(prompter.Boxes()[0].text, ui::exchange_texts::kNotANumber);
        EXPECT_EQ(driver->GetControls().Focus(), kUpperLimit);
    }
}

TEST_F(ConfigParFixture, AFailedCheckKeepsTheDialogOpen)
{
    Open();
    // The default upper limit is 5, so a lower limit of 5 leaves no span. A stop box keeps the
    // dialog open until a valid 0 is typed.
    ASSERT_TRUE(driver->Type(kLowerLimit, "5"));
    EXPECT_TRUE(driver->PressOk());
    EXPECT_TRUE(driver->IsOpen());
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].caption, "LIMITS NOT ALLOWED!");
    EXPECT_EQ(prompter.Boxes()[0].icon, ui::Icon::Stop);
    ASSERT_TRUE(driver->Type(kLowerLimit, "0"));
    EXPECT_TRUE(driver->PressOk());
    EXPECT_FALSE(driver->IsOpen());
    EXPECT_EQ(driver->Result(), ui::kIdOk);
}

TEST_F(ConfigParFixture, TypeBInternalIsStoredAsExternal)
{
    Open();
    // Type B internal closes with one box captioned for it. The shown connection stays internal,
    // while the stored connection code is 1, external.
    ASSERT_TRUE(driver->Select(kMeasuredVariableList, kTemperature));
    EXPECT_TRUE(driver->PressOk());
    EXPECT_FALSE(driver->IsOpen());
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].caption, "Thermocouple Type B (internal)");
    EXPECT_EQ(Chosen(kConnectionList), "With thermocouple (internal comp)");
    link::ConfigRecord out = record;
    dialog.StoreInto(out);
    EXPECT_EQ(link::ConnectionCode(out), 1);
    EXPECT_EQ(link::SensorCode(out), 1);
}

TEST_F(ConfigParFixture, MillivoltRecordIsConfirmedUnchanged)
{
    record.InputConfig = 0x00;
    record.InputLow = 0;
    record.InputHigh = 100;
    // A millivolt record, range flag clear, confirms as it is. A 0 to 5 mV span is then refused
    // with the message worded in volts, 0.006 V.
    Open();
    EXPECT_TRUE(driver->PressOk());
    EXPECT_FALSE(driver->IsOpen()) << (prompter.Boxes().empty() ? "" : prompter.Boxes()[0].text);
    link::ConfigRecord out = record;
    dialog.StoreInto(out);
    EXPECT_EQ(out.InputHigh, 100.0f);
    EXPECT_FALSE(link::RangeFlag(out));
    // Millivolts below the smallest span are refused with the volt message.
    Open();
    ASSERT_TRUE(driver->Type(kUpperLimit, "5"));
    EXPECT_TRUE(driver->PressOk());
    EXPECT_TRUE(driver->IsOpen());
    ASSERT_FALSE(prompter.Boxes().empty());
    EXPECT_EQ(prompter.Boxes().back().text, "Minimum Span allowed is 0.006 V");
}

TEST_F(ConfigParFixture, OpeningAndOkKeepTheLimitsAsTyped)
{
    record.InputConfig = 0x41;
    record.InputLow = 0.7f;
    record.InputHigh = 20.3f;
    Open();
    // Limits of 0.7 and 20.3 are shown with one decimal and stored back as the same floats.
    EXPECT_EQ(Text(kLowerLimit), "0.7");
    EXPECT_EQ(Text(kUpperLimit), "20.3");
    EXPECT_TRUE(driver->PressOk());
    link::ConfigRecord out = record;
    dialog.StoreInto(out);
    EXPECT_EQ(out.InputLow, 0.7f);
    EXPECT_EQ(out.InputHigh, 20.3f);
}

TEST_F(ConfigParFixture, StoredCodesBelongTogether)
{
    // A resistance record that still carries a thermocouple code.
    record.InputConfig = 0x05;
    record.SensorConfig = (2 << 5) | 4;
    record.InputHigh = 100;
    Open();
    EXPECT_TRUE(driver->PressOk());
    ASSERT_FALSE(driver->IsOpen());
    link::ConfigRecord out = record;
    dialog.StoreInto(out);
    // OK stores a resistance record with sensor 0, keeping connection 2 and input code 5, and
    // writes both variable fields as resistance.
    EXPECT_EQ(link::SensorCode(out), 0);
    EXPECT_EQ(link::ConnectionCode(out), 2);
    EXPECT_EQ(link::InputCode(out), 5);
    EXPECT_EQ(out.MeasuredVariable, kResistance);
    EXPECT_EQ(out.MeasuredVariableCopy, kResistance);

    // Input code 4 is stored as the code of the variable shown.
    record.InputConfig = 0x44;
    record.SensorConfig = 0x24;
    // A MeasuredVariableCopy of 1 shows current, so code 4 is stored as 1 and the sensor byte 0x24
    // is cleared.
    record.MeasuredVariableCopy = 1;
    record.InputLow = 4;
    record.InputHigh = 20;
    Open();
    EXPECT_TRUE(driver->PressOk());
    ASSERT_FALSE(driver->IsOpen());
    dialog.StoreInto(out);
    EXPECT_EQ(link::InputCode(out), 1);
    EXPECT_EQ(out.SensorConfig, 0);
}

TEST_F(ConfigParFixture, ValuesOfFieldsNotInUseAreNotChecked)
{
    record.InputConfig = 0x02;
    record.SensorConfig = (7 << 5) | 4;  // internal compensation, no reference
    record.InputHigh = 400;
    // Reference 99 and lead 50 sit in rows not in use for internal compensation, so OK passes
    // without a box.
    record.ReferenceTemperature = 99;
    record.LeadResistance = 50;
    Open();
    EXPECT_TRUE(driver->PressOk());
    EXPECT_FALSE(driver->IsOpen());
    EXPECT_TRUE(prompter.Boxes().empty());
}

}  // namespace
