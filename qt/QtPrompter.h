#pragma once
#include <functional>
#include <optional>
#include <string>

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "ui/Prompter.h"

namespace q318::qt {

// "name" -> "name.velt"; a name that already has an extension, or an empty extension, is
// left alone.
std::string WithDefaultExtension(const std::string& path, const std::string& extension);

QMessageBox::Icon IconFor(ui::Icon icon);
QMessageBox::StandardButtons ButtonsFor(ui::Buttons buttons);
// The title a box shows: its own caption, or the application title.
QString CaptionFor(const ui::MessageBox& box);

// The real person: message boxes, file dialogs and modal dialogs as Qt windows. Create it on
// the user-interface thread. Show, RunModal and the file dialogs may be called from any thread:
// the window is shown on the user-interface thread and the caller waits for the answer.
// RefreshViews, Progress and Status go to handlers the application sets; from another thread they
// are queued to the user-interface thread without waiting.
class QtPrompter : public QObject, public ui::Prompter {
    Q_OBJECT
public:
    explicit QtPrompter(QObject* parent = nullptr);

    ui::Answer Show(const ui::MessageBox& box) override;
    std::optional<std::string> AskOpenPath(const ui::FileDialog& dialog) override;
    std::optional<std::string> AskSavePath(const ui::FileDialog& dialog) override;
    int RunModal(ui::Dialog& dialog) override;
    void RefreshViews() override;
    void Progress(const std::string& text) override;
    void Status(const std::string& text) override;

    // The window boxes and dialogs are centred on (the main window); may be null.
    void SetWindow(QWidget* window) { window_ = window; }
    void SetRefreshHandler(std::function<void()> handler) { refresh_ = std::move(handler); }
    void SetProgressHandler(std::function<void(const std::string&)> handler) { progress_ = std::move(handler); }
    void SetStatusHandler(std::function<void(const std::string&)> handler) { status_ = std::move(handler); }

private:
    bool OnUiThread() const;
    ui::Answer ShowHere(const ui::MessageBox& box);
    std::optional<std::string> AskPathHere(const ui::FileDialog& dialog, bool save);

    QPointer<QWidget> window_;
    std::function<void()> refresh_;
    std::function<void(const std::string&)> progress_;
    std::function<void(const std::string&)> status_;
};

}  // namespace q318::qt
