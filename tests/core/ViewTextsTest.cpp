/*
 * Tests that TextBuilder turns a ConfigRecord into the configuration form's texts, label id by
 * label id, and that the form layout and dialog template carry the same labels. Each case starts
 * from a record with document defaults and edits a few fields. It then calls Show, which runs
 * Rebuild and then ApplyShown on the record. Some tests keep one builder across several repaints,
 * because some labels keep the previous repaint's text when a code is not recognised. The codes
 * are packed into bytes. InputConfig uses its low three bits for the input, bits 3 to 5 for the
 * characteristic, bit 6 for the range and bit 7 for the frequency. SensorConfig uses its low five
 * bits for the sensor and its top three for the connection.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "link/ConfigRecord.h"
#include "view/FormLayout.h"
#include "view/ViewTexts.h"

using namespace q318;

using namespace view;
using link::ConfigRecord;

namespace {

using Expected = std::vector<std::pair<int, std::string>>;

// Every case differs from a new document only in what its set-up writes; the texts these defaults
// give are listed in full in FreshDocumentInViewOrder.
ConfigRecord FreshDocument()
{
    ConfigRecord r;
    ApplyDocumentDefaults(r);
    return r;
}

// Shown as the window shows the document's record: rebuilt, then what showing does to it.
const DisplayTexts& Show(TextBuilder& builder, ConfigRecord& record)
{
    // Rebuild runs before ApplyShown, so the texts come from the record as the caller left it;
    // whatever ApplyShown writes back, such as DeviceChanged going to 0, is then visible in the
    // caller's record.
    const DisplayTexts& texts = builder.Rebuild(record);
    ApplyShown(record);
    return texts;
}

// Only the listed ids are checked, so a case names just the labels its set-up affects; the failure
// message carries the case name and the label id.
void ExpectTexts(const TextBuilder& builder, const Expected& expected, const std::string& what)
{
    for (const auto& [id, text] : expected)
        EXPECT_EQ(builder.Text(id), text) << what << ", label " << id;
}

// One table row: name tags failures, setUp edits a fresh record, and expected lists the (label id,
// text) pairs to check.
struct Case {
    const char* name;
    std::function<void(ConfigRecord&)> setUp;
    Expected expected;
};

void RunCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        // Each case gets its own record and builder, so no label text carries over from an earlier
        // case; carry-over is tested separately with a shared builder.
        ConfigRecord record = FreshDocument();
        c.setUp(record);
        TextBuilder builder;
        Show(builder, record);
        ExpectTexts(builder, c.expected, c.name);
    }
}

// Dash text shown for labels that do not apply to the record.
const std::string D = "---";

}  // namespace

TEST(ViewTexts, FreshDocumentInViewOrder)
{
    ConfigRecord record = FreshDocument();
    TextBuilder builder;
    const DisplayTexts& texts = Show(builder, record);
    // The whole list is compared, so both the order of the 29 labels and their texts must match.
    const DisplayTexts expected = {
        {1198, "0.0 V"}, {1199, "5.0 V"}, {1201, "0.00 mA"}, {1202, "20.00 mA"},
        {1203, "Voltage"}, {1204, D}, {1205, D}, {1219, D}, {1206, D}, {1207, D},
        {1220, "50 Hz"}, {1208, "Not Used."}, {1209, D}, {1210, D}, {1211, D}, {1212, D},
        {1213, D}, {1214, D}, {1215, "0.7 S"}, {1216, "0 %"}, {1217, D}, {1218, D},
        {1223, D}, {1222, D}, {1221, D}, {1224, D}, {1259, D}, {1260, D}, {1225, D},
    };
    EXPECT_EQ(texts, expected);
    // The input unit carries a leading space and the output unit does not.
    EXPECT_EQ(builder.InputUnit(), " V");
    EXPECT_EQ(builder.OutputUnit(), "mA");
}

TEST(ViewTexts, CliListingIsOneTabbedLinePerLabel)
{
    ConfigRecord record = FreshDocument();
    TextBuilder builder;
    const std::string listing = FormatTextsForCli(Show(builder, record));
    // Each label becomes id, tab, text and newline, in the same order as the view; the empty list
    // below gives an empty string.
    EXPECT_EQ(listing,
              "1198\t0.0 V\n1199\t5.0 V\n1201\t0.00 mA\n1202\t20.00 mA\n1203\tVoltage\n"
              "1204\t---\n1205\t---\n1219\t---\n1206\t---\n1207\t---\n1220\t50 Hz\n"
              "1208\tNot Used.\n1209\t---\n1210\t---\n1211\t---\n1212\t---\n1213\t---\n"
              "1214\t---\n1215\t0.7 S\n1216\t0 %\n1217\t---\n1218\t---\n1223\t---\n"
              "1222\t---\n1221\t---\n1224\t---\n1259\t---\n1260\t---\n1225\t---\n");
    EXPECT_EQ(FormatTextsForCli({}), "");
}

TEST(ViewTexts, EachInputCode)
{
    // Input codes 0, 1, 2, 3 and 5 appear here with bit 6 (0x40) set, except in the first case,
    // where a clear range bit turns " V" into "mV" with no space.
    RunCases({
        {"voltage, range flag clear", [](ConfigRecord& r) { r.InputConfig = 0x00; },
         {{1203, "Voltage"}, {1198, "0.0mV"}, {1199, "5.0mV"}}},
        {"current",
         [](ConfigRecord& r) {
             // The current input dashes the reference temperature, lead resistance, open-circuit
             // value and relay labels even though values are set for them.
             r.InputConfig = 0x41;
             r.AlarmConfig = 1;
             r.ReferenceTemperature = 20.0f;
             r.LeadResistance = 3.0f;
         },
         {{1203, "Current"}, {1198, "0.0 mA"}, {1199, "5.0 mA"}, {1206, D}, {1207, D},
          {1218, D}, {1204, D}, {1217, D}}},
        {"temperature, Pt 100 3-wire",
         [](ConfigRecord& r) {
             r.InputConfig = 0x42;
             // (3 << 5) | 17 = 113: connection 3 and sensor 17 give "Pt 100 (3-Wire connection)";
             // the range takes " Deg C" and InputHigh 250 shows as "250.0".
             r.SensorConfig = (3 << 5) | 17;
             r.ReferenceTemperature = 23.0f;
             r.LeadResistance = 5.0f;
             r.InputHigh = 250.0f;
         },
         {{1203, "Temperature"}, {1204, "Pt 100 (3-Wire connection)"}, {1206, D}, {1207, D},
          {1198, "0.0 Deg C"}, {1199, "250.0 Deg C"}, {1217, "0.000"}, {1218, "Disabled"}}},
        {"average of two type K",
         [](ConfigRecord& r) {
             r.InputConfig = 0x43;
             // (1 << 5) | 4 = 36: connection 1 appends "-External Comp", the average input
             // prefixes " 2*", and only this connection shows ReferenceTemperature ("23.00 Deg
             // C").
             r.SensorConfig = (1 << 5) | 4;
             r.LeadResistance = 2.0f;
             r.ReferenceTemperature = 23.0f;
         },
         {{1203, "Average Temperature"}, {1204, " 2*Type K-External Comp"},
          {1206, "23.00 Deg C"}, {1207, D}, {1198, "0.0 Deg C"}}},
        // A resistance has sensor code 0, which dashes the sensor before the connection.
        {"resistance transmitter WF",
         [](ConfigRecord& r) {
             r.InputConfig = 0x45;
             r.SensorConfig = 5 << 5;
             // 5 << 5 = 160: connection 5 with sensor 0 gives "---WF" and adds " transmitter" to
             // the variable; InputHigh shows one decimal with " Ohm".
             r.InputHigh = 25000.0f;
         },
         {{1203, "Resistance transmitter"}, {1204, "---WF"}, {1206, D}, {1207, D},
          {1199, "25000.0 Ohm"}}},
        {"resistance 2-wire",
         [](ConfigRecord& r) {
             r.InputConfig = 0x45;
             r.SensorConfig = 2 << 5;
             // Connection 2 shows LeadResistance with one decimal (12.34 gives "12.3 Ohm") and
             // dashes the reference temperature.
             r.LeadResistance = 12.34f;
             r.ReferenceTemperature = 20.0f;
         },
         {{1203, "Resistance"}, {1204, "--- (2-Wire connection)"}, {1207, "12.3 Ohm"},
          {1206, D}}},
    });
}

TEST(ViewTexts, EachSensorCode)
{
    // Connection code 0 adds nothing, so only the sensor part shows.
    for (int code = 0; code < 32; ++code) {
        ConfigRecord record = FreshDocument();
        record.InputConfig = 0x42;
        record.SensorConfig = static_cast<link::byte>(code);
        TextBuilder builder;
        Show(builder, record);
        // Codes 1 to 10 take the matching letter of "BEJKLNRSTU" after " Type ", for example code
        // 4 gives " Type K". The Pt and Ni names have no leading space. Codes 11 to 16, 20 and 24
        // to 31 show a single space.
        std::string expected = " ";  // codes the form has no name for
        if (code == 0)
            expected = D;
        else if (code <= 10)
            expected = std::string(" Type ") + "BEJKLNRSTU"[code - 1];
        else if (code >= 17 && code <= 19)
            expected = code == 17 ? "Pt 100" : code == 18 ? "Pt 500" : "Pt 1000";
        else if (code >= 21 && code <= 23)
            expected = code == 21 ? "Ni 100" : code == 22 ? "Ni 500" : "Ni 1000";
        EXPECT_EQ(builder.Text(1204), expected) << "sensor code " << code;
    }
}

TEST(ViewTexts, EachConnectionCode)
{
    struct Row {
        int code;
        const char* sensor;
        const char* variable;
        const char* reference;
        const char* lead;
    };
    // The sensor stays type K (code 4) while the connection varies. The reference temperature
    // shows only for codes 0 and 1, the lead resistance only for code 2, and codes 5 and 6 make
    // the variable "Temperature transmitter".
    const Row rows[] = {
        {0, " Type K", "Temperature", "20.00 Deg C", "---"},
        {1, " Type K-External Comp", "Temperature", "20.00 Deg C", "---"},
        {2, " Type K (2-Wire connection)", "Temperature", "---", "3.0 Ohm"},
        {3, " Type K (3-Wire connection)", "Temperature", "---", "---"},
        {4, " Type K (4-Wire connection)", "Temperature", "---", "---"},
        {5, " Type KWF", "Temperature transmitter", "---", "---"},
        {6, " Type KWF-DIN", "Temperature transmitter", "---", "---"},
        {7, " Type K-Internal Comp", "Temperature", "---", "---"},
    };
    for (const Row& row : rows) {
        ConfigRecord record = FreshDocument();
        record.InputConfig = 0x42;
        // For example, code 2 gives (2 << 5) | 4 = 68.
        record.SensorConfig = static_cast<link::byte>((row.code << 5) | 4);
        record.ReferenceTemperature = 20.0f;
        record.LeadResistance = 3.0f;
        TextBuilder builder;
        Show(builder, record);
        const std::string what = "connection code " + std::to_string(row.code);
        ExpectTexts(builder,
                    {{1204, row.sensor}, {1203, row.variable}, {1206, row.reference},
                     {1207, row.lead}},
                    what);
    }
}

TEST(ViewTexts, EachCharacteristicCode)
{
    struct Row {
        int code;
        const char* function;
        const char* scaling;
        const char* variable;
    };
    // Characteristic 1 appends " Non-linearized" to the variable, 2 and 3 fill the function label,
    // 4 and 5 fill the scaling label, and 6 and 7 change nothing; the input range stays "0.0 V"
    // throughout.
    const Row rows[] = {
        {0, "---", "---", "Voltage"},
        {1, "---", "---", "Voltage Non-linearized"},
        {2, "Square root", "---", "Voltage"},
        {3, "X to Power 3 by 2", "---", "Voltage"},
        {4, "---", "Linearized", "Voltage"},
        {5, "---", "Squared", "Voltage"},
        {6, "---", "---", "Voltage"},
        {7, "---", "---", "Voltage"},
    };
    for (const Row& row : rows) {
        ConfigRecord record = FreshDocument();
        // For example, code 3 gives 0x40 | 0x18 = 0x58.
        record.InputConfig = static_cast<link::byte>(0x40 | (row.code << 3));
        TextBuilder builder;
        Show(builder, record);
        ExpectTexts(builder, {{1205, row.function}, {1219, row.scaling}, {1203, row.variable},
                              {1198, "0.0 V"}},
                    "characteristic " + std::to_string(row.code));
    }
}

TEST(ViewTexts, FrequencyOpenCircuitAndRelay)
{
    // These labels are exercised on a resistance input with connection 3, because the current
    // input dashes them.
    auto resistance = [](ConfigRecord& r) {
        r.InputConfig = 0x45;
        r.SensorConfig = 3 << 5;
    };
    // 0xC0 adds bit 7 to the default 0x40 and selects 60 Hz. AlarmConfig 1, 2 and 4 give
    // energized, de-energized and output hold, and output hold also dashes the relay label. The
    // start-up value is cut toward zero, so -3.7 shows "-3 %", not "-4 %".
    RunCases({
        {"60 Hz", [](ConfigRecord& r) { r.InputConfig = 0xC0; }, {{1220, "60 Hz"}}},
        {"relay energized",
         [&](ConfigRecord& r) { resistance(r); r.AlarmConfig = 1; }, {{1218, "Energized"}}},
        {"relay de-energized",
         [&](ConfigRecord& r) { resistance(r); r.AlarmConfig = 2; }, {{1218, "Deenergized"}}},
        {"open-circuit value",
         [&](ConfigRecord& r) { resistance(r); r.Out2OpenCircuitValue = 110.0f; },
         {{1217, "110.000"}, {1225, D}}},
        {"output hold, universal transducer",
         [&](ConfigRecord& r) { resistance(r); r.AlarmConfig = 4; },
         {{1217, "Output hold"}, {1225, D}, {1218, "Disabled"}}},
        {"start-up value cut toward zero",
         [](ConfigRecord& r) { r.Out2StartupValue = -3.7f; }, {{1216, "-3 %"}}},
    });
}

TEST(ViewTexts, InputRangeIsCutToTenths)
{
    // The range is cut, not rounded: 99.99 gives "99.9" (rounding would give "100.0"), and -0.05
    // cuts to 0.0 without a sign.
    RunCases({
        {"99.99", [](ConfigRecord& r) { r.InputLow = 99.99f; r.InputHigh = -12.34f; },
         {{1198, "99.9 V"}, {1199, "-12.3 V"}}},
        {"-0.05 shows no minus sign", [](ConfigRecord& r) { r.InputLow = -0.05f; },
         {{1198, "0.0 V"}}},
    });
}

TEST(ViewTexts, OutputTwoSignalAndDirection)
{
    // Out2Flags 0x20 selects mA and 0x00 selects V; adding 0x40 (inverse) swaps which of Out2Min
    // and Out2Max is shown as low and high.
    RunCases({
        {"current direct",
         [](ConfigRecord& r) { r.Out2Flags = 0x20; r.Out2Min = 4.0f; r.Out2Max = 20.0f; },
         {{1201, "4.00 mA"}, {1202, "20.00 mA"}}},
        {"current inverse shows the maximum low",
         [](ConfigRecord& r) { r.Out2Flags = 0x60; r.Out2Min = 4.0f; r.Out2Max = 20.0f; },
         {{1201, "20.00 mA"}, {1202, "4.00 mA"}}},
        {"voltage direct",
         [](ConfigRecord& r) { r.Out2Flags = 0x00; r.Out2Min = 0.0f; r.Out2Max = 10.0f; },
         {{1201, "0.00 V"}, {1202, "10.00 V"}}},
    });
}

TEST(ViewTexts, TripCodesWithTheirValues)
{
    struct Row {
        int code;
        const char* type;
        const char* relay;
        const char* led;
    };
    // Codes 4 to 7 are low alarms and 8 to 11 high alarms. Within each group, bit 1 (value 2)
    // selects the energized relay text and bit 0 turns the LED ON.
    const Row rows[] = {
        {4, "Low Alarm.", "Denergized", "OFF"},  {5, "Low Alarm.", "Denergized", "ON"},
        {6, "Low Alarm.", "Energized", "OFF"},   {7, "Low Alarm.", "Energized", "ON"},
        {8, "High Alarm.", "Denergized", "OFF"}, {9, "High Alarm.", "Denergized", "ON"},
        {10, "High Alarm.", "Energized", "OFF"}, {11, "High Alarm.", "Energized", "ON"},
    };
    for (const Row& row : rows) {
        // The LED label shows only for input codes 0 and 1 and is dashed for 2 and 5. The trip
        // values come from the defaults, except DeenergizingDelay 2.0, which gives "2.000 s".
        for (int inputCode : {0, 1, 2, 5}) {
            ConfigRecord record = FreshDocument();
            record.InputConfig = static_cast<link::byte>(0x40 | inputCode);
            record.TripPointType = static_cast<link::byte>(row.code);
            record.DeenergizingDelay = 2.0f;
            TextBuilder builder;
            Show(builder, record);
            const bool led = inputCode == 0 || inputCode == 1;
            ExpectTexts(builder,
                        {{1208, row.type}, {1214, row.relay}, {1213, led ? row.led : D},
                         {1209, "50.000   %"}, {1210, "0.500  %"}, {1211, "1.000 s"},
                         {1212, "2.000 s"}},
                        "trip " + std::to_string(row.code) + " input " + std::to_string(inputCode));
        }
    }
}

TEST(ViewTexts, TripCodeZeroDashesTheValues)
{
    ConfigRecord record = FreshDocument();
    TextBuilder builder;
    // Showing code 9 first fills the labels, so code 0 has to dash texts that an earlier repaint
    // set.
    record.TripPointType = 9;
    Show(builder, record);
    record.TripPointType = 0;
    Show(builder, record);
    ExpectTexts(builder, {{1208, "Not Used."}, {1214, D}, {1213, D}, {1210, D}, {1209, D},
                          {1212, D}, {1211, D}},
                "trip 0");
}

TEST(ViewTexts, UnknownTripCodesKeepTheLastTypeRelayAndLed)
{
    // Codes outside 0 and 4 to 11 leave type, relay and LED as code 9 left them, while the trip
    // point value itself still follows the record (40 gives "40.000   %").
    for (int code : {1, 2, 3, 12, 15, 255}) {
        ConfigRecord record = FreshDocument();
        TextBuilder builder;
        record.TripPointType = 9;
        Show(builder, record);
        record.TripPointType = static_cast<link::byte>(code);
        record.TripPoint = 40.0f;
        Show(builder, record);
        ExpectTexts(builder, {{1208, "High Alarm."}, {1214, "Denergized"}, {1213, "ON"},
                              {1209, "40.000   %"}},
                    "trip " + std::to_string(code));
    }
    // Before any known code the labels are still empty.
    ConfigRecord record = FreshDocument();
    // With a fresh builder there is no earlier text to keep, so these labels are empty strings,
    // not dashes.
    record.TripPointType = 2;
    TextBuilder builder;
    Show(builder, record);
    ExpectTexts(builder, {{1208, ""}, {1214, ""}, {1213, ""}}, "first repaint");
}

TEST(ViewTexts, RelayModeThreeKeepsTheLastRelayText)
{
    ConfigRecord record = FreshDocument();
    record.InputConfig = 0x45;
    record.SensorConfig = 3 << 5;
    record.AlarmConfig = 2;
    TextBuilder builder;
    Show(builder, record);
    // AlarmConfig 3 matches no relay text, so label 1218 keeps what the previous repaint showed.
    record.AlarmConfig = 3;
    Show(builder, record);
    EXPECT_EQ(builder.Text(1218), "Deenergized");
}

TEST(ViewTexts, UnknownInputCodesKeepTheLastVariableWithoutGrowing)
{
    ConfigRecord record = FreshDocument();
    record.InputConfig = 0x42;
    // (5 << 5) | 17: Pt 100 with the transmitter connection, so the first repaint sets a
    // temperature variable with " transmitter".
    record.SensorConfig = (5 << 5) | 17;
    TextBuilder builder;
    Show(builder, record);
    for (int code : {4, 6, 7}) {
        // Non-linear and a transmitter connection both append to the measured variable.
        record.InputConfig = static_cast<link::byte>(0x08 | code);
        // Three repaints check that the suffixes are added to the kept base word on each repaint,
        // not to the previous repaint's full text, so the variable does not grow.
        for (int repaint = 0; repaint < 3; ++repaint)
            Show(builder, record);
        ExpectTexts(builder, {{1203, "Temperature Non-linearized transmitter"},
                              {1198, "0.0 Deg C"}, {1204, "Pt 100WF"}},
                    "input code " + std::to_string(code));
        EXPECT_EQ(builder.InputUnit(), " Deg C");
    }
}

TEST(ViewTexts, UnknownInputCodeOnTheFirstRepaint)
{
    ConfigRecord record = FreshDocument();
    // An unknown input on the first repaint has no earlier variable or unit to keep, so the
    // variable is empty and the range shows bare numbers.
    record.InputConfig = 0x04;
    TextBuilder builder;
    Show(builder, record);
    ExpectTexts(builder, {{1203, ""}, {1198, "0.0"}, {1199, "5.0"}}, "input code 4");
}

TEST(ViewTexts, TapPositionTransducerColumns)
{
    // The tap position transducer fills the output 1 column (1221 to 1225) and the tap labels,
    // which stay dashed for the default device.
    auto kvt = [](ConfigRecord& r) {
        r.DeviceType = link::kKvt;
        r.InputConfig = 0x45;
        r.SensorConfig = 5 << 5;
        r.Out1Min = 4.0f;
        r.Out1Max = 20.0f;
        r.Out1StartupValue = 5.9f;
        r.Out1OpenCircuitValue = 110.0f;
    };
    // MaxTap 152 shows "25" and "1", and 25 shows "25" and "0". Out2Flags bit 7 makes output 1
    // read mA instead of V. Out1StartupValue 5.9 is cut to "5 %".
    RunCases({
        {"lowest tap 1",
         [&](ConfigRecord& r) { kvt(r); r.MaxTap = 152; r.Out2Flags = 0xA0; },
         {{1259, "25"}, {1260, "1"}, {1221, "4.00 mA"}, {1222, "20.00 mA"}, {1224, "5 %"},
          {1223, "0.7 S"}, {1225, "110.000"}}},
        {"lowest tap 0, output 1 voltage",
         [&](ConfigRecord& r) { kvt(r); r.MaxTap = 25; r.Out2Flags = 0x20; },
         {{1259, "25"}, {1260, "0"}, {1221, "4.00 V"}, {1222, "20.00 V"}}},
        {"inverse applies to both outputs",
         [&](ConfigRecord& r) {
             kvt(r);
             // 0xE0 sets inverse, so both output columns swap their low and high texts.
             r.Out2Flags = 0xE0;
             r.Out2Min = 0.0f;
             r.Out2Max = 20.0f;
         },
         {{1221, "20.00 mA"}, {1222, "4.00 mA"}, {1201, "20.00 mA"}, {1202, "0.00 mA"}}},
        {"output hold", [&](ConfigRecord& r) { kvt(r); r.AlarmConfig = 4; },
         {{1225, "Output hold"}, {1217, "Output hold"}}},
    });
}

TEST(ViewTexts, TapPositionTransducerForcesTheTripPointOff)
{
    ConfigRecord record = FreshDocument();
    record.DeviceType = link::kKvt;
    record.InputConfig = 0x45;
    record.TripPointType = 9;
    // A copy taken before showing lets the test check that ApplyShown writes back only
    // TripPointType = 0.
    ConfigRecord before = record;
    TextBuilder builder;
    Show(builder, record);
    EXPECT_EQ(record.TripPointType, 0);
    EXPECT_EQ(builder.Text(1208), "Not Used.");
    EXPECT_EQ(builder.Text(1209), D);
    before.TripPointType = 0;
    EXPECT_EQ(record, before);  // nothing else written back

    // The universal device (default DeviceType) keeps trip type 9, and its record is left exactly
    // as it was.
    ConfigRecord universal = FreshDocument();
    universal.TripPointType = 9;
    const ConfigRecord untouched = universal;
    Show(builder, universal);
    EXPECT_EQ(universal, untouched);
}

TEST(ViewTexts, PresetPageShownOnceForTheTapPositionTransducer)
{
    ConfigRecord record = FreshDocument();
    record.DeviceType = link::kKvt;
    // DeviceChanged = 1 makes this repaint show a fixed preset page instead of the record. That
    // page uses three decimals with "Ohm" and no space, "0%" with no space, and an empty
    // lead-resistance label. Showing clears the flag.
    record.DeviceChanged = 1;
    TextBuilder builder;
    const DisplayTexts expected = {
        {1198, "0.000Ohm"}, {1199, "25000.000Ohm"}, {1201, "0.00 mA"}, {1202, "20.00 mA"},
        {1203, "Resistance transmitter"}, {1204, " WF"}, {1205, D}, {1219, D}, {1206, D},
        {1207, ""}, {1220, "50 Hz"}, {1208, "Not Used."}, {1209, D}, {1210, D}, {1211, D},
        {1212, D}, {1213, D}, {1214, D}, {1215, "0.7 S"}, {1216, "0%"}, {1217, "0.000"},
        {1218, "Disabled"}, {1223, "0.7 S"}, {1222, "20.00 mA"}, {1221, "0.00 mA"},
        {1224, "0%"}, {1259, "25"}, {1260, "0"}, {1225, D},
    };
    EXPECT_EQ(Show(builder, record), expected);
    EXPECT_EQ(record.DeviceChanged, 0);
    EXPECT_EQ(builder.InputUnit(), "Ohm");

    // The next repaint shows the record (a fresh document's voltage input).
    Show(builder, record);
    EXPECT_EQ(builder.Text(1203), "Voltage");
    EXPECT_EQ(builder.Text(1207), D);
}

TEST(ViewTexts, PresetPageOfTheSecondModelKeepsTheOutputOneColumn)
{
    ConfigRecord record = FreshDocument();
    record.DeviceType = link::kKvt;
    record.Out1Min = 4.0f;
    TextBuilder builder;
    Show(builder, record);
    // A resistance input with a 2-wire connection fills the lead-resistance label on this repaint,
    // so the preset page below can be seen to keep it.
    record.LeadResistance = 7.0f;
    record.InputConfig = 0x45;
    record.SensorConfig = 2 << 5;
    Show(builder, record);
    ASSERT_EQ(builder.Text(1207), "7.0 Ohm");

    // For this model the preset page keeps the lead-resistance text from the previous repaint. It
    // shows output 1's column from the record (Out1Min 4 as "4.00 V") and dashes the tap-only
    // labels.
    record.DeviceType = link::kHx40b;
    record.DeviceChanged = 1;
    Show(builder, record);
    ExpectTexts(builder, {{1207, "7.0 Ohm"}, {1221, "4.00 V"}, {1224, "0 %"},
                          {1259, D}, {1260, D}, {1225, D}, {1203, "Resistance transmitter"}},
                "second model preset page");
}

TEST(ViewTexts, GarbageValuesNeverBreakTheBuilder)
{
    ConfigRecord record = FreshDocument();
    record.DeviceType = link::kKvt;
    // NaN, FLT_MAX, infinity and -3e30 are fed in to check that formatting still yields a text for
    // each label.
    record.InputLow = std::numeric_limits<float>::quiet_NaN();
    record.InputHigh = std::numeric_limits<float>::max();
    record.Out2StartupValue = std::numeric_limits<float>::infinity();
    record.Out1StartupValue = -3e30f;
    record.TripPointType = 200;
    TextBuilder builder;
    Show(builder, record);
    // The infinite start-up value shows as the smallest int before " %", and FLT_MAX is printed in
    // full digits before the " V" unit.
    EXPECT_EQ(builder.Text(1216), std::to_string(std::numeric_limits<int>::min()) + " %");
    EXPECT_EQ(builder.Text(1199).substr(0, 4), "3402");
    EXPECT_EQ(builder.Text(1199).substr(builder.Text(1199).size() - 2), " V");

    // Every code byte combination gives the 29 labels in order.
    for (int input = 0; input < 256; ++input) {
        for (int sensor = 0; sensor < 256; sensor += 3) {
            record.InputConfig = static_cast<link::byte>(input);
            record.SensorConfig = static_cast<link::byte>(sensor);
            record.AlarmConfig = static_cast<link::byte>(sensor);
            record.TripPointType = static_cast<link::byte>(input);
            record.DeviceType = input % 4;
            const DisplayTexts& texts = Show(builder, record);
            ASSERT_EQ(texts.size(), kLabelOrder.size());
            for (std::size_t i = 0; i < texts.size(); ++i)
                ASSERT_EQ(texts[i].id, kLabelOrder[i]);
        }
    }
}

TEST(FormLayout, LabelsAreTheViewsTextsWithThreeHidden)
{
    std::set<int> layoutIds;
    std::set<int> hidden;
    // The layout's ids must equal kLabelOrder as a set, and exactly three labels are hidden.
    for (const auto& label : kConfigurationForm.labels) {
        layoutIds.insert(label.id);
        if (label.hidden)
            hidden.insert(label.id);
    }
    EXPECT_EQ(layoutIds, std::set<int>(kLabelOrder.begin(), kLabelOrder.end()));
    EXPECT_EQ(hidden, (std::set<int>{1215, 1223, 1219}));
    EXPECT_EQ(kConfigurationForm.sections[2].pictureName, "Analog Output (A)");
    EXPECT_EQ(kConfigurationForm.sections[2].bitmapId, 159);
}

TEST(FormLayout, TemplateCarriesEveryValueLabelInsideTheForm)
{
    // The dialog must hold each layout label as a static control at the layout's position, with
    // its hidden flag matching, and every control must have a positive width and fit inside the
    // form.
    const ui::DialogTemplate& form = ConfigurationFormTemplate();
    EXPECT_EQ(form.id, 101);
    EXPECT_EQ(form.width, 485);
    EXPECT_EQ(form.height, 382);
    for (const auto& label : kConfigurationForm.labels) {
        const ui::ControlTemplate* control = form.Find(label.id);
        ASSERT_NE(control, nullptr) << label.id;
        EXPECT_EQ(control->kind, ui::ControlKind::Static);
        EXPECT_EQ(control->x, label.x);
        EXPECT_EQ(control->y, label.y);
        EXPECT_EQ(control->Has(ui::kHidden), label.hidden) << label.id;
    }
    const ui::ControlTemplate* picture = form.Find(160);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->kind, ui::ControlKind::Picture);
    EXPECT_EQ(picture->text, "Open Circuit Signaling");
    for (const auto& c : form.controls) {
        EXPECT_GT(c.w, 0) << c.text << " " << c.id;
        EXPECT_LE(c.x + c.w, form.width) << c.text << " " << c.id;
        EXPECT_LE(c.y + c.h, form.height) << c.text << " " << c.id;
    }
    // Output 2's values stop short of output 1's column.
    EXPECT_LT(form.Find(1201)->x + form.Find(1201)->w, form.Find(1221)->x);
}
