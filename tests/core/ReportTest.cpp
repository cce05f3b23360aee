/*
 * Checks the draw operations BuildReport makes from the texts TextBuilder derives from a
 * configuration record, both against one exact golden page and by properties of the whole page.
 * The printers in the view namespace let gtest find them by argument lookup, so failures show
 * readable operations. Several tests walk the operations while tracking the last FontOp, because a
 * font applies to every text drawn after it.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "link/ConfigRecord.h"
#include "view/Report.h"
#include "view/ViewTexts.h"

using namespace q318;

namespace q318::view {

void PrintTo(const FontOp& op, std::ostream* os)
{
    *os << "Font(" << op.face << ", " << op.height << ", " << op.weight << ")";
}
void PrintTo(const PenOp& op, std::ostream* os) { *os << "Pen(" << op.width << ", " << op.rgb << ")"; }
void PrintTo(const TextOp& op, std::ostream* os)
{
    *os << "Text(" << op.x << ", " << op.y << ", \"" << op.text << "\")";
}
void PrintTo(const LineOp& op, std::ostream* os)
{
    *os << "Line(" << op.x1 << ", " << op.y1 << ", " << op.x2 << ", " << op.y2 << ")";
}

}  // namespace q318::view

using namespace view;

namespace {

// A Pt 100 in 3-wire connection with a high alarm.
link::ConfigRecord Pt100Record()
{
    // ApplyDocumentDefaults must come first, because the assignments below overwrite some of the
    // values it sets.
    link::ConfigRecord r;
    link::ApplyDocumentDefaults(r);
    r.InputConfig = 0x42;
    r.SensorConfig = (3 << 5) | 17;
    r.InputHigh = 250.0f;
    r.Out2Min = 4.0f;
    r.Out2Max = 20.0f;
    r.Out2OpenCircuitValue = 110.0f;
    r.TripPointType = 10;
    r.TripPoint = 80.0f;
    r.DeenergizingDelay = 2.0f;
    return r;
}

const char* const kFace = "Times New Roman";

}  // namespace

TEST(Report, GoldenPageForOneConfiguration)
{
    link::ConfigRecord record = Pt100Record();
    TextBuilder builder;
    // Rebuild returns a reference to texts the builder holds, so the builder must outlive every
    // use of the result.
    const std::vector<DrawOp> ops = BuildReport(builder.Rebuild(record));

    // The page is drawn in passes by font: bold titles and the rules, the section headings, bold
    // labels, and then values in weight 200. Values sit in column x 1600, or x 4200 for the output
    // column. The comparison is exact, down to the spaces in "80.000   %".
    const std::vector<DrawOp> expected = {
        FontOp{kFace, 160, 700},
        TextOp{200, 150, "File description:"},
        TextOp{200, 1200, "Device function:"},
        PenOp{2, 0},
        LineOp{100, 350, 4800, 350},
        LineOp{100, 1640, 4800, 1640},
        LineOp{2740, 2760, 4800, 2760},
        LineOp{100, 3940, 4800, 3940},
        LineOp{100, 4170, 4800, 4170},
        FontOp{kFace, 170, 300},
        TextOp{200, 1440, "Measuring input:"},
        TextOp{2750, 1440, "Analog output:"},
        TextOp{2750, 2520, "Open-circuit signaling:"},
        TextOp{200, 3960, "Trip point:"},
        FontOp{kFace, 110, 700},
        TextOp{200, 380, "Author:"},
        TextOp{200, 570, "Meas.point:"},
        TextOp{200, 760, "Plant:"},
        TextOp{200, 1710, "Measured variable"},
        TextOp{200, 1900, "Sensor type"},
        TextOp{200, 2090, "Lower range limit"},
        TextOp{200, 2280, "Upper range limit"},
        TextOp{200, 2470, "Function"},
        TextOp{200, 2660, "Output scaling"},
        TextOp{200, 2850, "Reference temperature"},
        TextOp{200, 3040, "Total Lead resistance"},
        TextOp{200, 3230, "Supp.frequency"},
        TextOp{2800, 1710, "Lower range limit"},
        TextOp{2800, 1900, "Upper range limit"},
        TextOp{2800, 2090, "Response time"},
        TextOp{2800, 2280, "Start-up value"},
        TextOp{2800, 2850, "Output"},
        TextOp{2800, 3040, "Relay function"},
        TextOp{200, 4370, "Type"},
        TextOp{200, 4560, "Trip point"},
        TextOp{200, 4750, "Hysteresis"},
        TextOp{200, 4940, "Energizing delay"},
        TextOp{200, 5130, "Deenergizing delay"},
        TextOp{200, 5320, "Alarm function:Relay"},
        TextOp{200, 5510, "Alarm function:LED"},
        FontOp{kFace, 110, 200},
        TextOp{1600, 380, ""},
        TextOp{1600, 570, ""},
        TextOp{1600, 760, ""},
        TextOp{1600, 1710, "Temperature"},
        TextOp{1600, 1900, "Pt 100 (3-Wire connection)"},
        TextOp{1600, 2090, "0.0 Deg C"},
        TextOp{1600, 2280, "250.0 Deg C"},
        TextOp{1600, 2470, "---"},
        TextOp{1600, 2660, "---"},
        TextOp{1600, 2850, "---"},
        TextOp{1600, 3040, "---"},
        TextOp{1600, 3230, "50 Hz"},
        TextOp{4200, 1710, "4.00 mA"},
        TextOp{4200, 1900, "20.00 mA"},
        TextOp{4200, 2090, "0.7 S"},
        TextOp{4200, 2280, "0 %"},
        TextOp{4200, 2850, "110.000"},
        TextOp{4200, 3040, "Disabled"},
        TextOp{1600, 4370, "High Alarm."},
        TextOp{1600, 4560, "80.000   %"},
        TextOp{1600, 4750, "0.500  %"},
        TextOp{1600, 4940, "1.000 s"},
        TextOp{1600, 5130, "2.000 s"},
        TextOp{1600, 5320, "Energized"},
        TextOp{1600, 5510, "---"},
    };
    // The sizes are asserted first, so a missing or extra operation stops the test before the loop
    // indexes past either vector.
    ASSERT_EQ(ops.size(), expected.size());
    for (std::size_t i = 0; i < ops.size(); ++i)
        EXPECT_EQ(ops[i], expected[i]) << "operation " << i;
}

TEST(Report, TripPointNotUsedPrintsDashesBelowTheType)
{
    link::ConfigRecord record = Pt100Record();
    // With TripPointType 0 the type row reads "Not Used." and all six rows below it print dashes.
    // Values are picked by column x 1600 and by y from the type row at 4370 downwards.
    record.TripPointType = 0;
    TextBuilder builder;
    const std::vector<DrawOp> ops = BuildReport(builder.Rebuild(record));
    std::vector<std::string> tripValues;
    for (const DrawOp& op : ops) {
        const auto* text = std::get_if<TextOp>(&op);
        if (text && text->x == 1600 && text->y >= 4370)
            tripValues.push_back(text->text);
    }
    EXPECT_EQ(tripValues, (std::vector<std::string>{"Not Used.", "---", "---", "---", "---",
                                                    "---", "---"}));
}

TEST(Report, OutputOneColumnAndTapsAreNotPrinted)
{
    link::ConfigRecord record = Pt100Record();
    record.DeviceType = link::kKvt;
    record.InputConfig = 0x45;
    record.SensorConfig = 5 << 5;
    record.MaxTap = 152;
    record.Out1Min = 7.0f;
    TextBuilder builder;
    const DisplayTexts& texts = builder.Rebuild(record);
    // The builder does produce "7.00 V" for text 1221 from Out1Min 7. The report must still print
    // neither it nor "25", so the output-1 column and the tap text stay off the page.
    ASSERT_EQ(builder.Text(1221), "7.00 V");
    for (const DrawOp& op : BuildReport(texts)) {
        if (const auto* text = std::get_if<TextOp>(&op)) {
            EXPECT_NE(text->text, "7.00 V");
            EXPECT_NE(text->text, "25");
        }
    }
}

TEST(Report, MissingTextsPrintBlank)
{
    // With no texts at all, every value prints blank. Weight 200 marks the value font, so each
    // text drawn while it is current is a value: 3 header values plus 22 row values, the same
    // count as the golden page's weight-200 block.
    const std::vector<DrawOp> full = BuildReport({});
    int values = 0;
    bool inValues = false;
    for (const DrawOp& op : full) {
        if (const auto* font = std::get_if<FontOp>(&op)) {
            inValues = font->weight == 200;
        } else if (const auto* text = std::get_if<TextOp>(&op); text && inValues) {
            EXPECT_EQ(text->text, "");
            ++values;
        }
    }
    EXPECT_EQ(values, 3 + 22);
}

TEST(Report, LayoutFitsTheAssumedPage)
{
    // Each text's y plus the current font height must stay within the page height, and each line's
    // end within its width, at 600 units per inch. A layout change that moves rows further down
    // fails here.
    const PageSize page = ReportPageSize();
    EXPECT_EQ(page.unitsPerInch, 600);
    int fontHeight = 0;
    for (const DrawOp& op : BuildReport({})) {
        if (const auto* font = std::get_if<FontOp>(&op)) {
            fontHeight = font->height;
        } else if (const auto* text = std::get_if<TextOp>(&op)) {
            EXPECT_LE(text->y + fontHeight, page.height);
        } else if (const auto* line = std::get_if<LineOp>(&op)) {
            EXPECT_LE(line->x2, page.width);
        }
    }
}
