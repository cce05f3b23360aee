/*
 * Plays user actions on a Dialog as its friend, reaching into its controls, timers and state. Open
 * resets the dialog with fresh controls, the prompter and a zero result before OnInitDialog. Each
 * action first checks that the control is usable, changes its state as the person would, then
 * dispatches a notification, with clicks on OK and Cancel routed to OnOK and OnCancel.
 */
#include "ui/DialogDriver.h"

namespace q318::ui {

DialogDriver::DialogDriver(Dialog& dialog, Prompter& prompter) : dialog_(dialog), prompter_(prompter) {}

void DialogDriver::SetControlsObserver(Controls::Observer observer)
{
    controlsObserver_ = std::move(observer);
    // Kept so Open can attach it to each fresh Controls; the current controls get it at once.
    dialog_.controls_.SetObserver(controlsObserver_);
}

void DialogDriver::SetTimerObserver(std::function<void(int, int)> observer)
{
    dialog_.timerObserver_ = std::move(observer);
}

bool DialogDriver::Open()
{
    dialog_.EndDialog(0);  // stops timers a previous host left running
    dialog_.controls_ = Controls(dialog_.template_);
    // A new Controls has no observer, so the stored one is attached again.
    dialog_.controls_.SetObserver(controlsObserver_);
    dialog_.prompter_ = &prompter_;
    dialog_.result_ = 0;
    dialog_.open_ = true;
    dialog_.OnInitDialog();
    // OnInitDialog may have called EndDialog, in which case Open returns false.
    return dialog_.IsOpen();
}

bool DialogDriver::Usable(int id) const
{
    const Controls& c = GetControls();
    return dialog_.IsOpen() && c.Exists(id) && c.Enabled(id) && c.Visible(id);
}

void DialogDriver::Dispatch(int id, Notification notification)
{
    if (notification == Notification::Clicked && id == kIdOk)
        dialog_.OnOK();
    else if (notification == Notification::Clicked && id == kIdCancel)
        dialog_.OnCancel();
    else
        dialog_.OnCommand(id, notification);
}

bool DialogDriver::Click(int id)
{
    if (!Usable(id))
        return false;
    Controls& c = dialog_.controls_;
    switch (c.State(id).kind) {
    case ControlKind::Button:
    case ControlKind::DefaultButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: break;
    default: return false;
    }
    switch (c.Style(id)) {
    // The check changes before the handler runs, so the handler reads the new state; a radio
    // button only checks itself here, and no other one is cleared.
    case ButtonStyle::AutoCheckBox: c.SetChecked(id, !c.Checked(id)); break;
    case ButtonStyle::AutoRadio: c.SetChecked(id, true); break;
    case ButtonStyle::Push:
    case ButtonStyle::Inert: break;
    }
    Dispatch(id, Notification::Clicked);
    return true;
}

bool DialogDriver::Type(int id, const std::string& text)
{
    if (!Usable(id) || GetControls().State(id).kind != ControlKind::Edit || GetControls().ReadOnly(id))
        return false;
    // The previous field's kill-focus handler may close the dialog, hence the second check.
    Focus(id);
    if (!dialog_.IsOpen())
        return false;
    dialog_.controls_.SetText(id, text);
    Dispatch(id, Notification::EditChange);
    return true;
}

bool DialogDriver::Select(int id, int index)
{
    if (!Usable(id))
        return false;
    const ControlState& s = GetControls().State(id);
    // Unlike SetSelection, -1 and out-of-range indexes are refused here and the selection stays.
    if ((s.kind != ControlKind::ComboBox && s.kind != ControlKind::ListBox) || index < 0 ||
        index >= static_cast<int>(s.items.size()))
        return false;
    dialog_.controls_.SetSelection(id, index);
    Dispatch(id, Notification::SelectionChange);
    return true;
}

bool DialogDriver::Focus(int id)
{
    if (!Usable(id))
        return false;
    const int previous = GetControls().Focus();
    if (previous == id)
        return true;
    // Focus moves before the kill-focus goes out, so the handler already sees the new focus; the
    // initial kIdStatic reads as Static and hears nothing.
    dialog_.controls_.SetFocus(id);
    switch (GetControls().State(previous).kind) {
    case ControlKind::Edit:
    case ControlKind::ComboBox:
    case ControlKind::ListBox:
        if (GetControls().Exists(previous))
            Dispatch(previous, Notification::KillFocus);
        break;
    default: break;
    }
    return true;
}

bool DialogDriver::Step(int id, int delta)
{
    if (!Usable(id) || GetControls().State(id).kind != ControlKind::UpDown)
        return false;
    const int pos = GetControls().Position(id);
    // Positions are clamped: at 100 in 0..100, +1 still returns true but changes and reports
    // nothing, and the dialog hears no notification for a step.
    if (dialog_.OnDeltaPos(id, pos, delta))
        return false;
    dialog_.controls_.SetPosition(id, pos + delta);
    return true;
}

bool DialogDriver::Tick(int timerId)
{
    if (!dialog_.IsOpen() || !dialog_.HasTimer(timerId))
        return false;
    dialog_.OnTimer(timerId);
    return true;
}

bool DialogDriver::Enter()
{
    if (!dialog_.IsOpen())
        return false;
    // The first DefaultButton in template order wins; a missing button is not a refusal, and
    // visibility is not checked.
    int id = kIdOk;
    for (const auto& c : dialog_.template_.controls)
        if (c.kind == ControlKind::DefaultButton) {
            id = c.id;
            break;
        }
    if (GetControls().Exists(id) && !GetControls().Enabled(id))
        return false;
    Dispatch(id, Notification::Clicked);
    return true;
}

bool DialogDriver::Escape()
{
    if (!dialog_.IsOpen())
        return false;
    // A dialog without a Cancel button can still be cancelled with Esc.
    if (GetControls().Exists(kIdCancel) && !GetControls().Enabled(kIdCancel))
        return false;
    dialog_.OnCancel();
    return true;
}

bool DialogDriver::CloseBox()
{
    if (dialog_.template_.Has(kNoCloseBox))
        return false;
    return Escape();
}

void DialogDriver::Abandon(int result)
{
    // Records the result and stops the timers without calling OnOK or OnCancel.
    dialog_.EndDialog(result);
}

}  // namespace q318::ui
