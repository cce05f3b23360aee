#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/DialogTemplate.h"

namespace q318::ui {

// How a button reacts to a click before its handler runs. Inert is the plain user button
// an option box is switched to while its choice is not allowed: it never toggles itself,
// but its handler still hears the click.
enum class ButtonStyle { Push, AutoCheckBox, AutoRadio, Inert };

// What changed on one control, so a host can update just that part of its widget.
enum class Change { Text, Checked, Enabled, Visible, ReadOnly, Style, Items, Selection, Range, Position, Focus };

struct ControlState {
    ControlKind kind = ControlKind::Static;
    std::string text;
    bool checked = false;
    bool enabled = true;
    bool visible = true;
    bool readOnly = false;
    ButtonStyle style = ButtonStyle::Push;
    std::vector<std::string> items;  // combo and list boxes
    int selection = -1;
    int lower = 0, upper = 100, position = 0;  // up-down
};

// The live state of one open dialog, keyed by control id. Writing through the setters tells
// the observer (the host's widgets) what changed; reading never does. Unknown ids are ignored
// on write and read as an empty control.
class Controls {
public:
    using Observer = std::function<void(int id, Change what)>;

    Controls() = default;
    explicit Controls(const DialogTemplate& dialog);

    void SetObserver(Observer observer) { observer_ = std::move(observer); }

    bool Exists(int id) const { return states_.count(id) != 0; }
    const ControlState& State(int id) const;
    std::vector<int> Ids() const;

    void SetText(int id, const std::string& text);
    void SetChecked(int id, bool checked);
    void SetEnabled(int id, bool enabled);
    void SetVisible(int id, bool visible);
    void SetReadOnly(int id, bool readOnly);
    void SetStyle(int id, ButtonStyle style);

    int AddItem(int id, const std::string& item);  // index of the new item, -1 when no list
    void ClearItems(int id);
    bool SetSelection(int id, int index);  // -1 clears; false when out of range

    void SetRange(int id, int lower, int upper);
    void SetPosition(int id, int position);  // clamped to the range

    int Focus() const { return focus_; }
    void SetFocus(int id);

    const std::string& Text(int id) const { return State(id).text; }
    bool Checked(int id) const { return State(id).checked; }
    bool Enabled(int id) const { return State(id).enabled; }
    bool Visible(int id) const { return State(id).visible; }
    bool ReadOnly(int id) const { return State(id).readOnly; }
    ButtonStyle Style(int id) const { return State(id).style; }
    const std::vector<std::string>& Items(int id) const { return State(id).items; }
    int Selection(int id) const { return State(id).selection; }
    int Position(int id) const { return State(id).position; }

private:
    ControlState* Find(int id);
    void Notify(int id, Change what);

    std::map<int, ControlState> states_;
    Observer observer_;
    int focus_ = kIdStatic;
};

}  // namespace q318::ui
