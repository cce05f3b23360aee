/*
 * Compares configuration records in the form a device holds them. AsDeviceHolds turns a record
 * into its download frame, runs that through the simulated device's image and decodes and
 * completes the result. Both sides of each comparison thus pass through the device's quantisation.
 * CompareDeviceRecords walks the compared fields, and the two formatters render the differences as
 * text lines or JSON.
 */
#include "document/Compare.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "document/Completion.h"
#include "link/Protocol.h"
#include "link/RecordFields.h"
#include "sim/Device.h"
#include "ui/Format.h"

namespace q318::document {

using link::ConfigRecord;

ConfigRecord AsDeviceHolds(const ConfigRecord& record)
{
    const link::DownloadFrame frame = link::DownloadFrameFor(record);
    // Any type other than the KVT, the HX-40B included, is modelled as a Q318.
    const sim::Model model = record.DeviceType == link::kKvt ? sim::Model::Kvt : sim::Model::Q318;
    const std::vector<link::byte> image = sim::Device::ImageFromFrame(frame, model, link::kImageMinSize);
    // Members the image does not carry keep the record's values, as after a real read.
    ConfigRecord held = record;
    link::DecodeConfiguration(image, held);
    // Completed as a read from the device, so limits and full scales are rebuilt exactly as after
    // a real read.
    CompleteRecord(held, ReadFrom::Device);
    return held;
}

namespace {

const char* DeviceName(int type)
{
    switch (type) {
    case link::kHx40b: return "HX-40B";
    case link::kKvt: return "KVT";
    default: return "Q318";
    }
}

// The member as the comparison shows it; floats with `decimals` places, then the unit.
std::string Format(const link::RecordField& f, const ConfigRecord& r, int decimals)
{
    switch (f.compared) {
    case link::Compared::DeviceName: return DeviceName(static_cast<int>(f.Number(r)));
    // Only the low byte is shown, as two hex digits: 300 prints as 0x2C.
    case link::Compared::Code: return ui::Format("0x%02X", static_cast<int>(f.Number(r)) & 0xFF);
    default: break;
    }
    // Non-float members are cast to whole numbers before printing.
    if (f.Type() != link::FieldType::Float)
        return std::to_string(static_cast<long long>(f.Number(r))) + link::UnitText(f.unit, r);
    return ui::Format("%.*f", decimals, f.Number(r)) + link::UnitText(f.unit, r);
}

}  // namespace

std::vector<Difference> CompareDeviceRecords(const ConfigRecord& a, const ConfigRecord& b)
{
    std::vector<Difference> out;
    for (const link::RecordField* f : link::ComparedFields()) {
        // Same alone decides whether the field differs; formatting only chooses how the difference
        // prints.
        if (f->Same(a, b))
            continue;
        // The device works in hundredths; more places only where two differing values would
        // otherwise print alike.
        int decimals = 2;
        // For example, 4.001 and 4.004 both print 4.00 at two places but differ at three, so three
        // are used. At most six places are tried.
        while (decimals < 6 && Format(*f, a, decimals) == Format(*f, b, decimals))
            ++decimals;
        out.push_back({f->name, Format(*f, a, decimals), Format(*f, b, decimals)});
    }
    return out;
}

std::vector<Difference> CompareWithDevice(const ConfigRecord& file, const ConfigRecord& readBack)
{
    // Only the file side is converted; the read-back already holds the device's form.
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
    // The caller names both sides through aKey and bKey; the array is indented by two spaces.
    return array.dump(2) + "\n";
}

}  // namespace q318::document
