/*
 * Pins down the settings catalogue's lookups: the round trips between measured variables, input
 * codes, connection codes, sensor codes and their list positions, and the range-field, option and
 * output-signal entries built from the same tables. Each test calls the free functions and tables
 * from settings/Catalogue.h directly and shares no state, so the tests can run in any order. A
 * value outside a table is expected to give kNone, nullptr, an empty list or an empty optional.
 */
#include <gtest/gtest.h>

#include <string>

#include "settings/Catalogue.h"

using namespace q318;

using namespace settings;

// The mapping is not the identity: measured variable 2 has input code 5, 3 has 2 and 4 has 3. Each
// row is checked in both directions, so a table edit that breaks the round trip fails here.
TEST(Catalogue, InputCodesMapBothWays)
{
    struct Row {
        int measuredVariable;
        int inputCode;
    };
    const Row rows[] = {{0, 0}, {1, 1}, {2, 5}, {3, 2}, {4, 3}};
    for (const Row& row : rows) {
        EXPECT_EQ(InputCodeOf(row.measuredVariable), row.inputCode) << row.measuredVariable;
        EXPECT_EQ(MeasuredVariableOfInputCode(row.inputCode), row.measuredVariable) << row.inputCode;
    }
    // Input code 4 is left out of the mapping, and 6, 7, 8 and -1 lie outside it, so each decodes
    // to kNone. Measured variable 5 likewise has no input code.
    for (int code : {4, 6, 7, -1, 8})
        EXPECT_EQ(MeasuredVariableOfInputCode(code), kNone) << code;
    EXPECT_EQ(InputCodeOf(5), kNone);
    EXPECT_EQ(FindMeasuredVariable(-1), nullptr);
}

// Device 1 offers five measured variables, with the averaged temperature last at index 4. Devices
// 0 and 2 each get a one-row list holding only the resistance row, whose input code is 5.
TEST(Catalogue, ResistanceDevicesOfferOneEntryThatIsTheResistanceRow)
{
    EXPECT_EQ(MeasuredVariableList(1).size(), 5u);
    EXPECT_EQ(MeasuredVariableList(1)[4].text, "Average Temperature (Summation)");
    for (int device : {0, 2}) {
        const auto list = MeasuredVariableList(device);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].text, "Resistance");
        EXPECT_EQ(list[0].measuredVariable, kResistance);
        EXPECT_EQ(list[0].inputCode, 5);
    }
}

// Input code 0 switches between "V" and "mV" on the flag, and code 4 has no unit, so its optional
// is empty. The unit shown on opening a temperature ("Deg C") and the catalogue row's unit text
// ("o C") are pinned separately.
TEST(Catalogue, LimitUnitOnOpeningFollowsInputCodeAndRangeFlag)
{
    EXPECT_EQ(LimitUnitOnOpening(0, true), "V");
    EXPECT_EQ(LimitUnitOnOpening(0, false), "mV");
    EXPECT_EQ(LimitUnitOnOpening(1, false), "mA");
    EXPECT_EQ(LimitUnitOnOpening(2, false), "Deg C");
    EXPECT_EQ(LimitUnitOnOpening(3, true), "Deg C");
    EXPECT_EQ(LimitUnitOnOpening(5, true), "Ohm");
    EXPECT_FALSE(LimitUnitOnOpening(4, true).has_value());
    // Choosing a temperature shows a different unit text than opening one.
    EXPECT_EQ(FindMeasuredVariable(kTemperature)->unit, "o C");
}

// For each variable that has connections, ConnectionCodeOf(mv, i) must equal row i's stored code,
// and ConnectionIndexOf must map that code back to i. An index equal to size() or -1 gives kNone.
TEST(Catalogue, ConnectionCodesDecodeBackToTheirListPosition)
{
    for (int mv : {kResistance, kTemperature, kAverageTemperature}) {
        const auto list = ConnectionList(mv);
        for (int i = 0; i < static_cast<int>(list.size()); ++i) {
            const int code = ConnectionCodeOf(mv, i);
            EXPECT_EQ(code, list[i].code);
            EXPECT_EQ(ConnectionIndexOf(code, mv), i) << "mv " << mv << " index " << i;
        }
        EXPECT_EQ(ConnectionCodeOf(mv, static_cast<int>(list.size())), kNone);
        EXPECT_EQ(ConnectionCodeOf(mv, -1), kNone);
    }
    // Voltage and current have empty connection lists, yet ConnectionCodeOf answers 0 for them,
    // even at index 3. For temperature, code 1 decodes to index 1, while codes 0 and 8 decode to
    // kNone.
    EXPECT_EQ(ConnectionCodeOf(kVoltage, 0), 0);
    EXPECT_EQ(ConnectionCodeOf(kCurrent, 3), 0);
    EXPECT_TRUE(ConnectionList(kVoltage).empty());
    EXPECT_EQ(ConnectionIndexOf(1, kTemperature), 1);
    EXPECT_EQ(ConnectionIndexOf(0, kTemperature), kNone);
    EXPECT_EQ(ConnectionIndexOf(8, kTemperature), kNone);
}

// Texts are compared byte for byte, including trailing spaces and leading padding built with
// std::string(n, ' '). For example, kReferenceLabel has 16 leading spaces and
// kAverageReferenceLabel has 17, so the stored strings must stay exactly as they are.
TEST(Catalogue, ListTextsKeepTheirOddities)
{
    EXPECT_EQ(kThermocouples[8].text, "Type T(Cu/CuNi");
    EXPECT_EQ(kResistanceConnections[3].text, "in 3-Wire Connection ");
    EXPECT_EQ(kResistanceConnections[4].text, "in 4-Wire Connection ");
    EXPECT_EQ(kOpenCircuitModes[0].text, "OutPut to Value ");
    EXPECT_EQ(kRelayModes[2].text, "Relay (K) denergized");
    EXPECT_EQ(kLeadLabel, std::string(5, ' ') + "Total lead Resistance ");
    EXPECT_EQ(kReferenceLabel, std::string(16, ' ') + "Reference ");
    EXPECT_EQ(kAverageReferenceLabel, std::string(17, ' ') + "Reference ");
    EXPECT_EQ(kSensorCountLabel, std::string(16, ' ') + "No. of Sensors ");
}

// Each thermocouple and resistance-thermometer code decodes to its position in its own table, and
// FindSensor must return the address of that very row. The fourth resistance thermometer is code
// 21, while codes 0, 11, 16, 20, 24, 31 and -1 find nothing.
TEST(Catalogue, SensorCodesSkipTwentyAndDecodeToListPositions)
{
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(SensorIndexOf(kThermocouples[i].code), i);
        EXPECT_EQ(FindSensor(kThermocouples[i].code), &kThermocouples[i]);
    }
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(SensorIndexOf(kResistanceThermometers[i].code), i);
        EXPECT_EQ(FindSensor(kResistanceThermometers[i].code), &kResistanceThermometers[i]);
    }
    EXPECT_EQ(kResistanceThermometers[3].code, 21);
    for (int code : {0, 11, 16, 20, 24, 31, -1}) {
        EXPECT_EQ(SensorIndexOf(code), kNone) << code;
        EXPECT_EQ(FindSensor(code), nullptr) << code;
    }
}

// SensorList hands out views of the tables themselves, which the data() pointer comparisons check.
// Temperature with connection 0 or 1 and averaged temperature with 0 get the thermocouple table,
// and connection 4 gets the resistance thermometers. Resistance, or an unknown connection such as
// 5, gets an empty list.
TEST(Catalogue, SensorListsFollowTheConnection)
{
    EXPECT_EQ(SensorList(kTemperature, 0).data(), kThermocouples.data());
    EXPECT_EQ(SensorList(kTemperature, 1).data(), kThermocouples.data());
    EXPECT_EQ(SensorList(kTemperature, 4).data(), kResistanceThermometers.data());
    EXPECT_EQ(SensorList(kAverageTemperature, 0).data(), kThermocouples.data());
    EXPECT_TRUE(SensorList(kResistance, 2).empty());
    EXPECT_TRUE(SensorList(kTemperature, 5).empty());
}

// The row for code 21 stores maxTemp 180, while AllowedRange(2, 3) allows -60 to 250. The stored
// maximum and the allowed range are separate values and are not required to agree.
TEST(Catalogue, NickelStoresItsMaximumBelowItsAllowedRange)
{
    const SensorEntry* ni100 = FindSensor(21);
    ASSERT_NE(ni100, nullptr);
    EXPECT_EQ(ni100->maxTemp, 180);
    const auto range = AllowedRange(2, 3);
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->min, -60.0f);
    EXPECT_EQ(range->max, 250.0f);
    const auto pt = AllowedRange(3, 2);
    ASSERT_TRUE(pt.has_value());
    EXPECT_EQ(pt->max, 850.0f);
    const auto k = AllowedRange(0, 3);
    ASSERT_TRUE(k.has_value());
    EXPECT_EQ(k->min, -270.0f);
    EXPECT_EQ(k->max, 1372.0f);
}

// For index 0 with first argument 0, a lower limit of 499 needs a span of 1000 and 600 needs 500.
// With first argument 1, 499.5 already gives 500. Other rows ignore the lower limit: the test
// expects 130 for both type K and Pt 500.
TEST(Catalogue, MinimumSpanOfTypeBDependsOnTheLowerLimit)
{
    EXPECT_EQ(MinimumSpan(0, 0, 499.0f), 1000.0f);
    EXPECT_EQ(MinimumSpan(1, 0, 499.5f), 500.0f);
    EXPECT_EQ(MinimumSpan(0, 0, 600.0f), 500.0f);
    EXPECT_EQ(MinimumSpan(0, 3, 0.0f), 130.0f);   // type K
    EXPECT_EQ(MinimumSpan(3, 1, 0.0f), 130.0f);   // Pt 500
    // Index 0 of the resistance-thermometer table is Pt 100, not type B.
    EXPECT_EQ(MinimumSpan(2, 0, 600.0f), 100.0f);
}

// Indices just past a table's end, negative indices and unknown variables or connections each give
// an empty optional rather than a row.
TEST(Catalogue, LookupsOutsideTheTablesAnswerNothing)
{
    EXPECT_FALSE(AllowedRange(0, 10).has_value());
    EXPECT_FALSE(AllowedRange(2, 6).has_value());
    EXPECT_FALSE(AllowedRange(5, 0).has_value());
    EXPECT_FALSE(AllowedRange(-1, 0).has_value());
    EXPECT_FALSE(MinimumSpan(0, -1, 0.0f).has_value());
    EXPECT_FALSE(RangeFieldsFor(7, 0).has_value());
    EXPECT_FALSE(RangeFieldsFor(kTemperature, 5).has_value());
    EXPECT_FALSE(OptionsFor(-1, 1, false).has_value());
}

// All three arguments matter. Resistance is selectable for device 2 with 1 as the second argument
// but not with 2, and averaged temperature is refused where plain temperature is allowed.
TEST(Catalogue, CharacteristicsSelectableByDeviceAndVariable)
{
    EXPECT_TRUE(CharacteristicSelectable(0, 2, kResistance));
    EXPECT_TRUE(CharacteristicSelectable(1, 1, kTemperature));
    EXPECT_FALSE(CharacteristicSelectable(1, 1, kAverageTemperature));
    EXPECT_TRUE(CharacteristicSelectable(2, 1, kResistance));
    EXPECT_FALSE(CharacteristicSelectable(2, 2, kResistance));
    EXPECT_FALSE(CharacteristicSelectable(3, 1, kTemperature));
    EXPECT_FALSE(CharacteristicSelectable(4, 1, kVoltage));
}

// For averaged temperature, the lead field is reused as the sensor count with preset 2, beside an
// editable reference preset to 23 "o C". With temperature connection 1, the reference unit keeps a
// trailing space and the lead field is locked. With resistance connection 2, lead resistance is
// editable in Ohm from 0, and the reference field is locked with a one-space label.
TEST(Catalogue, RangeFieldsForTheAuxiliaryValues)
{
    const auto average = RangeFieldsFor(kAverageTemperature, 0);
    ASSERT_TRUE(average.has_value());
    EXPECT_TRUE(average->reference.editable);
    EXPECT_EQ(average->reference.label, kAverageReferenceLabel);
    EXPECT_EQ(average->reference.unit, "o C");
    EXPECT_EQ(average->reference.preset, 23.0f);
    EXPECT_EQ(average->lead.label, kSensorCountLabel);
    EXPECT_EQ(average->lead.preset, 2.0f);

    const auto external = RangeFieldsFor(kTemperature, 1);
    ASSERT_TRUE(external.has_value());
    EXPECT_EQ(external->reference.label, kReferenceLabel);
    EXPECT_EQ(external->reference.unit, "o C ");
    EXPECT_FALSE(external->lead.editable);

    const auto twoWire = RangeFieldsFor(kResistance, 2);
    ASSERT_TRUE(twoWire.has_value());
    EXPECT_TRUE(twoWire->lead.editable);
    EXPECT_EQ(twoWire->lead.unit, "Ohm");
    EXPECT_EQ(twoWire->lead.preset, 0.0f);
    EXPECT_FALSE(twoWire->reference.editable);
    EXPECT_EQ(twoWire->reference.label, " ");
}

// With the third argument true, the relay is disabled and not energized, while the same
// temperature setup with false energizes it. Resistance with 2 leaves the relay enabled but not
// energized, not inverse, drops characteristic 2 and presets the second output's open-circuit
// value to 110.
TEST(Catalogue, OptionActivationOfTheRelayAndOutputs)
{
    const auto voltage = OptionsFor(kVoltage, 1, false);
    ASSERT_TRUE(voltage.has_value());
    EXPECT_FALSE(voltage->relayDisabled);
    EXPECT_FALSE(voltage->out2OpenCircuitEditable);
    EXPECT_TRUE(voltage->characteristics[2]);

    const auto kvt = OptionsFor(kResistance, 2, false);
    ASSERT_TRUE(kvt.has_value());
    EXPECT_FALSE(kvt->relayDisabled);
    EXPECT_FALSE(kvt->relayEnergized);
    EXPECT_FALSE(kvt->inverse);
    EXPECT_FALSE(kvt->characteristics[2]);
    EXPECT_EQ(kvt->out2OpenCircuitPreset, 110.0f);

    const auto tripped = OptionsFor(kTemperature, 1, true);
    ASSERT_TRUE(tripped.has_value());
    EXPECT_TRUE(tripped->relayDisabled);
    EXPECT_FALSE(tripped->relayEnergized);
    EXPECT_TRUE(tripped->characteristics[1]);
    EXPECT_TRUE(OptionsFor(kTemperature, 1, false)->relayEnergized);
}

// Entries are found by number. 1075 has full scale 15, preset maximum 10 and no flag, and 1083
// belongs to output 1 with flag bit 0x80. An unknown number such as 1000 gives nullptr.
TEST(Catalogue, OutputSignalBoxes)
{
    const OutputSignalEntry* voltage = FindOutputSignal(1075);
    ASSERT_NE(voltage, nullptr);
    EXPECT_EQ(voltage->fullScale, 15);
    EXPECT_EQ(voltage->presetMax, 10.0f);
    EXPECT_FALSE(voltage->flagSet);
    const OutputSignalEntry* out1Current = FindOutputSignal(1083);
    ASSERT_NE(out1Current, nullptr);
    EXPECT_EQ(out1Current->output, 1);
    EXPECT_EQ(out1Current->flagBit, 0x80);
    EXPECT_EQ(FindOutputSignal(1076)->text, "Inversly");
    EXPECT_EQ(FindOutputSignal(1000), nullptr);
}
