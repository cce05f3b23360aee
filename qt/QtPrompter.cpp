/*
 * Turns the program's prompts into Qt message boxes, file dialogs and template dialogs. Each entry
 * point checks whether it runs on the thread the object lives in. If not, Show, the path dialogs
 * and RunModal re-run on that thread through a blocking queued call and hand back its return
 * value, while RefreshViews, Progress and Status are queued without waiting. Free helpers map the
 * ui enums onto QMessageBox values and add a default extension to chosen paths.
 */
#include "qt/QtPrompter.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>

#include "qt/TemplateView.h"

namespace q318::qt {

std::string WithDefaultExtension(const std::string& path, const std::string& extension)
{
    if (extension.empty() || path.empty())
        return path;
    // Only the part after the last '/' is checked: "/data.v1/run" with "velt" becomes
    // "/data.v1/run.velt".
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A path ending in '/' has an empty name and is left alone, as is a name with a dot anywhere.
    if (name.empty() || name.find('.') != std::string::npos)
        return path;
    return path + "." + extension;
}

QMessageBox::Icon IconFor(ui::Icon icon)
{
    switch (icon) {
    case ui::Icon::Stop: return QMessageBox::Critical;
    case ui::Icon::Question: return QMessageBox::Question;
    case ui::Icon::Exclamation: return QMessageBox::Warning;
    case ui::Icon::Information: return QMessageBox::Information;
    // None, and any value outside the enum, give NoIcon.
    case ui::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ButtonsFor(ui::Buttons buttons)
{
    switch (buttons) {
    case ui::Buttons::Ok: return QMessageBox::Ok;
    case ui::Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case ui::Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case ui::Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    // Reached only for a value outside the enum.
    return QMessageBox::Ok;
}

QString CaptionFor(const ui::MessageBox& box)
{
    return QString::fromStdString(box.caption.empty() ? std::string(ui::kAppTitle) : box.caption);
}

QtPrompter::QtPrompter(QObject* parent) : QObject(parent) {}

bool QtPrompter::OnUiThread() const
{
    // thread() is the thread the object lives in, the one it was created on unless moved.
    return QThread::currentThread() == thread();
}

ui::Answer QtPrompter::Show(const ui::MessageBox& box)
{
    // Checked first because a blocking queued call into one's own thread would deadlock.
    if (OnUiThread())
        return ShowHere(box);
    // Cancel is what the caller gets if the call cannot be delivered.
    ui::Answer answer = ui::Answer::Cancel;
    // Capturing box by reference holds because this thread waits until the lambda has returned.
    QMetaObject::invokeMethod(
        this, [this, &box] { return ShowHere(box); }, Qt::BlockingQueuedConnection, &answer);
    return answer;
}

ui::Answer QtPrompter::ShowHere(const ui::MessageBox& box)
{
    QMessageBox mb(IconFor(box.icon), CaptionFor(box), QString::fromStdString(box.text), ButtonsFor(box.buttons),
                   window_.data());
    // Plain text, so a message holding '<' is not taken for markup.
    mb.setTextFormat(Qt::PlainText);
    if (!box.detail.empty())
        mb.setInformativeText(QString::fromStdString(box.detail));
    // The first button is the default one.
    mb.setDefaultButton(box.buttons == ui::Buttons::YesNo || box.buttons == ui::Buttons::YesNoCancel
                            ? QMessageBox::Yes
                            : QMessageBox::Ok);
    mb.exec();
    // A box closed without a click gives no standard button and falls through.
    switch (mb.standardButton(mb.clickedButton())) {
    case QMessageBox::Ok: return ui::Answer::Ok;
    case QMessageBox::Yes: return ui::Answer::Yes;
    case QMessageBox::No: return ui::Answer::No;
    case QMessageBox::Cancel: return ui::Answer::Cancel;
    default: break;
    }
    // Closed without a button: the answer that commits to nothing.
    switch (box.buttons) {
    case ui::Buttons::Ok: return ui::Answer::Ok;
    // YesNo closed gives No; OkCancel and YesNoCancel give Cancel.
    case ui::Buttons::YesNo: return ui::Answer::No;
    default: return ui::Answer::Cancel;
    }
}

std::optional<std::string> QtPrompter::AskOpenPath(const ui::FileDialog& dialog)
{
    if (OnUiThread())
        return AskPathHere(dialog, false);
    // nullopt stays if the call cannot be delivered, which reads as cancelled.
    std::optional<std::string> path;
    QMetaObject::invokeMethod(
        this, [this, &dialog] { return AskPathHere(dialog, false); }, Qt::BlockingQueuedConnection, &path);
    return path;
}

std::optional<std::string> QtPrompter::AskSavePath(const ui::FileDialog& dialog)
{
    if (OnUiThread())
        return AskPathHere(dialog, true);
    std::optional<std::string> path;
    QMetaObject::invokeMethod(
        this, [this, &dialog] { return AskPathHere(dialog, true); }, Qt::BlockingQueuedConnection, &path);
    return path;
}

std::optional<std::string> QtPrompter::AskPathHere(const ui::FileDialog& dialog, bool save)
{
    // Qt's own dialog: the same rules everywhere (default extension, overwrite prompt).
    QFileDialog fd(window_.data());
    fd.setOption(QFileDialog::DontUseNativeDialog);
    fd.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a new name; opening requires an existing file.
    fd.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!dialog.defaultExtension.empty())
        fd.setDefaultSuffix(QString::fromStdString(dialog.defaultExtension));
    if (!dialog.filter.empty())
        fd.setNameFilter(QString::fromStdString(dialog.filter));
    // The overwrite question is turned off only when the dialog asks for none.
    if (!dialog.promptOverwrite)
        fd.setOption(QFileDialog::DontConfirmOverwrite);
    if (!dialog.initialName.empty())
        fd.selectFile(QString::fromStdString(dialog.initialName));
    // Rejected, or accepted with nothing selected, both mean no path.
    if (fd.exec() != QDialog::Accepted || fd.selectedFiles().isEmpty())
        return std::nullopt;
    // WithDefaultExtension leaves a name that already has an extension alone, so the suffix is
    // never doubled.
    return WithDefaultExtension(fd.selectedFiles().first().toStdString(), dialog.defaultExtension);
}

int QtPrompter::RunModal(ui::Dialog& dialog)
{
    // Re-enters itself on the user-interface thread, where OnUiThread holds and the dialog is
    // built.
    if (!OnUiThread()) {
        // kIdCancel is returned if the call cannot be delivered.
        int result = ui::kIdCancel;
        QMetaObject::invokeMethod(
            this, [this, &dialog] { return RunModal(dialog); }, Qt::BlockingQueuedConnection, &result);
        return result;
    }
    // The window is parented to the main window when one is set; its Run result is the dialog's
    // return value.
    TemplateDialog window(dialog, *this, window_.data());
    return window.Run();
}

void QtPrompter::RefreshViews()
{
    if (OnUiThread()) {
        // With no handler set the call does nothing.
        if (refresh_)
            refresh_();
        return;
    }
    // Queued: the caller continues at once and the refresh runs later on the user-interface
    // thread.
    QMetaObject::invokeMethod(this, [this] { RefreshViews(); }, Qt::QueuedConnection);
}

void QtPrompter::Progress(const std::string& text)
{
    if (OnUiThread()) {
        if (progress_)
            progress_(text);
        return;
    }
    // The text is captured by value, since the caller's string may be gone before the queued call
    // runs.
    QMetaObject::invokeMethod(this, [this, text] { Progress(text); }, Qt::QueuedConnection);
}

void QtPrompter::Status(const std::string& text)
{
    if (OnUiThread()) {
        if (status_)
            status_(text);
        return;
    }
    QMetaObject::invokeMethod(this, [this, text] { Status(text); }, Qt::QueuedConnection);
}

}  // namespace q318::qt
