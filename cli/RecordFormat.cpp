#include "cli/RecordFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <nlohmann/json.hpp>

namespace q318::cli {

namespace {

struct Field {
    const char* name;
    bool isFloat;
    double value;
};

std::vector<Field> Scalars(const link::ConfigRecord& r)
{
    return {
        {"ReadBackVariable", false, double(r.ReadBackVariable)},
        {"DeviceType", false, double(r.DeviceType)},
        {"DeviceChanged", false, double(r.DeviceChanged)},
        {"MinTapIsOne", false, double(r.MinTapIsOne)},
        {"InputLow", true, r.InputLow},
        {"InputHigh", true, r.InputHigh},
        {"Out2Min", true, r.Out2Min},
        {"Out1Min", true, r.Out1Min},
        {"Out2Max", true, r.Out2Max},
        {"Out1Max", true, r.Out1Max},
        {"ReferenceTemperature", true, r.ReferenceTemperature},
        {"Out1OpenCircuitValue", true, r.Out1OpenCircuitValue},
        {"Out1StartupValue", true, r.Out1StartupValue},
        {"SpareWord", false, double(r.SpareWord)},
        {"MeasuredVariableCopy", false, double(r.MeasuredVariableCopy)},
        {"Out2StartupValue", true, r.Out2StartupValue},
        {"Out2Flags", false, double(r.Out2Flags)},
        {"Out2Type", false, double(r.Out2Type)},
        {"Out1Type", false, double(r.Out1Type)},
        {"MaxTap", false, double(r.MaxTap)},
        {"InputConfig", false, double(r.InputConfig)},
        {"SensorConfig", false, double(r.SensorConfig)},
        {"ResponseTime", true, r.ResponseTime},
        {"SensorMaxTemp", false, double(r.SensorMaxTemp)},
        {"LeadResistance", true, r.LeadResistance},
        {"Out2OpenCircuitValue", true, r.Out2OpenCircuitValue},
        {"AlarmConfig", false, double(r.AlarmConfig)},
        {"TripPointType", false, double(r.TripPointType)},
        {"TripPoint", true, r.TripPoint},
        {"Hysteresis", true, r.Hysteresis},
        {"EnergizingDelay", true, r.EnergizingDelay},
        {"DeenergizingDelay", true, r.DeenergizingDelay},
        {"MeasuredVariable", false, double(r.MeasuredVariable)},
    };
}

std::string Number(const Field& f)
{
    char buf[64];
    if (!f.isFloat)
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(f.value));
    else
        std::snprintf(buf, sizeof buf, "%.9g", f.value);
    return buf;
}

}  // namespace

std::string DumpText(const link::ConfigRecord& r)
{
    std::string out;
    for (const Field& f : Scalars(r))
        out += std::string(f.name) + " = " + Number(f) + "\n";
    out += "CharacteristicTable =";
    for (int v : r.CharacteristicTable)
        out += " " + std::to_string(v);
    out += "\n";
    return out;
}

std::string DumpJson(const link::ConfigRecord& r)
{
    // Floats keep the 9 significant digits of the text dump: the shortest spelling of that
    // rounded value is what the library writes. JSON has no spelling for a non-number: null.
    nlohmann::ordered_json record;
    for (const Field& f : Scalars(r)) {
        if (!f.isFloat)
            record[f.name] = static_cast<long long>(f.value);
        else if (!std::isfinite(f.value))
            record[f.name] = nullptr;
        else if (const double v = std::strtod(Number(f).c_str(), nullptr); v == std::trunc(v) && std::abs(v) < 1e15)
            record[f.name] = static_cast<long long>(v);  // "5", not "5.0", as the text dump
        else
            record[f.name] = v;
    }
    record["CharacteristicTable"] = r.CharacteristicTable;

    // One member a line, the table on one line, as the text dump reads.
    std::string out = "{\n";
    bool first = true;
    for (const auto& [key, value] : record.items()) {
        out += first ? "  " : ",\n  ";
        first = false;
        out += nlohmann::json(key).dump() + ": ";
        if (!value.is_array()) {
            out += value.dump();
            continue;
        }
        out += "[";
        for (std::size_t i = 0; i < value.size(); ++i)
            out += (i ? ", " : "") + value[i].dump();
        out += "]";
    }
    out += "\n}\n";
    return out;
}

std::string HexBytes(std::span<const link::byte> bytes)
{
    std::string out;
    char buf[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
        if (i)
            out += ' ';
        out += buf;
    }
    return out;
}

}  // namespace q318::cli
