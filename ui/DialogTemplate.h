#pragma once
#include <string>
#include <vector>

namespace q318::ui {

// Ids the framework itself gives meaning to.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdStatic = -1;  // labels and frames nobody addresses

enum class ControlKind {
    Static,         // label
    Edit,           // one-line text field
    Button,         // push button
    DefaultButton,  // push button pressed by Enter
    CheckBox,       // automatic check box
    RadioButton,    // automatic radio button
    ComboBox,       // drop-down list (no typing)
    ListBox,
    GroupBox,
    UpDown,         // a pair of arrows stepping a position
    Picture,        // bitmap or icon named by the text, or an empty frame
};

// Control flags; combine with |.
enum ControlFlag : unsigned {
    kHidden = 1u << 0,
    kDisabled = 1u << 1,
    kReadOnly = 1u << 2,
    kCentered = 1u << 3,
    kRightAligned = 1u << 4,
    kAutoBuddy = 1u << 5,  // up-down: attaches to the control just before it
    kBorder = 1u << 6,     // static or picture drawn with a sunken frame
};

// Dialog flags.
enum DialogFlag : unsigned {
    kNoCloseBox = 1u << 0,
};

struct ControlTemplate {
    int id = kIdStatic;
    ControlKind kind = ControlKind::Static;
    std::string text;
    int x = 0, y = 0, w = 0, h = 0;  // dialog units
    unsigned flags = 0;
    // What assistive technology calls the control when its label, group or column header
    // (which the host finds by place) would not say it.
    std::string accessibleName{};

    bool Has(unsigned flag) const { return (flags & flag) != 0; }
};

// Constant description of one dialog (or form), written once per dialog in its own folder.
struct DialogTemplate {
    int id = 0;
    std::string caption;
    int width = 0, height = 0;  // dialog units
    std::string fontName = "MS Sans Serif";
    int pointSize = 8;
    unsigned flags = 0;
    std::vector<ControlTemplate> controls;

    bool Has(unsigned flag) const { return (flags & flag) != 0; }
    const ControlTemplate* Find(int controlId) const;
    void SetAccessibleName(int controlId, const std::string& name);
};

// Dialog units to pixels for a font whose average letter width is baseX and height baseY,
// rounded to the nearest pixel the way the platform of origin does.
struct DialogUnits {
    int baseX = 0;
    int baseY = 0;

    // baseX from the summed width of the 52 letters A-Z a-z.
    static int BaseXFromLetters(int widthOf52Letters) { return (widthOf52Letters / 26 + 1) / 2; }

    int X(int dlu) const { return Scale(dlu, baseX, 4); }
    int Y(int dlu) const { return Scale(dlu, baseY, 8); }

private:
    static int Scale(int value, int base, int div)
    {
        const long long p = static_cast<long long>(value) * base;
        return static_cast<int>(p >= 0 ? (p + div / 2) / div : -((-p + div / 2) / div));
    }
};

}  // namespace q318::ui
