#pragma once
#include <functional>
#include <string>

#include "ui/Dialog.h"

namespace q318::ui {

// Opens a dialog and plays the person's actions on it by control id. The Qt host turns widget
// signals into these calls; tests call them directly, without any window. Every action returns
// false when the person could not have done it (dialog closed, control unknown, hidden,
// disabled or read-only, or a step refused by the dialog).
class DialogDriver {
public:
    DialogDriver(Dialog& dialog, Prompter& prompter);

    // Observers survive the fresh controls of each opening; set them before Open.
    void SetControlsObserver(Controls::Observer observer);
    void SetTimerObserver(std::function<void(int id, int periodMs)> observer);

    // Fresh controls from the template, then OnInitDialog. False when the dialog closed itself.
    bool Open();
    bool IsOpen() const { return dialog_.IsOpen(); }
    int Result() const { return dialog_.Result(); }
    Dialog& GetDialog() { return dialog_; }
    const Controls& GetControls() const { return dialog_.GetControls(); }

    // A press: check boxes toggle and radio buttons check themselves first (unless inert),
    // then the dialog hears it; OK (1) goes to OnOK, Cancel (2) to OnCancel.
    bool Click(int id);
    // Replaces the text of an edit the way typing does, then notifies an edit change.
    bool Type(int id, const std::string& text);
    // Chooses a list position, then notifies a selection change.
    bool Select(int id, int index);
    // Moves the focus; the control that loses it hears a kill-focus.
    bool Focus(int id);
    // One step of an up-down control (+1 up, -1 down), unless the dialog refuses it.
    bool Step(int id, int delta);
    // A tick of a running timer.
    bool Tick(int timerId);
    // Enter presses the default button (OK when there is none) unless it is disabled.
    bool Enter();
    // Esc goes to OnCancel unless the Cancel button exists and is disabled.
    bool Escape();
    // The window's close box: as Esc, and refused when the dialog has no close box.
    bool CloseBox();
    bool PressOk() { return Click(kIdOk); }
    // Ends a dialog nobody finished, without calling its handlers.
    void Abandon(int result = kIdCancel);

    std::string Text(int id) const { return GetControls().Text(id); }
    bool Checked(int id) const { return GetControls().Checked(id); }

private:
    bool Usable(int id) const;
    void Dispatch(int id, Notification notification);

    Dialog& dialog_;
    Prompter& prompter_;
    Controls::Observer controlsObserver_;
};

}  // namespace q318::ui
