#pragma once
#include <functional>
#include <optional>
#include <string>

#include <QObject>

#include "ui/Prompter.h"

namespace q318::qt::frame {

// The environment variable that makes every box answer itself (tests, unattended runs):
// the box's caption and text go to stderr and the first button is the answer.
inline constexpr const char* kAutoAnswerVariable = "Q318_AUTO_ANSWER";

// The prompter the document talks to. It hands boxes, file dialogs and dialogs to the real
// one on the user-interface thread, and turns refresh and progress into calls on the main
// window there. A refresh asked for from the device worker waits until the view has been
// rebuilt, so the view never reads the record while the worker changes it.
class FramePrompter : public QObject, public ui::Prompter {
    Q_OBJECT
public:
    FramePrompter(ui::Prompter& inner, bool autoAnswer, QObject* parent = nullptr);
    ~FramePrompter() override;

    static bool AutoAnswerFromEnvironment();

    ui::Answer Show(const ui::MessageBox& box) override;
    std::optional<std::string> AskOpenPath(const ui::FileDialog& dialog) override;
    std::optional<std::string> AskSavePath(const ui::FileDialog& dialog) override;
    int RunModal(ui::Dialog& dialog) override;
    void RefreshViews() override;
    void Progress(const std::string& text) override;
    void Status(const std::string& text) override;

    void SetRefreshHandler(std::function<void()> handler) { refresh_ = std::move(handler); }
    void SetProgressHandler(std::function<void(const std::string&)> handler) { progress_ = std::move(handler); }
    void SetStatusHandler(std::function<void(const std::string&)> handler) { status_ = std::move(handler); }
    bool AutoAnswer() const { return autoAnswer_; }

private:
    bool OnUiThread() const;
    // Runs f on the user-interface thread and waits for it.
    template <typename F>
    auto OnUi(F f) -> decltype(f());
    ui::Answer ShowHere(const ui::MessageBox& box);

    ui::Prompter& inner_;
    bool autoAnswer_;
    std::function<void()> refresh_;
    std::function<void(const std::string&)> progress_;
    std::function<void(const std::string&)> status_;
};

}  // namespace q318::qt::frame
