/*
 * Holds the live state of each dialog control in a map keyed by id, seeded from the template's
 * controls. Every setter finds the state, changes it and calls the observer only when the value
 * really differs. Unknown ids are skipped on write, and State hands back a shared default for
 * reads, so getters never return null.
 */
#include "ui/Controls.h"

#include <algorithm>

namespace q318::ui {

namespace {

ButtonStyle DefaultStyle(ControlKind kind)
{
    switch (kind) {
    case ControlKind::CheckBox: return ButtonStyle::AutoCheckBox;
    case ControlKind::RadioButton: return ButtonStyle::AutoRadio;
    default: return ButtonStyle::Push;
    }
}

}  // namespace

Controls::Controls(const DialogTemplate& dialog)
{
    for (const auto& c : dialog.controls) {
        // Controls with kIdStatic get no state, and when an id repeats, the first control in
        // template order keeps it.
        if (c.id == kIdStatic || states_.count(c.id))
            continue;
        ControlState s;
        s.kind = c.kind;
        // Combo, list and up-down controls start with empty text rather than the template's.
        s.text = (c.kind == ControlKind::ComboBox || c.kind == ControlKind::ListBox ||
                  c.kind == ControlKind::UpDown)
                     ? std::string{}
                     : c.text;
        s.enabled = !c.Has(kDisabled);
        s.visible = !c.Has(kHidden);
        s.readOnly = c.Has(kReadOnly);
        s.style = DefaultStyle(c.kind);
        states_.emplace(c.id, std::move(s));
    }
}

const ControlState& Controls::State(int id) const
{
    // Unknown ids read as this default state: a Static control, enabled, visible, with no items.
    static const ControlState none;
    auto it = states_.find(id);
    return it == states_.end() ? none : it->second;
}

std::vector<int> Controls::Ids() const
{
    std::vector<int> ids;
    for (const auto& [id, s] : states_)
        ids.push_back(id);
    return ids;
}

ControlState* Controls::Find(int id)
{
    auto it = states_.find(id);
    return it == states_.end() ? nullptr : &it->second;
}

void Controls::Notify(int id, Change what)
{
    if (observer_)
        observer_(id, what);
}

void Controls::SetText(int id, const std::string& text)
{
    if (auto* s = Find(id); s && s->text != text) {
        s->text = text;
        Notify(id, Change::Text);
    }
}

void Controls::SetChecked(int id, bool checked)
{
    if (auto* s = Find(id); s && s->checked != checked) {
        s->checked = checked;
        Notify(id, Change::Checked);
    }
}

void Controls::SetEnabled(int id, bool enabled)
{
    if (auto* s = Find(id); s && s->enabled != enabled) {
        s->enabled = enabled;
        Notify(id, Change::Enabled);
    }
}

void Controls::SetVisible(int id, bool visible)
{
    if (auto* s = Find(id); s && s->visible != visible) {
        s->visible = visible;
        Notify(id, Change::Visible);
    }
}

void Controls::SetReadOnly(int id, bool readOnly)
{
    if (auto* s = Find(id); s && s->readOnly != readOnly) {
        s->readOnly = readOnly;
        Notify(id, Change::ReadOnly);
    }
}

void Controls::SetStyle(int id, ButtonStyle style)
{
    if (auto* s = Find(id); s && s->style != style) {
        s->style = style;
        Notify(id, Change::Style);
    }
}

int Controls::AddItem(int id, const std::string& item)
{
    auto* s = Find(id);
    // Unknown ids and controls that are not combo or list boxes get -1 and no notification.
    if (!s || (s->kind != ControlKind::ComboBox && s->kind != ControlKind::ListBox))
        return -1;
    s->items.push_back(item);
    Notify(id, Change::Items);
    return static_cast<int>(s->items.size()) - 1;
}

void Controls::ClearItems(int id)
{
    auto* s = Find(id);
    if (!s)
        return;
    // Items and Selection are each reported only when there was something to clear, so clearing an
    // empty list tells the observer nothing.
    const bool hadItems = !s->items.empty();
    const bool hadSelection = s->selection != -1;
    s->items.clear();
    s->selection = -1;
    if (hadItems)
        Notify(id, Change::Items);
    if (hadSelection)
        Notify(id, Change::Selection);
}

bool Controls::SetSelection(int id, int index)
{
    auto* s = Find(id);
    if (!s)
        return false;
    // With three items, indexes -1 to 2 are accepted; 3 or -2 clear the selection and return
    // false.
    if (index < -1 || index >= static_cast<int>(s->items.size())) {
        // An impossible position clears the selection, as a list does when told so.
        if (s->selection != -1) {
            s->selection = -1;
            Notify(id, Change::Selection);
        }
        return false;
    }
    if (s->selection != index) {
        s->selection = index;
        Notify(id, Change::Selection);
    }
    return true;
}

void Controls::SetRange(int id, int lower, int upper)
{
    auto* s = Find(id);
    if (!s)
        return;
    // Bounds given the wrong way round are swapped: (10, 0) stores 0..10.
    s->lower = std::min(lower, upper);
    s->upper = std::max(lower, upper);
    // Range is always reported; the position is then clamped into the new range, so 50 under 0..20
    // becomes 20 and reports Position.
    Notify(id, Change::Range);
    SetPosition(id, s->position);
}

void Controls::SetPosition(int id, int position)
{
    auto* s = Find(id);
    if (!s)
        return;
    position = std::clamp(position, s->lower, s->upper);
    if (s->position != position) {
        s->position = position;
        Notify(id, Change::Position);
    }
}

void Controls::SetFocus(int id)
{
    if (focus_ != id) {
        focus_ = id;
        // The id is taken as focus even when it has no state, and the notification goes out under
        // the new id.
        Notify(id, Change::Focus);
    }
}

}  // namespace q318::ui
