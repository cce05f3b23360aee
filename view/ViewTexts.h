#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "link/ConfigRecord.h"

namespace q318::view {

inline constexpr int kTextCount = 29;

// The value labels of the configuration form, in the order the view writes them.
inline constexpr std::array<int, kTextCount> kLabelOrder{
    1198, 1199, 1201, 1202, 1203, 1204, 1205, 1219, 1206, 1207,
    1220, 1208, 1209, 1210, 1211, 1212, 1213, 1214, 1215, 1216,
    1217, 1218, 1223, 1222, 1221, 1224, 1259, 1260, 1225,
};

inline constexpr std::string_view kDash = "---";

struct DisplayText {
    int id;
    std::string text;

    bool operator==(const DisplayText&) const = default;
};

using DisplayTexts = std::vector<DisplayText>;

// The text builder of the configuration view. It keeps the texts between repaints because
// some codes leave a label as the previous repaint had it.
class TextBuilder {
public:
    // Rebuilds every text from the record, which it only reads: a pending device change
    // shows the preset page, the tap-position transducer shows no trip point.
    const DisplayTexts& Rebuild(const link::ConfigRecord& record);

    // The texts as they stand, in label order.
    const DisplayTexts& Texts() const { return texts_; }
    // The text of one label; empty for an id the form does not have.
    const std::string& Text(int id) const;

    const std::string& InputUnit() const { return inputUnit_; }
    const std::string& OutputUnit() const { return outputUnit_; }
    const std::string& SensorCount() const { return sensorCount_; }

private:
    std::string& At(int id);
    void PresetPage(const link::ConfigRecord& record);
    void NormalPage(const link::ConfigRecord& record);

    DisplayTexts texts_ = MakeEmpty();
    std::string inputUnit_;
    std::string outputUnit_;
    std::string sensorCount_;
    // The measured-variable text before this repaint's suffixes, for the codes that keep it.
    std::string measuredVariableBase_;

    static DisplayTexts MakeEmpty();
};

// What having been shown does to a record: the preset page is shown once (DeviceChanged goes
// back to 0), and the tap-position transducer's trip point stays off (TripPointType 0). The
// record's owner applies it after each rebuild; it counts as no modification.
void ApplyShown(link::ConfigRecord& record);

// One line per label, "ID<TAB>text", in the order the view writes them.
std::string FormatTextsForCli(const DisplayTexts& texts);

}  // namespace q318::view
