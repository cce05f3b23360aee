#include "ui/StreamPrompter.h"

#include <ostream>

#include "ui/DialogTemplate.h"

namespace q318::ui {

StreamPrompter::StreamPrompter(std::ostream& out, bool showProgress, std::string linePrefix)
    : out_(out), showProgress_(showProgress), linePrefix_(std::move(linePrefix))
{
}

StreamPrompter::~StreamPrompter()
{
    ClearProgress();
}

const char* StreamPrompter::PrefixFor(Icon icon)
{
    return (icon == Icon::Stop || icon == Icon::Exclamation) ? "error: " : "note: ";
}

Answer StreamPrompter::Show(const MessageBox& box)
{
    ClearProgress();
    const std::string prefix = linePrefix_.empty() ? PrefixFor(box.icon) : linePrefix_;
    out_ << prefix << box.text << '\n';
    if (!box.detail.empty())
        out_ << prefix << box.detail << '\n';
    out_.flush();
    switch (box.buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return Answer::No;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel: return Answer::Cancel;
    }
    return Answer::Cancel;
}

std::optional<std::string> StreamPrompter::AskOpenPath(const FileDialog&)
{
    return std::nullopt;
}

std::optional<std::string> StreamPrompter::AskSavePath(const FileDialog&)
{
    return std::nullopt;
}

int StreamPrompter::RunModal(Dialog&)
{
    return kIdCancel;
}

void StreamPrompter::RefreshViews() {}

void StreamPrompter::Progress(const std::string& text)
{
    if (!showProgress_)
        return;
    ClearProgress();
    if (text.empty())
        return;
    out_ << text;
    out_.flush();
    progressShown_ = true;
}

void StreamPrompter::ClearProgress()
{
    if (!progressShown_)
        return;
    out_ << "\r\033[K";
    out_.flush();
    progressShown_ = false;
}

}  // namespace q318::ui
