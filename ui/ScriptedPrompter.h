#pragma once
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ui/Prompter.h"

namespace ui {

// A scripted person for tests and batch runs: records every box, answers from a queue
// (OK/Yes by default), and answers file dialogs from queues (cancel when empty).
class ScriptedPrompter : public Prompter {
public:
    Answer Show(const MessageBox& box) override;
    std::optional<std::string> AskOpenPath(const FileDialog& dialog) override;
    std::optional<std::string> AskSavePath(const FileDialog& dialog) override;
    int RunModal(Dialog& dialog) override;
    void RefreshViews() override;
    void Progress(const std::string& text) override;

    void QueueAnswer(Answer a);
    void QueueOpenPath(std::optional<std::string> path);
    void QueueSavePath(std::optional<std::string> path);
    // Drives a dialog when RunModal is called; without one the dialog is cancelled.
    void QueueDialog(std::function<int(Dialog&)> script);

    std::vector<MessageBox> Boxes() const;
    std::vector<std::string> Texts() const;
    std::vector<FileDialog> FileDialogs() const;
    std::vector<std::string> ProgressTexts() const;
    int Refreshes() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<MessageBox> boxes_;
    std::vector<FileDialog> fileDialogs_;
    std::vector<std::string> progress_;
    std::deque<Answer> answers_;
    std::deque<std::optional<std::string>> openPaths_;
    std::deque<std::optional<std::string>> savePaths_;
    std::deque<std::function<int(Dialog&)>> dialogs_;
    int refreshes_ = 0;
};

}  // namespace ui
