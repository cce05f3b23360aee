#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "ui/Prompter.h"

namespace q318::ui {

// The person at a terminal, for the command-line tool and for the application when it runs
// without a window: every line of a message box and of its detail becomes one line on the
// stream the program hands in, each with the same prefix (blank lines are left out). The
// prefix is "error: " (stop or exclamation icon) or "note: " (any other box), or the
// program's own when it names one. A program that knows only at the end whether its command
// failed holds the boxes back and releases them then: a failure makes every box an error,
// whatever its icon.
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

    // Boxes from now on are kept until Release (or the end of the prompter).
    void Hold() { holding_ = true; }
    // Writes the boxes held, as errors when `failed`, and stops holding.
    void Release(bool failed);
    // How many boxes were shown (held ones included).
    int BoxesShown() const { return shown_; }

private:
    void ClearProgress();
    void Write(const MessageBox& box, bool failed);

    std::ostream& out_;
    bool showProgress_;
    std::string linePrefix_;
    bool progressShown_ = false;
    bool holding_ = false;
    std::vector<MessageBox> held_;
    int shown_ = 0;
};

}  // namespace q318::ui
