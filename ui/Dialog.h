#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/DialogTemplate.h"
#include "ui/Prompter.h"

namespace q318::ui {

enum class Notification { Clicked, SelectionChange, EditChange, KillFocus };

// Texts the data exchange shows when a field cannot be taken over.
namespace exchange_texts {
inline constexpr const char* kNotANumber = "This field needs a number, for example 12.5.";
inline constexpr const char* kNotAWholeNumber = "This field needs a whole number, for example 25.";
// Filled with ui::Format: the lowest and the highest value allowed (FormatFieldFloat's texts).
inline constexpr const char* kNumberOutOfRange = "This field needs a number from %s to %s.";
inline constexpr const char* kWholeNumberOutOfRange = "This field needs a whole number from %d to %d.";
}  // namespace exchange_texts

// Strict number reading and writing for fields: blanks around the number are allowed,
// anything else (an empty field, "12a", "inf", a value a float cannot hold) is refused.
// Independent of the process locale.
bool ParseFieldFloat(const std::string& text, float& value);
bool ParseFieldInt(const std::string& text, int& value);
std::string FormatFieldFloat(double value);  // six significant digits: 50 -> "50", 0.5 -> "0.5"

// Base class of every dialog. A dialog object usually lives long (a member of the document)
// and is opened many times; each opening starts with fresh controls built from the template.
// A host (the Qt window or a test) opens and drives it through ui::DialogDriver.
class Dialog {
public:
    explicit Dialog(DialogTemplate dialogTemplate);
    virtual ~Dialog() = default;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    const DialogTemplate& Template() const { return template_; }
    Controls& GetControls() { return controls_; }
    const Controls& GetControls() const { return controls_; }
    bool IsOpen() const { return open_; }
    int Result() const { return result_; }

    // The prompter that runs the dialog (set on opening); used for every box the dialog shows.
    Prompter& Prompt();
    void SetPrompter(Prompter* prompter) { prompter_ = prompter; }

    void EndDialog(int result);
    void SetTimer(int id, int periodMs);
    void KillTimer(int id);
    bool HasTimer(int id) const { return timers_.count(id) != 0; }
    const std::map<int, int>& Timers() const { return timers_; }

    // save = false: members into the controls. save = true: controls into the members, in the
    // order they were bound; the first field that fails shows its message, takes the focus and
    // stops the exchange (it and the fields after it keep their values); returns false then.
    bool UpdateData(bool save);

    // The familiar helpers, on the controls of the open dialog.
    void CheckDlgButton(int id, bool checked) { controls_.SetChecked(id, checked); }
    bool IsDlgButtonChecked(int id) const { return controls_.Checked(id); }
    void SetDlgItemText(int id, const std::string& text) { controls_.SetText(id, text); }
    std::string GetDlgItemText(int id) const { return controls_.Text(id); }
    void EnableWindow(int id, bool enabled) { controls_.SetEnabled(id, enabled); }
    void ShowWindow(int id, bool visible) { controls_.SetVisible(id, visible); }
    void SetReadOnly(int id, bool readOnly) { controls_.SetReadOnly(id, readOnly); }
    void SetButtonStyle(int id, ButtonStyle style) { controls_.SetStyle(id, style); }
    int AddString(int id, const std::string& item) { return controls_.AddItem(id, item); }
    void ResetContent(int id) { controls_.ClearItems(id); }
    bool SetCurSel(int id, int index) { return controls_.SetSelection(id, index); }
    int GetCurSel(int id) const { return controls_.Selection(id); }
    void SetRange(int id, int lower, int upper) { controls_.SetRange(id, lower, upper); }
    void SetPos(int id, int position) { controls_.SetPosition(id, position); }
    int GetPos(int id) const { return controls_.Position(id); }
    void GotoDlgCtrl(int id) { controls_.SetFocus(id); }

protected:
    // Base: members into the controls. Return value kept for symmetry with the handlers
    // dialogs are ported from; hosts do not use it.
    virtual bool OnInitDialog();
    virtual void OnCommand(int id, Notification notification) {}
    virtual void OnTimer(int id) {}
    // An up-down control is about to move from pos by delta; return true to refuse the step.
    virtual bool OnDeltaPos(int id, int pos, int delta) { return false; }
    // Base: exchange the fields and close with OK when they all pass.
    virtual void OnOK();
    // Base: close with Cancel.
    virtual void OnCancel();

    // The data-exchange table, in exchange order. Members must outlive the dialog.
    void BindFloat(int id, float* member);
    void BindFloat(int id, float* member, float lowest, float highest);
    void BindInt(int id, int* member);
    void BindInt(int id, int* member, int lowest, int highest);
    void BindText(int id, std::string* member);
    void BindCheck(int id, int* member);       // 1 checked, 0 clear
    void BindComboIndex(int id, int* member);  // list position, -1 none

private:
    friend class DialogDriver;

    enum class BindKind { Float, Int, Text, Check, ComboIndex };
    struct Binding {
        int id;
        BindKind kind;
        void* member;
        bool ranged = false;
        double lowest = 0, highest = 0;
    };

    bool SaveField(const Binding& b);
    void LoadField(const Binding& b);
    bool FailField(int id, const std::string& message);

    DialogTemplate template_;
    Controls controls_;
    std::vector<Binding> bindings_;
    std::map<int, int> timers_;  // id -> period in ms
    std::function<void(int id, int periodMs)> timerObserver_;  // period 0: stopped
    Prompter* prompter_ = nullptr;
    bool open_ = false;
    int result_ = 0;
};

}  // namespace q318::ui
