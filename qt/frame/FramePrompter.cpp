#include "qt/frame/FramePrompter.h"

#include <cstdio>

#include <QApplication>
#include <QCursor>
#include <QMetaObject>
#include <QThread>

#include "qt/QtPrompter.h"
#include "ui/DialogDriver.h"

namespace q318::qt::frame {

FramePrompter::FramePrompter(ui::Prompter& inner, bool autoAnswer, QObject* parent)
    : QObject(parent), inner_(inner), autoAnswer_(autoAnswer)
{
    // The dialogs the real prompter runs report through it; their lines join the document's.
    if (auto* real = dynamic_cast<qt::QtPrompter*>(&inner_))
        real->SetStatusHandler([this](const std::string& text) { Status(text); });
}

FramePrompter::~FramePrompter()
{
    if (auto* real = dynamic_cast<qt::QtPrompter*>(&inner_))
        real->SetStatusHandler(nullptr);
}

bool FramePrompter::AutoAnswerFromEnvironment()
{
    const QByteArray value = qgetenv(kAutoAnswerVariable);
    return !value.isEmpty() && value != "0";
}

bool FramePrompter::OnUiThread() const
{
    return QThread::currentThread() == thread();
}

template <typename F>
auto FramePrompter::OnUi(F f) -> decltype(f())
{
    if (OnUiThread())
        return f();
    decltype(f()) result{};
    QMetaObject::invokeMethod(this, [&] { result = f(); }, Qt::BlockingQueuedConnection);
    return result;
}

ui::Answer FramePrompter::ShowHere(const ui::MessageBox& box)
{
    if (autoAnswer_) {
        const std::string caption = box.caption.empty() ? std::string(ui::kAppTitle) : box.caption;
        std::fprintf(stderr, "q318con box [%s]: %s%s%s\n", caption.c_str(), box.text.c_str(),
                     box.detail.empty() ? "" : " -- ", box.detail.c_str());
        std::fflush(stderr);
        return box.buttons == ui::Buttons::YesNo || box.buttons == ui::Buttons::YesNoCancel ? ui::Answer::Yes
                                                                                            : ui::Answer::Ok;
    }
    // A box shown in the middle of device work wants the ordinary pointer, not the busy one.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const ui::Answer answer = inner_.Show(box);
    if (busy)
        QApplication::restoreOverrideCursor();
    return answer;
}

ui::Answer FramePrompter::Show(const ui::MessageBox& box)
{
    return OnUi([&] { return ShowHere(box); });
}

std::optional<std::string> FramePrompter::AskOpenPath(const ui::FileDialog& dialog)
{
    if (autoAnswer_)
        return std::nullopt;
    return OnUi([&] { return inner_.AskOpenPath(dialog); });
}

std::optional<std::string> FramePrompter::AskSavePath(const ui::FileDialog& dialog)
{
    if (autoAnswer_)
        return std::nullopt;
    return OnUi([&] { return inner_.AskSavePath(dialog); });
}

int FramePrompter::RunModal(ui::Dialog& dialog)
{
    return OnUi([&] {
        if (!autoAnswer_) {
            // A dialog opened by device work (the zero/span trim) is worked in for minutes:
            // it gets the ordinary pointer while the command waits for it.
            const bool busy = QApplication::overrideCursor() != nullptr;
            if (busy)
                QApplication::setOverrideCursor(Qt::ArrowCursor);
            const int result = inner_.RunModal(dialog);
            if (busy)
                QApplication::restoreOverrideCursor();
            return result;
        }
        // Unattended: open it and press Enter, as a person accepting every default would.
        ui::DialogDriver driver(dialog, *this);
        if (driver.Open()) {
            driver.Enter();
            if (driver.IsOpen())
                driver.Abandon();
        }
        std::fprintf(stderr, "q318con dialog [%s]: closed with %d\n", dialog.Template().caption.c_str(),
                     driver.Result());
        std::fflush(stderr);
        return driver.Result();
    });
}

void FramePrompter::RefreshViews()
{
    OnUi([&] {
        if (refresh_)
            refresh_();
        return 0;
    });
}

void FramePrompter::Progress(const std::string& text)
{
    if (!OnUiThread()) {
        QMetaObject::invokeMethod(this, [this, text] { Progress(text); }, Qt::QueuedConnection);
        return;
    }
    if (progress_)
        progress_(text);
    inner_.Progress(text);
}

// Ends in the window's status bar, from whichever thread it comes.
void FramePrompter::Status(const std::string& text)
{
    if (!OnUiThread()) {
        QMetaObject::invokeMethod(this, [this, text] { Status(text); }, Qt::QueuedConnection);
        return;
    }
    if (status_)
        status_(text);
}

}  // namespace q318::qt::frame
