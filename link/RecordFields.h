#pragma once
#include <array>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "link/ConfigRecord.h"

// The configuration record's members as data. Every walk over the members (the command-line
// dump and its JSON, the comparison of configurations) reads this table, so a new member is
// one line here beside its declaration.
namespace q318::link {

using CharacteristicTableArray = std::array<int, kTableSize>;

// The way to the member; which alternative it is says the member's type.
using FieldMember = std::variant<int ConfigRecord::*, float ConfigRecord::*, byte ConfigRecord::*,
                                 CharacteristicTableArray ConfigRecord::*>;

enum class FieldType { Int, Float, Byte, Table };

// The unit written after a value, as the configuration view writes it. Input and outputs
// depend on the record: the input code and range flag, the current bits of Out2Flags.
enum class Unit { None, Input, Output2, Output1, DegC, Ohm, ResponseTime, Delay, Percent };

// How a comparison of configurations shows the member; No for what the device does not keep.
enum class Compared { No, Value, Code, DeviceName };

struct RecordField {
    const char* name;  // exactly the member's name
    FieldMember member;
    Unit unit;
    Compared compared;
    int compareRank;  // the comparison walks ascending ranks; gaps leave room, 0 when not compared

    constexpr FieldType Type() const { return static_cast<FieldType>(member.index()); }
    // A scalar member's value; 0 for the table.
    double Number(const ConfigRecord& record) const;
    // The table member's entries; null for a scalar.
    const CharacteristicTableArray* Table(const ConfigRecord& record) const;
    // The member holds the same value in both records.
    bool Same(const ConfigRecord& a, const ConfigRecord& b) const;
};

// Declaration order.
inline constexpr std::array<RecordField, 34> kRecordFields{{
    {"ReadBackVariable", &ConfigRecord::ReadBackVariable, Unit::None, Compared::No, 0},
    {"DeviceType", &ConfigRecord::DeviceType, Unit::None, Compared::DeviceName, 10},
    {"DeviceChanged", &ConfigRecord::DeviceChanged, Unit::None, Compared::No, 0},
    {"MinTapIsOne", &ConfigRecord::MinTapIsOne, Unit::None, Compared::No, 0},
    {"InputLow", &ConfigRecord::InputLow, Unit::Input, Compared::Value, 20},
    {"InputHigh", &ConfigRecord::InputHigh, Unit::Input, Compared::Value, 30},
    {"Out2Min", &ConfigRecord::Out2Min, Unit::Output2, Compared::Value, 100},
    {"Out1Min", &ConfigRecord::Out1Min, Unit::Output1, Compared::Value, 140},
    {"Out2Max", &ConfigRecord::Out2Max, Unit::Output2, Compared::Value, 110},
    {"Out1Max", &ConfigRecord::Out1Max, Unit::Output1, Compared::Value, 150},
    {"ReferenceTemperature", &ConfigRecord::ReferenceTemperature, Unit::DegC, Compared::Value, 60},
    {"Out1OpenCircuitValue", &ConfigRecord::Out1OpenCircuitValue, Unit::Percent, Compared::Value, 170},
    {"Out1StartupValue", &ConfigRecord::Out1StartupValue, Unit::Percent, Compared::Value, 160},
    {"SpareWord", &ConfigRecord::SpareWord, Unit::None, Compared::No, 0},
    {"MeasuredVariableCopy", &ConfigRecord::MeasuredVariableCopy, Unit::None, Compared::No, 0},
    {"Out2StartupValue", &ConfigRecord::Out2StartupValue, Unit::Percent, Compared::Value, 120},
    {"Out2Flags", &ConfigRecord::Out2Flags, Unit::None, Compared::Code, 90},
    {"Out2Type", &ConfigRecord::Out2Type, Unit::None, Compared::No, 0},
    {"Out1Type", &ConfigRecord::Out1Type, Unit::None, Compared::No, 0},
    {"MaxTap", &ConfigRecord::MaxTap, Unit::None, Compared::Value, 180},
    {"InputConfig", &ConfigRecord::InputConfig, Unit::None, Compared::Code, 40},
    {"SensorConfig", &ConfigRecord::SensorConfig, Unit::None, Compared::Code, 50},
    {"ResponseTime", &ConfigRecord::ResponseTime, Unit::ResponseTime, Compared::Value, 80},
    {"SensorMaxTemp", &ConfigRecord::SensorMaxTemp, Unit::None, Compared::No, 0},
    {"LeadResistance", &ConfigRecord::LeadResistance, Unit::Ohm, Compared::Value, 70},
    {"Out2OpenCircuitValue", &ConfigRecord::Out2OpenCircuitValue, Unit::Percent, Compared::Value, 130},
    {"AlarmConfig", &ConfigRecord::AlarmConfig, Unit::None, Compared::Code, 190},
    {"TripPointType", &ConfigRecord::TripPointType, Unit::None, Compared::Value, 200},
    {"TripPoint", &ConfigRecord::TripPoint, Unit::Percent, Compared::Value, 210},
    {"Hysteresis", &ConfigRecord::Hysteresis, Unit::Percent, Compared::Value, 220},
    {"EnergizingDelay", &ConfigRecord::EnergizingDelay, Unit::Delay, Compared::Value, 230},
    {"DeenergizingDelay", &ConfigRecord::DeenergizingDelay, Unit::Delay, Compared::Value, 240},
    {"MeasuredVariable", &ConfigRecord::MeasuredVariable, Unit::None, Compared::No, 0},
    {"CharacteristicTable", &ConfigRecord::CharacteristicTable, Unit::None, Compared::No, 0},
}};

namespace detail {
constexpr bool FieldTableIsConsistent()
{
    for (std::size_t i = 0; i < kRecordFields.size(); ++i) {
        const RecordField& f = kRecordFields[i];
        if ((f.compared == Compared::No) != (f.compareRank == 0))
            return false;
        if (f.Type() == FieldType::Table && (f.compared != Compared::No || f.unit != Unit::None))
            return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (std::string_view(kRecordFields[j].name) == f.name || kRecordFields[j].member == f.member)
                return false;
            if (f.compareRank != 0 && kRecordFields[j].compareRank == f.compareRank)
                return false;
        }
    }
    return true;
}
}  // namespace detail
static_assert(detail::FieldTableIsConsistent(),
              "each member once under one name; a rank exactly for each compared member, none twice");

// The unit's text for this record, with its leading blank; empty for Unit::None.
std::string UnitText(Unit unit, const ConfigRecord& record);

// The compared members in the comparison's order.
const std::vector<const RecordField*>& ComparedFields();

}  // namespace q318::link
