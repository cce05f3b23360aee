/*
 * Runs the base behaviour every dialog shares: it owns the template, the Controls built from it, a
 * table of bindings to member variables and the running timers. UpdateData walks the bindings to
 * copy members into controls or back, reading numbers with the strict locale-free parsers here. A
 * refused field shows its message through Prompt, which falls back to a silent prompter when no
 * host set one. EndDialog closes the dialog and stops its timers.
 */
#include "ui/Dialog.h"

#include "ui/Format.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace q318::ui {

namespace {

// Stands in when a dialog is driven without anybody to show its boxes to.
class SilentPrompter : public Prompter {
public:
    Answer Show(const MessageBox& box) override
    {
        // Questions are answered No and other boxes Ok, so a dialog without a host declines
        // whatever it asks.
        return box.buttons == Buttons::YesNo || box.buttons == Buttons::YesNoCancel ? Answer::No : Answer::Ok;
    }
    std::optional<std::string> AskOpenPath(const FileDialog&) override { return std::nullopt; }
    std::optional<std::string> AskSavePath(const FileDialog&) override { return std::nullopt; }
    // A nested dialog opened without a host counts as cancelled.
    int RunModal(Dialog&) override { return kIdCancel; }
    void RefreshViews() override {}
    void Progress(const std::string&) override {}
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The number part of a field: blanks trimmed, one leading '+' dropped. Empty when nothing is left.
std::string_view NumberPart(const std::string& text)
{
    std::string_view s(text);
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    // A single '+' is dropped because from_chars refuses it; '+-5' and '++5' come back empty,
    // while a leading '-' is left for from_chars.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && (s.front() == '-' || s.front() == '+'))
            return {};
    }
    return s;
}

}  // namespace

bool ParseFieldFloat(const std::string& text, float& value)
{
    const std::string_view s = NumberPart(text);
    if (s.empty())
        return false;
    double parsed = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), parsed, std::chars_format::general);
    // Trailing characters are refused (end stops short, as in '12a'), and so are the 'inf' and
    // 'nan' forms that from_chars accepts.
    if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(parsed))
        return false;
    // A finite double beyond float range, such as 1e39, cannot be held by the float, so it is
    // refused.
    if (std::fabs(parsed) > std::numeric_limits<float>::max())
        return false;
    value = static_cast<float>(parsed);
    return true;
}

bool ParseFieldInt(const std::string& text, int& value)
{
    const std::string_view s = NumberPart(text);
    if (s.empty())
        return false;
    int parsed = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), parsed);
    // A value beyond int, such as 3000000000, makes from_chars report out of range, which is
    // refused.
    if (ec != std::errc{} || end != s.data() + s.size())
        return false;
    value = parsed;
    return true;
}

std::string FormatFieldFloat(double value)
{
    char buf[64];
    // For example 1234567 becomes '1.23457e+06'; a failed conversion gives an empty string.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    return ec == std::errc{} ? std::string(buf, end) : std::string{};
}

// controls_ is built from template_ after the move, which works because template_ is declared
// before controls_.
Dialog::Dialog(DialogTemplate dialogTemplate) : template_(std::move(dialogTemplate)), controls_(template_) {}

Prompter& Dialog::Prompt()
{
    static SilentPrompter silent;
    if (prompter_)
        return *prompter_;
    return silent;
}

void Dialog::EndDialog(int result)
{
    // The result is kept even when the dialog is already closed; only closing an open dialog stops
    // timers.
    result_ = result;
    if (!open_)
        return;
    open_ = false;
    // Closing the window stops its timers.
    while (!timers_.empty())
        KillTimer(timers_.begin()->first);
}

void Dialog::SetTimer(int id, int periodMs)
{
    // A timer starts only while the dialog is open and with a positive period; the same id again
    // replaces its period.
    if (!open_ || periodMs <= 0)
        return;
    timers_[id] = periodMs;
    if (timerObserver_)
        timerObserver_(id, periodMs);
}

void Dialog::KillTimer(int id)
{
    // Unknown ids are ignored and not reported.
    if (timers_.erase(id) && timerObserver_)
        timerObserver_(id, 0);
}

bool Dialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void Dialog::OnOK()
{
    // A failed exchange leaves the dialog open with the focus on the refused field.
    if (UpdateData(true))
        EndDialog(kIdOk);
}

void Dialog::OnCancel()
{
    EndDialog(kIdCancel);
}

void Dialog::BindFloat(int id, float* member)
{
    bindings_.push_back({id, BindKind::Float, member});
}

void Dialog::BindFloat(int id, float* member, float lowest, float highest)
{
    bindings_.push_back({id, BindKind::Float, member, true, lowest, highest});
}

void Dialog::BindInt(int id, int* member)
{
    bindings_.push_back({id, BindKind::Int, member});
}

void Dialog::BindInt(int id, int* member, int lowest, int highest)
{
    bindings_.push_back({id, BindKind::Int, member, true, static_cast<double>(lowest), static_cast<double>(highest)});
}

void Dialog::BindText(int id, std::string* member)
{
    bindings_.push_back({id, BindKind::Text, member});
}

void Dialog::BindCheck(int id, int* member)
{
    bindings_.push_back({id, BindKind::Check, member});
}

void Dialog::BindComboIndex(int id, int* member)
{
    bindings_.push_back({id, BindKind::ComboIndex, member});
}

bool Dialog::UpdateData(bool save)
{
    for (const auto& b : bindings_) {
        // Loading cannot fail and visits every binding; saving stops at the first refusal.
        if (!save)
            LoadField(b);
        else if (!SaveField(b))
            return false;
    }
    return true;
}

void Dialog::LoadField(const Binding& b)
{
    switch (b.kind) {
    case BindKind::Float: controls_.SetText(b.id, FormatFieldFloat(*static_cast<float*>(b.member))); break;
    case BindKind::Int: controls_.SetText(b.id, std::to_string(*static_cast<int*>(b.member))); break;
    case BindKind::Text: controls_.SetText(b.id, *static_cast<std::string*>(b.member)); break;
    case BindKind::Check: controls_.SetChecked(b.id, *static_cast<int*>(b.member) != 0); break;
    // A stored index outside the list leaves no selection.
    case BindKind::ComboIndex: controls_.SetSelection(b.id, *static_cast<int*>(b.member)); break;
    }
}

bool Dialog::SaveField(const Binding& b)
{
    using namespace exchange_texts;
    // Read for every kind but used only by Float, Int and Text.
    const std::string& text = controls_.Text(b.id);
    switch (b.kind) {
    case BindKind::Float: {
        float v = 0;
        if (!ParseFieldFloat(text, v))
            return FailField(b.id, kNotANumber);
        // With bounds 0 and 100, '150' is refused with 'from 0 to 100', the bounds printed by
        // FormatFieldFloat.
        if (b.ranged && (v < b.lowest || v > b.highest))
            return FailField(b.id, Format(kNumberOutOfRange, FormatFieldFloat(b.lowest).c_str(),
                                          FormatFieldFloat(b.highest).c_str()));
        *static_cast<float*>(b.member) = v;
        return true;
    }
    case BindKind::Int: {
        int v = 0;
        if (!ParseFieldInt(text, v))
            return FailField(b.id, kNotAWholeNumber);
        if (b.ranged && (v < b.lowest || v > b.highest))
            return FailField(b.id, Format(kWholeNumberOutOfRange, int(b.lowest), int(b.highest)));
        *static_cast<int*>(b.member) = v;
        return true;
    }
    case BindKind::Text: *static_cast<std::string*>(b.member) = text; return true;
    case BindKind::Check: *static_cast<int*>(b.member) = controls_.Checked(b.id) ? 1 : 0; return true;
    case BindKind::ComboIndex: *static_cast<int*>(b.member) = controls_.Selection(b.id); return true;
    }
    return true;
}

bool Dialog::FailField(int id, const std::string& message)
{
    // Without a host, Prompt is the silent prompter; the focus still moves to the refused field.
    Prompt().Message(message, Icon::Exclamation);
    controls_.SetFocus(id);
    return false;
}

}  // namespace q318::ui
