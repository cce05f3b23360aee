/*
 * Turns the constant kConfigurationForm into a dialog template, built once on the first call and
 * kept in a function-local static. Each section gives a picture control and a group box. Each
 * column caption gives a static. Each value label gives an optional caption, an optional suffix
 * and the value static itself. SectionOf and ValueRight derive positions from the data alone.
 */
#include "view/FormLayout.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace q318::view {

namespace {

constexpr int kLineHeight = 8;
constexpr int kPictureWidth = 100;
constexpr int kPictureHeight = 12;
constexpr int kSuffixWidth = 8;
constexpr int kSuffixedValueWidth = 40;

// Returns the first section whose box holds the label's top-left corner, or section 0 if none
// does. For example, (337, 71) lies in x 243..477 and y 3..189, the Analog Output box.
const FormSection& SectionOf(const FormValueLabel& label)
{
    for (const auto& s : kConfigurationForm.sections)
        if (label.x >= s.boxX && label.x < s.boxX + s.boxW && label.y >= s.boxY &&
            label.y < s.boxY + s.boxH)
            return s;
    return kConfigurationForm.sections[0];
}

// The right edge is the section edge minus 4, or 2 units before a label further right on the same
// row (within 2 units), whichever is less. For 1201 at x 337, label 1221 at 416 gives 414, a width
// of 77.
int ValueRight(const FormValueLabel& label, const FormSection& section)
{
    int right = section.boxX + section.boxW - 4;
    for (const auto& other : kConfigurationForm.labels)
        if (other.x > label.x && std::abs(other.y - label.y) <= 2)
            right = std::min(right, other.x - 2);
    return right;
}

ui::DialogTemplate Build()
{
    const FormLayout& form = kConfigurationForm;
    ui::DialogTemplate t;
    t.id = form.id;
    t.width = form.width;
    t.height = form.height;
    t.fontName = std::string(form.fontFace);
    t.pointSize = form.fontPoints;

    for (const auto& s : form.sections) {
        t.controls.push_back({s.bitmapId, ui::ControlKind::Picture, std::string(s.pictureName),
                              s.bitmapX, s.bitmapY, kPictureWidth, kPictureHeight, 0});
        t.controls.push_back({ui::kIdStatic, ui::ControlKind::GroupBox, "", s.boxX, s.boxY, s.boxW,
                              s.boxH, 0});
    }
    for (const auto& c : form.columnCaptions)
        t.controls.push_back({ui::kIdStatic, ui::ControlKind::Static, std::string(c.text), c.x, c.y,
                              60, kLineHeight, 0});

    for (const auto& label : form.labels) {
        const FormSection& section = SectionOf(label);
        // A hidden value also hides and disables its caption and suffix.
        const unsigned flags = label.hidden ? (ui::kHidden | ui::kDisabled) : 0u;
        if (!label.caption.empty()) {
            // A caption fills the space from 8 units inside its box to 4 units before its value:
            // with box x 7 and value x 105, it runs from 15 and is 86 wide.
            const int x = section.boxX + 8;
            t.controls.push_back({ui::kIdStatic, ui::ControlKind::Static,
                                  std::string(label.caption), x, label.y, label.x - 4 - x,
                                  kLineHeight, flags});
        }
        int width = ValueRight(label, section) - label.x;
        if (!label.suffix.empty()) {
            // A suffixed value is fixed at 40 units, with the suffix 2 units after it: 1217 at 368
            // puts "%" at 410.
            width = kSuffixedValueWidth;
            t.controls.push_back({ui::kIdStatic, ui::ControlKind::Static,
                                  std::string(label.suffix), label.x + width + 2, label.y,
                                  kSuffixWidth, kLineHeight, flags});
        }
        t.controls.push_back({label.id, ui::ControlKind::Static, "", label.x, label.y, width,
                              kLineHeight, flags});
    }
    return t;
}

}  // namespace

const ui::DialogTemplate& ConfigurationFormTemplate()
{
    static const ui::DialogTemplate form = Build();
    return form;
}

}  // namespace q318::view
