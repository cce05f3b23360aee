/*
 * Checks the bit-field descriptors that pull codes out of the record's configuration bytes, then
 * the record accessors and trip-code helpers built on them. The first test walks each field over
 * all 256 byte values. It checks that Get stays within the field's range, that Set round-trips
 * every value and leaves the other bits alone, and that Switch sets or clears the whole mask. The
 * later tests decode sample bytes through the named accessors and check the device-bit and tap
 * helpers.
 */
#include <gtest/gtest.h>

#include <string>

#include "link/ConfigRecord.h"

using namespace q318::link;

namespace {

// One row per field: the mask and the largest value are what the descriptor must report and keep
// to.
struct FieldCase {
    const char* name;
    BitField field;
    int mask;      // the bits the field owns
    int highest;   // its largest value
};

// Each field against the layout of its byte, read and written inside every possible byte.
TEST(ConfigBits, EveryFieldReadsAndWritesOnlyItsOwnBits)
{
    const FieldCase cases[] = {
        {"InputCode", input_config::kInputCode, 0x07, 7},
        {"CharacteristicCode", input_config::kCharacteristicCode, 0x38, 7},
        {"RangeFlag", input_config::kRangeFlag, 0x40, 1},
        {"SixtyHertz", input_config::kSixtyHertz, 0x80, 1},
        {"SensorCode", sensor_config::kSensorCode, 0x1F, 31},
        {"ConnectionCode", sensor_config::kConnectionCode, 0xE0, 7},
        {"RelayMode", alarm_config::kRelayMode, 0x03, 3},
        {"OpenCircuitMode", alarm_config::kOpenCircuitMode, 0x04, 1},
        {"DeviceBits", out2_flags::kDeviceBits, 0x03, 3},
        {"Hx40bBit", out2_flags::kHx40bBit, 0x01, 1},
        {"KvtBit", out2_flags::kKvtBit, 0x02, 1},
        {"Out2Current", out2_flags::kOut2Current, 0x20, 1},
        {"Out2Inverse", out2_flags::kOut2Inverse, 0x40, 1},
        {"Out1Current", out2_flags::kOut1Current, 0x80, 1},
        {"LowestTapIsOne", max_tap::kLowestTapIsOne, 0x80, 1},
        {"TripLedOn", trip_point_type::kLedOn, 0x01, 1},
        {"TripRelayEnergized", trip_point_type::kRelayEnergized, 0x02, 1},
        {"TripAlarm", trip_point_type::kAlarm, 0x0C, 3},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.field.Mask(), c.mask);
        for (int b = 0; b < 256; ++b) {
            const auto in = static_cast<byte>(b);
            // Get must return a value inside the field for any byte, including bits outside the
            // field that are set.
            const int value = c.field.Get(in);
            ASSERT_GE(value, 0);
            ASSERT_LE(value, c.highest);
            EXPECT_EQ(c.field.IsSet(in), (b & c.mask) != 0);
            for (int v = 0; v <= c.highest; ++v) {
                const byte out = c.field.Set(in, v);
                ASSERT_EQ(c.field.Get(out), v) << b;
                ASSERT_EQ(out & ~c.mask, b & ~c.mask) << b;  // the neighbours untouched
            }
            // A value wider than the field is cut to it and spills into no neighbour.
            ASSERT_EQ(c.field.Set(in, c.highest + 1 + 1) & ~c.mask, b & ~c.mask);
            // Switch sets or clears every bit of the mask at once, so for a two-bit field such as
            // TripAlarm, true gives all ones (value 3), not 1.
            ASSERT_EQ(c.field.Switch(in, true), b | c.mask);
            ASSERT_EQ(c.field.Switch(in, false), b & ~c.mask);
        }
    }
}

TEST(ConfigBits, WorksOnWiderCodesToo)
{
    // The trip dialog's working code is an int; bits above the byte stay.
    EXPECT_EQ(trip_point_type::kRelayEnergized.Switch(0x100 | 0x05, true), 0x107);
    EXPECT_EQ(trip_point_type::kLedOn.Switch(0x100 | 0x07, false), 0x106);
}

TEST(ConfigBits, RecordAccessorsReadTheNamedBits)
{
    ConfigRecord r;
    // A default-built record starts with output 2 as current (0x20) and the range flag set (0x40).
    EXPECT_EQ(r.Out2Flags, 0x20);
    EXPECT_EQ(r.InputConfig, 0x40);
    EXPECT_TRUE(Out2Current(r));
    EXPECT_TRUE(RangeFlag(r));

    r.InputConfig = 0xAD;  // 60 Hz, low range, characteristic 5, input code 5
    // 0xAD is 1010 1101: bit 7 set, bit 6 clear, bits 3-5 give 101 = 5, and bits 0-2 give 101 = 5.
    EXPECT_EQ(InputCode(r), 5);
    EXPECT_EQ(CharacteristicCode(r), 5);
    EXPECT_FALSE(RangeFlag(r));
    EXPECT_TRUE(SixtyHertz(r));
    r.SensorConfig = 0x51;  // 2-wire, Pt 100
    // 0x51 is 010 10001: the top three bits give connection 2 and the low five give sensor 17.
    EXPECT_EQ(SensorCode(r), 17);
    EXPECT_EQ(ConnectionCode(r), 2);
    r.AlarmConfig = 0x06;
    // In 0x06, bits 0-1 give relay mode 2, and bit 2 is the open-circuit mode bit that OutputsHold
    // reads.
    EXPECT_EQ(RelayMode(r), 2);
    EXPECT_TRUE(OutputsHold(r));
    r.Out2Flags = 0xC2;
    EXPECT_FALSE(Out2Current(r));
    EXPECT_TRUE(Out2Inverse(r));
    EXPECT_TRUE(Out1Current(r));
    // 0xC2 carries device bits 10, the KVT. WithDeviceBits replaces only bits 0-1, so it gives
    // 0xC1 for the HX-40B and 0xC0 for the Q318.
    EXPECT_EQ(DeviceTypeFromFlags(r.Out2Flags), kKvt);
    EXPECT_EQ(WithDeviceBits(r.Out2Flags, kHx40b), 0xC1);
    EXPECT_EQ(WithDeviceBits(r.Out2Flags, kQ318), 0xC0);
    r.MaxTap = 152;
    // 152 has bit 7 set, and taking the offset away leaves a highest tap of 25.
    EXPECT_TRUE(LowestTapIsOne(r));
    EXPECT_EQ(r.MaxTap - max_tap::kLowestTapOneOffset, 25);
    r.MaxTap = 25;
    EXPECT_FALSE(LowestTapIsOne(r));
}

TEST(ConfigBits, TripCodesOfTheDialog)
{
    using namespace trip_point_type;
    // Alarm codes fill 4 to 11. A low alarm with both flags gives 7, a high alarm with both gives
    // 11, and a low alarm with neither gives 4. IsAlarmCode must accept exactly that span.
    EXPECT_EQ(AlarmCode(kLowAlarm, true, true), 7);
    EXPECT_EQ(AlarmCode(kHighAlarm, true, true), 11);
    EXPECT_EQ(AlarmCode(kLowAlarm, false, false), 4);
    EXPECT_EQ(AlarmCode(kHighAlarm, false, true), 9);
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(IsAlarmCode(code), code >= 4 && code <= 11) << code;
}

}  // namespace
