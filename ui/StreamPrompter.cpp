/*
 * Writes message boxes to a stream and answers them without waiting for input. Show either writes
 * a box at once or queues it while holding. Release writes the queue, and the destructor also
 * releases, as non-failures. Write splits text and detail into lines that share one prefix.
 * Progress keeps a single unterminated line on screen, which ClearProgress erases before any other
 * output.
 */
#include "ui/StreamPrompter.h"

#include <algorithm>
#include <ostream>

#include "ui/DialogTemplate.h"

namespace q318::ui {

StreamPrompter::StreamPrompter(std::ostream& out, bool showProgress, std::string linePrefix)
    : out_(out), showProgress_(showProgress), linePrefix_(std::move(linePrefix))
{
}

StreamPrompter::~StreamPrompter()
{
    Release(false);
    ClearProgress();
}

void StreamPrompter::Release(bool failed)
{
    holding_ = false;
    for (const MessageBox& box : held_)
        Write(box, failed);
    held_.clear();
}

void StreamPrompter::Write(const MessageBox& box, bool failed)
{
    ClearProgress();
    // The prefix is chosen in this order: the program's own prefix, then "error: " for a failure,
    // then the icon's prefix.
    const std::string prefix = !linePrefix_.empty() ? linePrefix_ : failed ? "error: " : PrefixFor(box.icon);
    for (const std::string* text : {&box.text, &box.detail}) {
        std::size_t start = 0;
        while (start < text->size()) {
            // find gives npos on the last line, and min clamps it to the size; a trailing newline
            // therefore adds no empty line.
            const std::size_t end = std::min(text->find('\n', start), text->size());
            const std::string line = text->substr(start, end - start);
            // Lines holding only spaces, tabs or carriage returns are skipped.
            if (line.find_first_not_of(" \t\r") != std::string::npos)
                out_ << prefix << line << '\n';
            start = end + 1;
        }
    }
    out_.flush();
}

const char* StreamPrompter::PrefixFor(Icon icon)
{
    return (icon == Icon::Stop || icon == Icon::Exclamation) ? "error: " : "note: ";
}

Answer StreamPrompter::Show(const MessageBox& box)
{
    ++shown_;
    if (holding_)
        held_.push_back(box);
    else
        Write(box, false);
    switch (box.buttons) {
    case Buttons::Ok: return Answer::Ok;
    // Each question takes the answer that does nothing further: No, or Cancel where offered.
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
    // An empty text only erases the current progress line.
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
    // A carriage return, followed by the ANSI erase-to-end-of-line sequence, removes the progress
    // text.
    out_ << "\r\033[K";
    out_.flush();
    progressShown_ = false;
}

}  // namespace q318::ui
