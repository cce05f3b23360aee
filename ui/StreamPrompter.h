#pragma once
#include <iosfwd>
#include <string>

#include "ui/Prompter.h"

namespace q318::ui {

// The person at a terminal, for the command-line tool and for the application when it runs
// without a window: every message box becomes one line on the stream the program hands in,
// and its detail a second line with the same prefix. The prefix is "error: " (stop or
// exclamation icon) or "note: " (any other box), or the program's own when it names one.
// Nobody can answer, so a question takes the choice that lets nothing further happen; file
// and modal dialogs are cancelled.
class StreamPrompter : public Prompter {
public:
    // `showProgress`: draw a progress line (only sensible when the stream is a terminal).
    // `linePrefix`: put this before every line instead of the prefix of the box's icon.
    explicit StreamPrompter(std::ostream& out, bool showProgress = false, std::string linePrefix = {});
    ~StreamPrompter() override;

    Answer Show(const MessageBox& box) override;
    std::optional<std::string> AskOpenPath(const FileDialog& dialog) override;
    std::optional<std::string> AskSavePath(const FileDialog& dialog) override;
    int RunModal(Dialog& dialog) override;
    void RefreshViews() override;
    void Progress(const std::string& text) override;

    static const char* PrefixFor(Icon icon);

private:
    void ClearProgress();

    std::ostream& out_;
    bool showProgress_;
    std::string linePrefix_;
    bool progressShown_ = false;
};

}  // namespace q318::ui
