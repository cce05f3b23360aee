/*
 * Answers the application's prompts for a person at a terminal. Message boxes become prefixed
 * lines on the stream, and each question gets the answer that lets nothing further happen. File
 * dialogs return no path, and modal dialogs return 2 without being shown. Progress text is drawn
 * as one line that is wiped before any other output and on destruction.
 */
#include "cli/CliPrompter.h"

namespace q318::cli {

CliPrompter::CliPrompter(std::FILE* out, bool showProgress) : out_(out), showProgress_(showProgress) {}

CliPrompter::~CliPrompter()
{
    // Leaves no half-drawn progress text on the terminal.
    ClearProgress();
}

const char* CliPrompter::PrefixFor(ui::Icon icon)
{
    return (icon == ui::Icon::Stop || icon == ui::Icon::Exclamation) ? "error: " : "note: ";
}

ui::Answer CliPrompter::Show(const ui::MessageBox& box)
{
    // Without this, a progress line would run into the front of the message.
    ClearProgress();
    const char* prefix = PrefixFor(box.icon);
    std::fprintf(out_, "%s%s\n", prefix, box.text.c_str());
    if (!box.detail.empty())
        std::fprintf(out_, "%s%s\n", prefix, box.detail.c_str());
    std::fflush(out_);
    // Nobody can answer: take the choice that lets nothing further happen.
    switch (box.buttons) {
    case ui::Buttons::Ok: return ui::Answer::Ok;
    case ui::Buttons::YesNo: return ui::Answer::No;
    case ui::Buttons::OkCancel:
    case ui::Buttons::YesNoCancel: return ui::Answer::Cancel;
    }
    return ui::Answer::Cancel;
}

std::optional<std::string> CliPrompter::AskOpenPath(const ui::FileDialog&)
{
    return std::nullopt;
}

std::optional<std::string> CliPrompter::AskSavePath(const ui::FileDialog&)
{
    return std::nullopt;
}

int CliPrompter::RunModal(ui::Dialog&)
{
    return 2;
}

void CliPrompter::RefreshViews() {}

void CliPrompter::Progress(const std::string& text)
{
    if (!showProgress_)
        return;
    ClearProgress();
    if (text.empty())
        return;
    std::fprintf(out_, "%s", text.c_str());
    std::fflush(out_);
    progressShown_ = true;
}

void CliPrompter::ClearProgress()
{
    if (!progressShown_)
        return;
    // A carriage return followed by the ANSI erase-to-end-of-line sequence wipes the progress text
    // in place, so the next output starts at column zero.
    std::fputs("\r\033[K", out_);
    std::fflush(out_);
    progressShown_ = false;
}

}  // namespace q318::cli
