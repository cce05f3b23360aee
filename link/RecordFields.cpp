/*
 * Reads, compares and labels configuration record members through the table of member pointers.
 * Number, Table and Same dispatch on which variant alternative a field holds. UnitText picks a
 * suffix from the record's own input code, range flag and output current bits. ComparedFields
 * builds, once, the list of compared fields in rank order.
 */
#include "link/RecordFields.h"

#include <algorithm>

namespace q318::link {

namespace {

template <typename... F>
struct Overload : F... {
    using F::operator()...;
};

}  // namespace

double RecordField::Number(const ConfigRecord& record) const
{
    // The non-template lambda matches the table's member pointer exactly, so only the table gives
    // 0; int, float and byte members go through the generic lambda.
    return std::visit(Overload{[](CharacteristicTableArray ConfigRecord::*) { return 0.0; },
                               [&record](auto m) { return static_cast<double>(record.*m); }},
                      member);
}

const CharacteristicTableArray* RecordField::Table(const ConfigRecord& record) const
{
    const auto* m = std::get_if<CharacteristicTableArray ConfigRecord::*>(&member);
    return m ? &(record.**m) : nullptr;
}

bool RecordField::Same(const ConfigRecord& a, const ConfigRecord& b) const
{
    return std::visit([&a, &b](auto m) { return a.*m == b.*m; }, member);
}

std::string UnitText(Unit unit, const ConfigRecord& r)
{
    switch (unit) {
    case Unit::None: return "";
    case Unit::Input:
        switch (InputCode(r)) {
        case 0: return RangeFlag(r) ? " V" : " mV";
        case 1: return " mA";
        case 2:
        case 3: return " Deg C";
        case 5: return " Ohm";
        default: return "";
        }
    case Unit::Output2: return Out2Current(r) ? " mA" : " V";
    case Unit::Output1: return Out1Current(r) ? " mA" : " V";
    case Unit::DegC: return " Deg C";
    case Unit::Ohm: return " Ohm";
    case Unit::ResponseTime: return " S";
    case Unit::Delay: return " s";
    case Unit::Percent: return " %";
    }
    return "";
}

const std::vector<const RecordField*>& ComparedFields()
{
    static const std::vector<const RecordField*> fields = [] {
        std::vector<const RecordField*> out;
        for (const RecordField& f : kRecordFields)
            if (f.compared != Compared::No)
                out.push_back(&f);
        // Ranks are unique among compared fields, so the order is fixed: DeviceType (10), InputLow
        // (20), InputHigh (30) and so on.
        std::ranges::sort(out, {}, &RecordField::compareRank);
        return out;
    }();
    return fields;
}

}  // namespace q318::link
