#pragma once
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ui/Prompter.h"

namespace q318::ui {
class DialogDriver;
}

namespace q318::ui {

// A scripted person for tests and benchmarks: records every box, answers from a queue
// (OK/Yes by default), and answers file dialogs from queues (cancel when empty).
class ScriptedPrompter : public Prompter {
public:
    Answer Show(const MessageBox& box) override;
    std::optional<std::string> AskOpenPath(const FileDialog& dialog) override;
    std::optional<std::string> AskSavePath(const FileDialog& dialog) override;
    int RunModal(Dialog& dialog) override;
    void RefreshViews() override;
    void Progress(const std::string& text) override;
    void Status(const std::string& text) override;

    void QueueAnswer(Answer a);
    void QueueOpenPath(std::optional<std::string> path);
    void QueueSavePath(std::optional<std::string> path);
    // Drives a dialog when RunModal is called; without one the dialog is cancelled.
    void QueueDialog(std::function<int(Dialog&)> script);
    // Opens the dialog (OnInitDialog) and plays the script on it by control id. A dialog the
    // script leaves open is abandoned with Cancel (2) and counted in AbandonedDialogs.
    void QueueDialogScript(std::function<void(DialogDriver&)> script);

    std::vector<MessageBox> Boxes() const;
    std::vector<std::string> Texts() const;
    std::vector<FileDialog> FileDialogs() const;
    std::vector<std::string> ProgressTexts() const;
    std::vector<std::string> Statuses() const;
    int Refreshes() const;
    int AbandonedDialogs() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<MessageBox> boxes_;
    std::vector<FileDialog> fileDialogs_;
    std::vector<std::string> progress_;
    std::vector<std::string> statuses_;
    std::deque<Answer> answers_;
    std::deque<std::optional<std::string>> openPaths_;
    std::deque<std::optional<std::string>> savePaths_;
    struct DialogScript {
        std::function<int(Dialog&)> raw;
        std::function<void(DialogDriver&)> driven;
    };
    std::deque<DialogScript> dialogs_;
    int refreshes_ = 0;
    int abandoned_ = 0;
};

}  // namespace q318::ui
