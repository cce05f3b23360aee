#pragma once
#include <cstdio>
#include <string>

#include "ui/Prompter.h"

namespace q318::cli {

// The person at a terminal: every message box becomes one or two lines on stderr, prefixed
// "error: " (stop or exclamation icon) or "note: " (any other box). File dialogs and modal
// dialogs are never asked for here and are answered with cancel.
class CliPrompter : public ui::Prompter {
public:
    // `showProgress`: draw a progress line (only sensible when the stream is a terminal).
    explicit CliPrompter(std::FILE* out = stderr, bool showProgress = false);
    ~CliPrompter() override;

    ui::Answer Show(const ui::MessageBox& box) override;
    std::optional<std::string> AskOpenPath(const ui::FileDialog& dialog) override;
    std::optional<std::string> AskSavePath(const ui::FileDialog& dialog) override;
    int RunModal(ui::Dialog& dialog) override;
    void RefreshViews() override;
    void Progress(const std::string& text) override;

    static const char* PrefixFor(ui::Icon icon);

private:
    void ClearProgress();

    std::FILE* out_;
    bool showProgress_;
    bool progressShown_ = false;
};

}  // namespace q318::cli
