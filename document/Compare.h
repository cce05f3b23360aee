#pragma once
#include <string>
#include <vector>

#include "link/ConfigRecord.h"

// Comparing configurations by what a transducer holds, so that the quantisation of the
// device's integers never shows as a difference and a real difference never hides.
namespace q318::document {

struct Difference {
    std::string member;  // record member name, e.g. "InputHigh"
    std::string a;       // first value (the file), formatted with its unit
    std::string b;       // second value (the device or the second file)

    bool operator==(const Difference&) const = default;
};

// What a device of the record's type holds after Write Configuration of `record`, read back
// and completed: the download snapshot and frame, the device model's image, the decoder.
link::ConfigRecord AsDeviceHolds(const link::ConfigRecord& record);

// Member-by-member comparison of two records in the device's form (both decoded from an
// image). Only what the device keeps and returns is compared.
std::vector<Difference> CompareDeviceRecords(const link::ConfigRecord& a, const link::ConfigRecord& b);

// A file's record against a completed read-back of the device.
std::vector<Difference> CompareWithDevice(const link::ConfigRecord& file, const link::ConfigRecord& readBack);

// Two files, each as a device would hold it.
std::vector<Difference> CompareFiles(const link::ConfigRecord& a, const link::ConfigRecord& b);

// "Name: A -> B" lines, one per difference.
std::string FormatDifferences(const std::vector<Difference>& diffs);
// A JSON array of {"member", "a", "b"} objects.
std::string DifferencesJson(const std::vector<Difference>& diffs, const char* aKey = "a", const char* bKey = "b");

}  // namespace q318::document
