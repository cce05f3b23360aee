/*
 * Produces the one-page report as an ordered list of draw operations. Font and pen operations set
 * the state that applies to every later text or line, so their order fixes each text's style. The
 * order runs: bold header texts, a 2-wide black pen with the rules, light section titles, bold
 * captions, then blank header fields and values in a lighter font. Each value text is looked up by
 * id in the display texts.
 */
#include "view/Report.h"

#include <string_view>

namespace q318::view {

namespace {

constexpr const char* kFace = "Times New Roman";

struct Placed {
    std::string_view text;
    int x, y;
};

struct PlacedValue {
    int id;
    int x, y;
};

constexpr Placed kHeader[] = {
    {"File description:", 200, 150},
    {"Device function:", 200, 1200},
};

// Each rule spans the full width except the third, which starts at x 2740 and covers only the
// right column.
constexpr LineOp kRules[] = {
    {100, 350, 4800, 350},
    {100, 1640, 4800, 1640},
    {2740, 2760, 4800, 2760},
    {100, 3940, 4800, 3940},
    {100, 4170, 4800, 4170},
};

constexpr Placed kSectionTitles[] = {
    {"Measuring input:", 200, 1440},
    {"Analog output:", 2750, 1440},
    {"Open-circuit signaling:", 2750, 2520},
    {"Trip point:", 200, 3960},
};

constexpr Placed kCaptions[] = {
    {"Author:", 200, 380},
    {"Meas.point:", 200, 570},
    {"Plant:", 200, 760},
    {"Measured variable", 200, 1710},
    {"Sensor type", 200, 1900},
    {"Lower range limit", 200, 2090},
    {"Upper range limit", 200, 2280},
    {"Function", 200, 2470},
    {"Output scaling", 200, 2660},
    {"Reference temperature", 200, 2850},
    {"Total Lead resistance", 200, 3040},
    {"Supp.frequency", 200, 3230},
    {"Lower range limit", 2800, 1710},
    {"Upper range limit", 2800, 1900},
    {"Response time", 2800, 2090},
    {"Start-up value", 2800, 2280},
    {"Output", 2800, 2850},
    {"Relay function", 2800, 3040},
    {"Type", 200, 4370},
    {"Trip point", 200, 4560},
    {"Hysteresis", 200, 4750},
    {"Energizing delay", 200, 4940},
    {"Deenergizing delay", 200, 5130},
    {"Alarm function:Relay", 200, 5320},
    {"Alarm function:LED", 200, 5510},
};

// The header's fill-in fields stay blank on paper.
constexpr Placed kBlankFields[] = {
    {"", 1600, 380},
    {"", 1600, 570},
    {"", 1600, 760},
};

// Values sit at x 1600 in the left column and 4200 in the right; only the ids listed here are
// printed.
constexpr PlacedValue kValues[] = {
    {1203, 1600, 1710},
    {1204, 1600, 1900},
    {1198, 1600, 2090},
    {1199, 1600, 2280},
    {1205, 1600, 2470},
    {1219, 1600, 2660},
    {1206, 1600, 2850},
    {1207, 1600, 3040},
    {1220, 1600, 3230},
    {1201, 4200, 1710},
    {1202, 4200, 1900},
    {1215, 4200, 2090},
    {1216, 4200, 2280},
    {1217, 4200, 2850},
    {1218, 4200, 3040},
    {1208, 1600, 4370},
    {1209, 1600, 4560},
    {1210, 1600, 4750},
    {1211, 1600, 4940},
    {1212, 1600, 5130},
    {1214, 1600, 5320},
    {1213, 1600, 5510},
};

// Returns the first text with the id; a missing id gives an empty string, so that row prints
// blank.
std::string TextOf(const DisplayTexts& texts, int id)
{
    for (const auto& t : texts)
        if (t.id == id)
            return t.text;
    return {};
}

// Deducing N lets each constant table be passed directly as an array.
template <std::size_t N>
void AddTexts(std::vector<DrawOp>& ops, const Placed (&items)[N])
{
    for (const auto& item : items)
        ops.emplace_back(std::in_place_type<TextOp>, item.x, item.y, std::string(item.text));
}

}  // namespace

std::vector<DrawOp> BuildReport(const DisplayTexts& texts)
{
    std::vector<DrawOp> ops;
    // Header font: height 160, weight 700 (bold).
    ops.emplace_back(std::in_place_type<FontOp>, kFace, 160, 700);
    AddTexts(ops, kHeader);

    // A pen 2 units wide, colour 0x000000 (black), for all the rules.
    ops.emplace_back(std::in_place_type<PenOp>, 2, 0x000000u);
    for (const auto& rule : kRules)
        ops.emplace_back(std::in_place_type<LineOp>, rule);

    // Section titles use a larger height of 170 at weight 300, which is lighter than normal.
    ops.emplace_back(std::in_place_type<FontOp>, kFace, 170, 300);
    AddTexts(ops, kSectionTitles);

    ops.emplace_back(std::in_place_type<FontOp>, kFace, 110, 700);
    AddTexts(ops, kCaptions);

    ops.emplace_back(std::in_place_type<FontOp>, kFace, 110, 200);
    // The blank fields are emitted as empty texts, in the same light font as the values.
    AddTexts(ops, kBlankFields);
    for (const auto& value : kValues)
        ops.emplace_back(std::in_place_type<TextOp>, value.x, value.y, TextOf(texts, value.id));
    return ops;
}

PageSize ReportPageSize()
{
    return PageSize{4800, 6300, 600};
}

}  // namespace q318::view
