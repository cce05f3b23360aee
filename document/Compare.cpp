#include "document/Compare.h"

#include <cstdio>
#include <functional>

#include <nlohmann/json.hpp>

#include "document/Completion.h"
#include "link/Protocol.h"
#include "sim/Device.h"

namespace q318::document {

using link::ConfigRecord;

ConfigRecord AsDeviceHolds(const ConfigRecord& record)
{
    const link::DownloadFrame frame = link::DownloadFrameFor(record);
    const sim::Model model = record.DeviceType == link::kKvt ? sim::Model::Kvt : sim::Model::Q318;
    const std::vector<link::byte> image = sim::Device::ImageFromFrame(frame, model, link::kImageMinSize);
    // Members the image does not carry keep the record's values, as after a real read.
    ConfigRecord held = record;
    link::DecodeConfiguration(image, held);
    CompleteRecord(held, ReadFrom::Device);
    return held;
}

namespace {

std::string Printf(const char* fmt, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

std::string Hex(int v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%02X", v & 0xFF);
    return buf;
}

// The input unit as the configuration view writes it after the value.
std::string InputUnit(const ConfigRecord& r)
{
    switch (link::InputCode(r)) {
    case 0: return link::RangeFlag(r) ? " V" : " mV";
    case 1: return " mA";
    case 2:
    case 3: return " Deg C";
    case 5: return " Ohm";
    default: return "";
    }
}

std::string OutputUnit(bool current)
{
    return current ? " mA" : " V";
}

const char* DeviceName(int type)
{
    switch (type) {
    case link::kHx40b: return "HX-40B";
    case link::kKvt: return "KVT";
    default: return "Q318";
    }
}

struct Member {
    const char* name;
    // Same value in the device's form?
    std::function<bool(const ConfigRecord&, const ConfigRecord&)> same;
    std::function<std::string(const ConfigRecord&, int decimals)> format;
};

template <typename T>
std::function<bool(const ConfigRecord&, const ConfigRecord&)> Equal(T ConfigRecord::*m)
{
    return [m](const ConfigRecord& a, const ConfigRecord& b) { return a.*m == b.*m; };
}

std::function<std::string(const ConfigRecord&, int)> Real(float ConfigRecord::*m,
                                                           std::function<std::string(const ConfigRecord&)> unit)
{
    return [m, unit](const ConfigRecord& r, int decimals) {
        char fmt[16];
        std::snprintf(fmt, sizeof fmt, "%%.%df", decimals);
        return Printf(fmt, r.*m) + unit(r);
    };
}

std::function<std::string(const ConfigRecord&)> Fixed(const char* unit)
{
    return [unit](const ConfigRecord&) { return std::string(unit); };
}

std::function<std::string(const ConfigRecord&, int)> Code(link::byte ConfigRecord::*m)
{
    return [m](const ConfigRecord& r, int) { return Hex(r.*m); };
}

const std::vector<Member>& Members()
{
    static const std::vector<Member> members = {
        {"DeviceType", Equal(&ConfigRecord::DeviceType),
         [](const ConfigRecord& r, int) { return std::string(DeviceName(r.DeviceType)); }},
        {"InputLow", Equal(&ConfigRecord::InputLow), Real(&ConfigRecord::InputLow, InputUnit)},
        {"InputHigh", Equal(&ConfigRecord::InputHigh), Real(&ConfigRecord::InputHigh, InputUnit)},
        {"InputConfig", Equal(&ConfigRecord::InputConfig), Code(&ConfigRecord::InputConfig)},
        {"SensorConfig", Equal(&ConfigRecord::SensorConfig), Code(&ConfigRecord::SensorConfig)},
        {"ReferenceTemperature", Equal(&ConfigRecord::ReferenceTemperature),
         Real(&ConfigRecord::ReferenceTemperature, Fixed(" Deg C"))},
        {"LeadResistance", Equal(&ConfigRecord::LeadResistance), Real(&ConfigRecord::LeadResistance, Fixed(" Ohm"))},
        {"ResponseTime", Equal(&ConfigRecord::ResponseTime), Real(&ConfigRecord::ResponseTime, Fixed(" S"))},
        {"Out2Flags", Equal(&ConfigRecord::Out2Flags), Code(&ConfigRecord::Out2Flags)},
        {"Out2Min", Equal(&ConfigRecord::Out2Min),
         Real(&ConfigRecord::Out2Min, [](const ConfigRecord& r) { return OutputUnit(r.Out2Flags & 0x20); })},
        {"Out2Max", Equal(&ConfigRecord::Out2Max),
         Real(&ConfigRecord::Out2Max, [](const ConfigRecord& r) { return OutputUnit(r.Out2Flags & 0x20); })},
        {"Out2StartupValue", Equal(&ConfigRecord::Out2StartupValue),
         Real(&ConfigRecord::Out2StartupValue, Fixed(" %"))},
        {"Out2OpenCircuitValue", Equal(&ConfigRecord::Out2OpenCircuitValue),
         Real(&ConfigRecord::Out2OpenCircuitValue, Fixed(" %"))},
        {"Out1Min", Equal(&ConfigRecord::Out1Min),
         Real(&ConfigRecord::Out1Min, [](const ConfigRecord& r) { return OutputUnit(r.Out2Flags & 0x80); })},
        {"Out1Max", Equal(&ConfigRecord::Out1Max),
         Real(&ConfigRecord::Out1Max, [](const ConfigRecord& r) { return OutputUnit(r.Out2Flags & 0x80); })},
        {"Out1StartupValue", Equal(&ConfigRecord::Out1StartupValue),
         Real(&ConfigRecord::Out1StartupValue, Fixed(" %"))},
        {"Out1OpenCircuitValue", Equal(&ConfigRecord::Out1OpenCircuitValue),
         Real(&ConfigRecord::Out1OpenCircuitValue, Fixed(" %"))},
        {"MaxTap", Equal(&ConfigRecord::MaxTap), [](const ConfigRecord& r, int) { return std::to_string(r.MaxTap); }},
        {"AlarmConfig", Equal(&ConfigRecord::AlarmConfig), Code(&ConfigRecord::AlarmConfig)},
        {"TripPointType", Equal(&ConfigRecord::TripPointType),
         [](const ConfigRecord& r, int) { return std::to_string(r.TripPointType); }},
        {"TripPoint", Equal(&ConfigRecord::TripPoint), Real(&ConfigRecord::TripPoint, Fixed(" %"))},
        {"Hysteresis", Equal(&ConfigRecord::Hysteresis), Real(&ConfigRecord::Hysteresis, Fixed(" %"))},
        {"EnergizingDelay", Equal(&ConfigRecord::EnergizingDelay), Real(&ConfigRecord::EnergizingDelay, Fixed(" s"))},
        {"DeenergizingDelay", Equal(&ConfigRecord::DeenergizingDelay),
         Real(&ConfigRecord::DeenergizingDelay, Fixed(" s"))},
    };
    return members;
}

}  // namespace

std::vector<Difference> CompareDeviceRecords(const ConfigRecord& a, const ConfigRecord& b)
{
    std::vector<Difference> out;
    for (const Member& m : Members()) {
        if (m.same(a, b))
            continue;
        // The device works in hundredths; more places only where two differing values would
        // otherwise print alike.
        int decimals = 2;
        while (decimals < 6 && m.format(a, decimals) == m.format(b, decimals))
            ++decimals;
        out.push_back({m.name, m.format(a, decimals), m.format(b, decimals)});
    }
    return out;
}

std::vector<Difference> CompareWithDevice(const ConfigRecord& file, const ConfigRecord& readBack)
{
    return CompareDeviceRecords(AsDeviceHolds(file), readBack);
}

std::vector<Difference> CompareFiles(const ConfigRecord& a, const ConfigRecord& b)
{
    return CompareDeviceRecords(AsDeviceHolds(a), AsDeviceHolds(b));
}

std::string FormatDifferences(const std::vector<Difference>& diffs)
{
    std::string out;
    for (const Difference& d : diffs)
        out += d.member + ": " + d.a + " -> " + d.b + "\n";
    return out;
}

std::string DifferencesJson(const std::vector<Difference>& diffs, const char* aKey, const char* bKey)
{
    nlohmann::json array = nlohmann::json::array();
    for (const Difference& d : diffs)
        array.push_back({{"member", d.member}, {aKey, d.a}, {bKey, d.b}});
    return array.dump(2) + "\n";
}

}  // namespace q318::document
