#pragma once
#include <array>
#include <string_view>

#include "ui/DialogTemplate.h"

// Template 101, the configuration form, as data for the host that draws it. Positions and
// sizes are dialog units.
namespace q318::view {

struct FormSection {
    int bitmapId;
    std::string_view pictureName;  // what the section picture reads
    int bitmapX, bitmapY;
    int boxX, boxY, boxW, boxH;    // the group box that frames the section
};

struct FormCaption {
    std::string_view text;
    int x, y;
};

struct FormValueLabel {
    int id;
    std::string_view caption;  // the static text beside the value; empty: the row's other column has it
    int x, y;                  // top-left corner of the value label
    bool hidden;               // hidden and disabled in the template, with its caption
    std::string_view suffix;   // a static text right after the value
};

struct FormLayout {
    int id;
    int width, height;
    int fontPoints;
    std::string_view fontFace;
    std::array<FormSection, 4> sections;
    std::array<FormCaption, 2> columnCaptions;  // the two output columns
    std::array<FormValueLabel, 29> labels;
};

inline constexpr FormLayout kConfigurationForm{
    101,
    485, 382,
    8, "MS Sans Serif",
    {{
        {157, "Input (M)", 16, 9, 7, 3, 226, 194},
        {158, "Trippoint settings", 8, 207, 6, 198, 226, 172},
        {159, "Analog Output (A)", 268, 15, 243, 3, 235, 187},
        {160, "Open Circuit Signaling", 268, 207, 243, 198, 235, 172},
    }},
    {{
        {"Out put 2", 338, 43},
        {"Out put 1", 418, 43},
    }},
    {{
        {1203, "Measured Variable", 105, 25, false, ""},
        {1204, "Sensor / Connection Type", 105, 41, false, ""},
        {1198, "Low input range Limit", 105, 58, false, ""},
        {1199, "High  input range Limit", 105, 74, false, ""},
        {1205, "Function", 105, 91, false, ""},
        {1259, "Maximum Taps", 105, 108, false, ""},
        {1260, "Minimum Tap", 105, 126, false, ""},
        {1206, "Reference temperature", 105, 144, false, ""},
        {1207, "Total lead Resistance", 105, 161, false, ""},
        {1220, "Supply frequency", 105, 178, false, ""},
        {1201, "Lower Range Limit", 337, 71, false, ""},
        {1202, "Upper Range Limit", 337, 106, false, ""},
        {1216, "Start-up-value", 337, 141, false, ""},
        {1215, "Response time", 337, 167, true, ""},
        {1221, "", 416, 71, false, ""},
        {1222, "", 416, 105, false, ""},
        {1224, "", 416, 140, false, ""},
        {1223, "", 416, 167, true, ""},
        {1208, "Type", 107, 231, false, ""},
        {1209, "Trip Point", 107, 251, false, ""},
        {1210, "Hysteresis", 107, 271, false, ""},
        {1211, "Energizing Delay", 107, 291, false, ""},
        {1212, "Deenergizing Delay", 107, 311, false, ""},
        {1214, "Alarm Function:Relay", 107, 331, false, ""},
        {1213, "Alarm Function:LED", 107, 350, false, ""},
        {1217, "Output2", 368, 236, false, "%"},
        {1225, "Output1", 367, 255, false, "%"},
        {1218, "Relay Function", 367, 274, false, ""},
        {1219, "Output Scaling", 329, 324, true, ""},
    }},
};

// The same form as a dialog template, for hosts that render templates: the section
// pictures (named by their section), the group boxes, the column captions, one caption static
// left of each value label and the value labels themselves. Captions start 8 units inside
// their section and end 4 units before the value; a value reaches to the next value of its
// row or to 4 units before its section's edge.
const ui::DialogTemplate& ConfigurationFormTemplate();

}  // namespace q318::view
