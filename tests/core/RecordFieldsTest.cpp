// The one table of the record's members: it names every member exactly once, in declaration
// order, reaches the member it names, and carries the comparison's order and units.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "link/RecordFields.h"

using namespace q318;
using link::ConfigRecord;
using link::RecordField;

namespace {

// The checks below look at the record's bytes.
static_assert(std::is_trivially_copyable_v<ConfigRecord>);

// Byte range one member takes inside ConfigRecord: its offset from the record's start and the
// member's size.
struct Span {
    std::size_t offset;
    std::size_t size;
};

// Finds the member's place by applying the field's member pointer to one value-initialized record
// that all calls share, then subtracting the record's address from the member's. The result
// depends only on the record's layout, not on the probe's values.
Span BytesOf(const RecordField& f)
{
    static const ConfigRecord probe{};
    return std::visit(
        [](auto m) {
            const auto* base = reinterpret_cast<const unsigned char*>(&probe);
            const auto* at = reinterpret_cast<const unsigned char*>(&(probe.*m));
            return Span{static_cast<std::size_t>(at - base), sizeof(probe.*m)};
        },
        f.member);
}

// Copies the record into a byte buffer, inverts every bit of the byte at index, and copies the
// buffer back, so exactly one byte differs from r. The index must be below sizeof(ConfigRecord).
// The trivially-copyable assertion above is what allows this memcpy round trip.
ConfigRecord WithByteFlipped(const ConfigRecord& r, std::size_t index)
{
    unsigned char bytes[sizeof(ConfigRecord)];
    std::memcpy(bytes, &r, sizeof bytes);
    bytes[index] ^= 0xFF;
    ConfigRecord out;
    std::memcpy(&out, bytes, sizeof bytes);
    return out;
}

TEST(RecordFields, NameEveryMemberOnceInDeclarationOrder)
{
    // Members are laid out in declaration order, so rising offsets are declaration order.
    std::vector<bool> covered(sizeof(ConfigRecord), false);
    // end is one past the previous member's last byte. A member that starts before it either lies
    // earlier in the record or overlaps the one before, so the offsets in the table must rise. For
    // example, a 4-byte member at offset 0 sets end to 4, so the next member must start at 4 or
    // later.
    std::size_t end = 0;
    for (const RecordField& f : link::kRecordFields) {
        const Span s = BytesOf(f);
        EXPECT_GE(s.offset, end) << f.name << " is out of declaration order or overlaps the one before";
        end = s.offset + s.size;
        for (std::size_t i = s.offset; i < end; ++i)
            covered[i] = true;
    }

    // A byte of the record outside the table is padding, which the record's == ignores; a
    // member missing from the table would make the two records differ.
    const ConfigRecord record{};
    for (std::size_t i = 0; i < sizeof(ConfigRecord); ++i)
        EXPECT_EQ(WithByteFlipped(record, i) == record, !covered[i])
            << "byte " << i << (covered[i] ? " of a listed member is ignored by ==" : " belongs to a member the table misses");
}

TEST(RecordFields, ReachTheMemberTheyNameAndNoOther)
{
    // Each field works on its own fresh copy of a default record, so the one member it writes is
    // the only member that can differ.
    const ConfigRecord fresh{};
    for (std::size_t i = 0; i < link::kRecordFields.size(); ++i) {
        const RecordField& f = link::kRecordFields[i];
        ConfigRecord r = fresh;
        // The table field is checked by address only. Table must return the record's own
        // CharacteristicTable, and Number must read the table as 0.0.
        if (f.Type() == link::FieldType::Table) {
            EXPECT_EQ(f.Table(r), &r.CharacteristicTable) << f.name;
            EXPECT_EQ(f.Number(r), 0.0);
            continue;
        }
        EXPECT_EQ(f.Table(r), nullptr) << f.name;
        // Each index gets its own value, so a field that read a neighbour's member would see the
        // wrong number. Float members get 0.25 + i, so field 3 gets 3.25; other members get 100 +
        // i, so field 5 gets 105.
        const double value = f.Type() == link::FieldType::Float ? 0.25 + double(i) : double(100 + i);
        std::visit(
            [&r, value](auto m) {
                using T = std::remove_reference_t<decltype(r.*m)>;
                // The visit instantiates this lambda for every alternative of the variant. if
                // constexpr keeps the assignment only for arithmetic member types; the table was
                // handled above.
                if constexpr (std::is_arithmetic_v<T>)
                    r.*m = static_cast<T>(value);
            },
            f.member);
        EXPECT_EQ(f.Number(r), value) << f.name;
        for (const RecordField& other : link::kRecordFields)
            EXPECT_EQ(other.Same(r, fresh), &other == &f ? false : true) << f.name << " set, " << other.name << " seen";
    }
}

TEST(RecordFields, TypesFollowTheMembers)
{
    // Looks a field up by name. A name not in the table records a failure and returns Int, so the
    // remaining expectations still run.
    auto typeOf = [](const char* name) {
        for (const RecordField& f : link::kRecordFields)
            if (std::string(f.name) == name)
                return f.Type();
        ADD_FAILURE() << name << " not in the table";
        return link::FieldType::Int;
    };
    EXPECT_EQ(typeOf("DeviceType"), link::FieldType::Int);
    EXPECT_EQ(typeOf("InputHigh"), link::FieldType::Float);
    EXPECT_EQ(typeOf("Out2Flags"), link::FieldType::Byte);
    EXPECT_EQ(typeOf("CharacteristicTable"), link::FieldType::Table);
}

TEST(RecordFields, TheComparisonWalksItsOwnOrder)
{
    // The order the comparison walks is fixed here, apart from the declaration order checked
    // earlier. CharacteristicTable is not in this list.
    const std::vector<std::string> expected = {
        "DeviceType", "InputLow", "InputHigh", "InputConfig", "SensorConfig", "ReferenceTemperature",
        "LeadResistance", "ResponseTime", "Out2Flags", "Out2Min", "Out2Max", "Out2StartupValue",
        "Out2OpenCircuitValue", "Out1Min", "Out1Max", "Out1StartupValue", "Out1OpenCircuitValue", "MaxTap",
        "AlarmConfig", "TripPointType", "TripPoint", "Hysteresis", "EnergizingDelay", "DeenergizingDelay"};
    std::vector<std::string> walked;
    for (const RecordField* f : link::ComparedFields())
        walked.push_back(f->name);
    EXPECT_EQ(walked, expected);
}

struct UnitCase {
    link::Unit unit;
    link::byte inputConfig;
    link::byte out2Flags;
    const char* text;
};

TEST(RecordFields, UnitsAsTheComparisonWritesThem)
{
    using link::Unit;
    // Each case sets only InputConfig and Out2Flags. Input units follow InputConfig, and the two
    // outputs follow Out2Flags in opposite ways: with 0x20, Output2 is mA and Output1 is V; with
    // 0x80 they swap.
    const UnitCase cases[] = {
        {Unit::None, 0x40, 0x20, ""},
        {Unit::Input, 0x40, 0x20, " V"},  // voltage, high range
        {Unit::Input, 0x00, 0x20, " mV"},
        {Unit::Input, 0x41, 0x20, " mA"},
        {Unit::Input, 0x02, 0x20, " Deg C"},
        {Unit::Input, 0x03, 0x20, " Deg C"},
        {Unit::Input, 0x45, 0x20, " Ohm"},
        {Unit::Input, 0x04, 0x20, ""},
        {Unit::Input, 0x07, 0x20, ""},
        {Unit::Output2, 0x40, 0x20, " mA"},
        {Unit::Output2, 0x40, 0x80, " V"},
        {Unit::Output1, 0x40, 0x80, " mA"},
        {Unit::Output1, 0x40, 0x20, " V"},
        {Unit::DegC, 0x40, 0x20, " Deg C"},
        {Unit::Ohm, 0x40, 0x20, " Ohm"},
        {Unit::ResponseTime, 0x40, 0x20, " S"},
        {Unit::Delay, 0x40, 0x20, " s"},
        {Unit::Percent, 0x40, 0x20, " %"},
    };
    for (const UnitCase& c : cases) {
        ConfigRecord r;
        r.InputConfig = c.inputConfig;
        r.Out2Flags = c.out2Flags;
        EXPECT_EQ(link::UnitText(c.unit, r), c.text)
            << "unit " << int(c.unit) << ", InputConfig " << int(c.inputConfig) << ", Out2Flags " << int(c.out2Flags);
    }
}

}  // namespace
