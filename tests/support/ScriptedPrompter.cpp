/*
 * Implements a scripted Prompter that records each message box, file dialog, progress text and
 * status text, and answers from first-in-first-out queues filled by the Queue methods. One mutex
 * guards all recorded and queued state, so a worker thread can prompt while the test inspects the
 * records. RunModal takes the next dialog script under the lock but runs it with the lock
 * released. This lets the driver, which is given this prompter, call back into it without
 * deadlock. Clear resets records and counters but keeps queued answers, paths and scripts.
 */
#include "support/ScriptedPrompter.h"

#include "ui/DialogDriver.h"

namespace q318::ui {

Answer ScriptedPrompter::Show(const MessageBox& box)
{
    std::lock_guard lock(mutex_);
    boxes_.push_back(box);
    if (!answers_.empty()) {
        const Answer a = answers_.front();
        answers_.pop_front();
        return a;
    }
    // With no queued answer, a Yes/No or Yes/No/Cancel box gets Yes, and every other box gets Ok.
    return (box.buttons == Buttons::YesNo || box.buttons == Buttons::YesNoCancel) ? Answer::Yes : Answer::Ok;
}

std::optional<std::string> ScriptedPrompter::AskOpenPath(const FileDialog& dialog)
{
    std::lock_guard lock(mutex_);
    fileDialogs_.push_back(dialog);
    // A queued nullopt cancels just as an empty queue does, so a test can place a cancel between
    // paths.
    if (openPaths_.empty())
        return std::nullopt;
    auto p = openPaths_.front();
    openPaths_.pop_front();
    return p;
}

std::optional<std::string> ScriptedPrompter::AskSavePath(const FileDialog& dialog)
{
    std::lock_guard lock(mutex_);
    fileDialogs_.push_back(dialog);
    if (savePaths_.empty())
        return std::nullopt;
    auto p = savePaths_.front();
    savePaths_.pop_front();
    return p;
}

int ScriptedPrompter::RunModal(Dialog& dialog)
{
    DialogScript script;
    {
        std::lock_guard lock(mutex_);
        // With no script queued, the dialog is never opened and 2, the Cancel result, is returned.
        if (dialogs_.empty())
            return 2;
        script = std::move(dialogs_.front());
        dialogs_.pop_front();
    }
    // A raw script gets the dialog itself, and its return value is passed on unchanged.
    if (script.raw)
        return script.raw(dialog);
    DialogDriver driver(dialog, *this);
    // The driven script runs only if the driver managed to open the dialog.
    if (driver.Open() && script.driven)
        script.driven(driver);
    // Anything the script left open is abandoned with kIdCancel and counted, so RunModal never
    // returns with the dialog still open.
    if (driver.IsOpen()) {
        driver.Abandon(kIdCancel);
        std::lock_guard lock(mutex_);
        ++abandoned_;
    }
    return driver.Result();
}

void ScriptedPrompter::RefreshViews()
{
    std::lock_guard lock(mutex_);
    ++refreshes_;
}

void ScriptedPrompter::Progress(const std::string& text)
{
    std::lock_guard lock(mutex_);
    progress_.push_back(text);
}

void ScriptedPrompter::Status(const std::string& text)
{
    std::lock_guard lock(mutex_);
    statuses_.push_back(text);
}

std::vector<std::string> ScriptedPrompter::Statuses() const
{
    std::lock_guard lock(mutex_);
    return statuses_;
}

void ScriptedPrompter::QueueAnswer(Answer a)
{
    std::lock_guard lock(mutex_);
    answers_.push_back(a);
}

void ScriptedPrompter::QueueOpenPath(std::optional<std::string> path)
{
    std::lock_guard lock(mutex_);
    openPaths_.push_back(std::move(path));
}

void ScriptedPrompter::QueueSavePath(std::optional<std::string> path)
{
    std::lock_guard lock(mutex_);
    savePaths_.push_back(std::move(path));
}

void ScriptedPrompter::QueueDialog(std::function<int(Dialog&)> script)
{
    std::lock_guard lock(mutex_);
    dialogs_.push_back({std::move(script), {}});
}

void ScriptedPrompter::QueueDialogScript(std::function<void(DialogDriver&)> script)
{
    std::lock_guard lock(mutex_);
    dialogs_.push_back({{}, std::move(script)});
}

int ScriptedPrompter::AbandonedDialogs() const
{
    std::lock_guard lock(mutex_);
    return abandoned_;
}

std::vector<MessageBox> ScriptedPrompter::Boxes() const
{
    std::lock_guard lock(mutex_);
    return boxes_;
}

std::vector<std::string> ScriptedPrompter::Texts() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const auto& b : boxes_)
        texts.push_back(b.text);
    return texts;
}

std::vector<FileDialog> ScriptedPrompter::FileDialogs() const
{
    std::lock_guard lock(mutex_);
    return fileDialogs_;
}

std::vector<std::string> ScriptedPrompter::ProgressTexts() const
{
    std::lock_guard lock(mutex_);
    return progress_;
}

int ScriptedPrompter::Refreshes() const
{
    std::lock_guard lock(mutex_);
    return refreshes_;
}

void ScriptedPrompter::Clear()
{
    std::lock_guard lock(mutex_);
    boxes_.clear();
    fileDialogs_.clear();
    progress_.clear();
    statuses_.clear();
    refreshes_ = 0;
    // The answer, path and dialog queues are deliberately left intact.
    abandoned_ = 0;
}

}  // namespace q318::ui
