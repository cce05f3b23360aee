/*
 * Turns a configuration record into the texts of the configuration form's value labels.
 * TextBuilder starts with one empty text per label in kLabelOrder, and each Rebuild overwrites
 * them. It uses the preset page for a record with a pending device change and the normal page
 * otherwise. The pages write labels through At and also set unit, sensor-count and
 * measured-variable strings that outlive the call, so a code that leaves a label alone keeps the
 * previous repaint's text. ApplyShown is the record-side step after showing, and FormatTextsForCli
 * renders the texts as tab-separated lines.
 */
#include "view/ViewTexts.h"

#include <climits>
#include <cmath>

#include "settings/Catalogue.h"
#include "ui/Format.h"

namespace q318::view {

namespace {

using ui::Format;

// Cut toward zero to tenths; -0.05 must read 0.0, not -0.0.
double CutToTenths(float value)
{
    // Example: 1.27f is about 1.2699999 as a double, times 10 truncates to 12, giving 1.2; -1.27f
    // gives -1.2 because trunc goes toward zero.
    double cut = std::trunc(static_cast<double>(value) * 10.0) / 10.0;
    // -0.0 compares equal to 0.0, so this assignment swaps a negative zero (-0.05 gives
    // trunc(-0.5) = -0.0) for a positive one.
    if (cut == 0.0)
        cut = 0.0;
    return cut;
}

// A float cut to int the way the transducer's PC software always showed it; values an int
// cannot hold (garbage from a file) give the x86 "integer indefinite" instead of undefined
// behaviour.
int TruncToInt(float value)
{
    const double d = value;
    // The bounds are one past each end of int's range, so every value whose truncation fits
    // passes; NaN fails both comparisons and is caught by the negation.
    if (!(d > -2147483649.0 && d < 2147483648.0))
        return INT_MIN;
    return static_cast<int>(d);
}

constexpr int kKvt = link::kKvt;
namespace trip_point_type = link::trip_point_type;
const std::string kDashText(kDash);
// Built once at static initialisation and written unchanged to labels 1215 and 1223.
const std::string kResponseTime = Format("%0.01f", 0.7) + " S";

std::string OutputText(bool current, float value)
{
    return current ? Format("%2.2f mA", value) : Format("%2.2f V", value);
}

}  // namespace

DisplayTexts TextBuilder::MakeEmpty()
{
    // One entry per id in kLabelOrder, so At and Text find every form id and Texts keeps label
    // order.
    DisplayTexts texts;
    texts.reserve(kLabelOrder.size());
    for (int id : kLabelOrder)
        texts.push_back(DisplayText{id, {}});
    return texts;
}

std::string& TextBuilder::At(int id)
{
    // Linear search over the labels; it returns a reference so callers can assign or append in
    // place.
    for (auto& t : texts_)
        if (t.id == id)
            return t.text;
    // Only the builder itself calls this, with the form's ids.
    static std::string unused;
    // Cleared on each miss so text written to an unknown id never shows up on the next miss.
    unused.clear();
    return unused;
}

const std::string& TextBuilder::Text(int id) const
{
    for (const auto& t : texts_)
        if (t.id == id)
            return t.text;
    static const std::string empty;
    return empty;
}

const DisplayTexts& TextBuilder::Rebuild(const link::ConfigRecord& record)
{
    // NormalPage appends to label 1204 for several codes without assigning it first; this reset
    // stops text from earlier repaints from piling up.
    At(1204) = " ";
    if (record.DeviceChanged != 0) {
        PresetPage(record);
    } else {
        NormalPage(record);
    }
    return texts_;
}

void TextBuilder::PresetPage(const link::ConfigRecord& record)
{
    At(1220) = "50 Hz";
    At(1205) = kDashText;
    At(1219) = kDashText;
    At(1218) = "Disabled";
    At(1217) = Format("%2.3f", 0.0);
    // Set here so that a later normal repaint whose input code keeps the name shows Resistance.
    measuredVariableBase_ = "Resistance";
    At(1203) = measuredVariableBase_ + " transmitter";
    At(1206) = kDashText;
    At(1198) = Format("%2.3f", 0.0) + "Ohm";
    At(1199) = Format("%2.3f", 25000.0) + "Ohm";
    At(1204) = " " + std::string("WF");
    At(1202) = Format("%2.2f mA", 20.0);
    At(1201) = Format("%2.2f mA", 0.0);
    At(1208) = "Not Used.";
    for (int id : {1214, 1213, 1210, 1209, 1212, 1211})
        At(id) = kDashText;
    At(1216) = "0%";
    At(1215) = kResponseTime;
    At(1225) = kDashText;
    // Output 1 labels copy the output 2 texts just written, so these lines must stay after them.
    if (record.DeviceType == kKvt) {
        At(1223) = At(1215);
        At(1222) = At(1202);
        At(1221) = At(1201);
        At(1224) = "0%";
        At(1259) = "25";
        At(1260) = "0";
    } else {
        At(1259) = kDashText;
        At(1260) = kDashText;
    }
    inputUnit_ = "Ohm";
}

void TextBuilder::NormalPage(const link::ConfigRecord& record)
{
    const int inputCode = link::InputCode(record);
    const int characteristic = link::CharacteristicCode(record);
    const int relayMode = link::RelayMode(record);
    const bool outputHold = link::OutputsHold(record);

    At(1220) = link::SixtyHertz(record) ? "60 Hz" : "50 Hz";

    At(1205) = characteristic == 2 ? "Square root"
             : characteristic == 3 ? "X to Power 3 by 2"
                                   : kDashText;
    At(1219) = characteristic == 4 ? "Linearized"
             : characteristic == 5 ? "Squared"
                                   : kDashText;

    switch (relayMode) {
    case 0: At(1218) = "Disabled"; break;
    case 1: At(1218) = "Energized"; break;
    case 2: At(1218) = "Deenergized"; break;
    default: break;
    }

    // Replaced just below when outputs hold, and dashed again for input codes 0 and 1.
    At(1217) = Format("%2.3f", record.Out2OpenCircuitValue);
    if (outputHold) {
        At(1217) = "Output hold";
        At(1225) = "Output hold";
    }

    At(1207) = Format("%2.1f", record.LeadResistance) + " Ohm";
    // Lead resistance with no decimals and width 2; for input code 3, 2.0 becomes " 2" and label
    // 1204 shows " 2*".
    sensorCount_ = Format("%2.0f", record.LeadResistance);
    At(1206) = Format("%2.2f Deg C", record.ReferenceTemperature);

    // Input codes 0 and 1 dash labels written above (relay mode, open-circuit value), so this
    // switch must follow those steps.
    switch (inputCode) {
    case 0:
    case 1:
        measuredVariableBase_ = inputCode == 0 ? "Voltage" : "Current";
        for (int id : {1206, 1207, 1218, 1204, 1217})
            At(id) = kDashText;
        break;
    case 2:
        measuredVariableBase_ = "Temperature";
        break;
    case 3:
        measuredVariableBase_ = "Average Temperature";
        At(1204) = sensorCount_ + "*";
        break;
    case 5:
        measuredVariableBase_ = "Resistance";
        At(1206) = kDashText;
        break;
    default:
        break;  // no measured variable: keep the last one shown
    }
    // Suffixes go on the bare name every time, so a kept name never grows from repaint to
    // repaint.
    At(1203) = measuredVariableBase_;

    // Codes without a case keep the unit from the previous repaint, like the kept
    // measured-variable name.
    switch (inputCode) {
    case 0: inputUnit_ = link::RangeFlag(record) ? " V" : "mV"; break;
    case 1: inputUnit_ = " mA"; break;
    case 2:
    case 3: inputUnit_ = " Deg C"; break;
    case 5: inputUnit_ = " Ohm"; break;
    default: break;
    }

    if (characteristic == 1)
        At(1203) += " Non-linearized";

    // Example: input code 2 with InputLow -12.37 gives "-12.3 Deg C".
    At(1198) = Format("%2.1f", CutToTenths(record.InputLow)) + inputUnit_;
    At(1199) = Format("%2.1f", CutToTenths(record.InputHigh)) + inputUnit_;

    const int sensorCode = link::SensorCode(record);
    // Codes up to 10 append to what label 1204 holds (a space, or the sensor count and star);
    // higher codes replace it; a code FindSensor does not find leaves it as is.
    if (sensorCode == 0) {
        At(1204) = kDashText;
    } else if (const settings::SensorEntry* sensor = settings::FindSensor(sensorCode)) {
        if (sensorCode <= 10)
            At(1204) += sensor->formText;
        else
            At(1204) = sensor->formText;
    }

    // Connection suffixes append to the sensor text built just above; codes 5 and 6 also append "
    // transmitter" after any characteristic suffix; codes outside 0 to 7 change nothing.
    switch (link::ConnectionCode(record)) {
    case 0:
        At(1207) = kDashText;
        break;
    case 1:
        At(1204) += "-External Comp";
        At(1207) = kDashText;
        break;
    case 2:
        At(1204) += " (2-Wire connection)";
        At(1206) = kDashText;
        break;
    case 3:
        At(1204) += " (3-Wire connection)";
        At(1207) = kDashText;
        At(1206) = kDashText;
        break;
    case 4:
        At(1204) += " (4-Wire connection)";
        At(1207) = kDashText;
        At(1206) = kDashText;
        break;
    case 5:
    case 6:
        At(1204) += link::ConnectionCode(record) == 5 ? "WF" : "WF-DIN";
        At(1203) += " transmitter";
        At(1207) = kDashText;
        At(1206) = kDashText;
        break;
    case 7:
        At(1204) += "-Internal Comp";
        At(1207) = kDashText;
        At(1206) = kDashText;
        break;
    }

    const bool inverse = link::Out2Inverse(record);
    const bool out2Current = link::Out2Current(record);
    // For the tap-position transducer this is overwritten with output 1's unit below.
    outputUnit_ = out2Current ? "mA" : "V";
    // Inverse swaps the ends: a current output with min 4 and max 20 shows "20.00 mA" in 1201 and
    // "4.00 mA" in 1202.
    At(1201) = OutputText(out2Current, inverse ? record.Out2Max : record.Out2Min);
    At(1202) = OutputText(out2Current, inverse ? record.Out2Min : record.Out2Max);

    At(1210) = Format("%2.3f ", record.Hysteresis) + " %";
    At(1209) = Format("%2.3f  ", record.TripPoint) + " %";
    At(1212) = Format("%2.3f s", record.DeenergizingDelay);
    At(1211) = Format("%2.3f s", record.EnergizingDelay);

    // The tap-position transducer has no trip point, whatever the record says.
    const int trip = record.DeviceType == kKvt ? 0 : record.TripPointType;
    // A nonzero code that is not an alarm code writes none of these labels, so they keep the
    // previous repaint's text.
    if (trip == 0) {
        At(1208) = "Not Used.";
        for (int id : {1214, 1213, 1210, 1209, 1212, 1211})
            At(id) = kDashText;
    } else if (trip_point_type::IsAlarmCode(trip)) {
        At(1208) = trip_point_type::kAlarm.Get(trip) == trip_point_type::kLowAlarm ? "Low Alarm." : "High Alarm.";
        At(1214) = trip_point_type::kRelayEnergized.IsSet(trip) ? "Energized" : "Denergized";
        if (inputCode == 0 || inputCode == 1)
            At(1213) = trip_point_type::kLedOn.IsSet(trip) ? "ON" : "OFF";
        else
            At(1213) = kDashText;
    }

    // Cut toward zero: 12.9 shows "12 %".
    At(1216) = Format("%d", TruncToInt(record.Out2StartupValue)) + " %";
    At(1215) = kResponseTime;

    if (record.DeviceType == kKvt) {
        // The maximum tap shown is shifted by kLowestTapOneOffset when the lowest tap is one.
        if (link::LowestTapIsOne(record)) {
            At(1259) = Format("%d", record.MaxTap - link::max_tap::kLowestTapOneOffset);
            At(1260) = "1";
        } else {
            At(1259) = Format("%d", static_cast<int>(record.MaxTap));
            At(1260) = "0";
        }
        At(1223) = kResponseTime;
        At(1224) = Format("%d", TruncToInt(record.Out1StartupValue)) + " %";
        At(1225) = outputHold ? "Output hold" : Format("%2.3f", record.Out1OpenCircuitValue);
        const bool out1Current = link::Out1Current(record);
        outputUnit_ = out1Current ? "mA" : "V";
        At(1221) = OutputText(out1Current, inverse ? record.Out1Max : record.Out1Min);
        At(1222) = OutputText(out1Current, inverse ? record.Out1Min : record.Out1Max);
    } else {
        // This also replaces any "Output hold" written to label 1225 above, so other devices
        // always show a dash there.
        for (int id : {1259, 1260, 1225, 1222, 1221, 1224, 1223})
            At(id) = kDashText;
    }
}

void ApplyShown(link::ConfigRecord& record)
{
    // A pending device change is cleared without touching TripPointType; the trip point is cleared
    // only on a call with no pending change.
    if (record.DeviceChanged != 0)
        record.DeviceChanged = 0;
    else if (record.DeviceType == kKvt)
        record.TripPointType = 0;
}

std::string FormatTextsForCli(const DisplayTexts& texts)
{
    std::string out;
    // Keeps the vector's order, which for TextBuilder's texts is kLabelOrder; one line reads like
    // "1220\t50 Hz\n".
    for (const auto& t : texts) {
        out += std::to_string(t.id);
        out += '\t';
        out += t.text;
        out += '\n';
    }
    return out;
}

}  // namespace q318::view
