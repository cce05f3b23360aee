/*
 * These tests check that QtPrompter shows real Qt message boxes and file dialogs with the expected
 * text, icon, buttons and caption, and maps each pressed button to an answer. Each test registers
 * a WhenShown action before calling the blocking prompter method. The action runs from a timer
 * inside the modal loop, records what the dialog shows and answers it. The worker-thread tests
 * check that boxes and progress reach the UI thread while the main thread keeps its event loop
 * spinning. Default extensions are checked as pure string cases.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThread>

#include "QtTestSupport.h"
#include "qt/QtPrompter.h"

using namespace q318;

using qt::QtPrompter;
using qttest::WhenShown;

namespace {

// Filled by AnswerNextBox from the shown box. onUiThread records whether the answer ran on the
// application's thread.
struct SeenBox {
    QString text, title, detail;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool onUiThread = false;
};

// Answers the next box with the given button and remembers what it showed.
// Types a name into a file dialog's name field, as a person does. (selectFile leaves the field
// alone while it has the focus.)
void ChooseFile(QFileDialog* fd, const QString& path)
{
    // The folder and the bare file name are set separately, so the dialog itself joins them into
    // the result path.
    fd->setDirectory(QFileInfo(path).absolutePath());
    auto* name = fd->findChild<QLineEdit*>("fileNameEdit");
    // A failed assertion here returns only from ChooseFile. The caller still goes on to accept the
    // dialog.
    ASSERT_NE(name, nullptr);
    name->setText(QFileInfo(path).fileName());
}

void AnswerNextBox(SeenBox& seen, QMessageBox::StandardButton press)
{
    // `seen` is captured by reference, so the SeenBox must outlive the box. The button is captured
    // by value.
    WhenShown<QMessageBox>([&seen, press](QMessageBox* box) {
        seen.text = box->text();
        seen.title = box->windowTitle();
        seen.detail = box->informativeText();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        seen.onUiThread = QThread::currentThread() == qApp->thread();
        // Clicking closes the box, and that click decides the answer that Show returns.
        box->button(press)->click();
    });
}

}  // namespace

TEST(QtPrompter, BoxShowsExactTextIconButtonsAndCaption)
{
    // Each case gives the box's text, icon, buttons and two more strings. The fourth case shows
    // what they do: "Error: Out of Range " becomes the window title in place of " Transducer", and
    // "the port is busy" becomes the informative text.
    struct Case {
        ui::MessageBox box;
        QString title;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton press;
        ui::Answer answer;
    };
    const Case cases[] = {
        {{"Device Configured Successfully", ui::Icon::None, ui::Buttons::Ok, "", ""}, " Transducer",
         QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok, ui::Answer::Ok},
        {{"Allowed range for Trip Point \n\n     -10.00 to 110.00 [%]", ui::Icon::Stop, ui::Buttons::Ok, "", ""},
         " Transducer", QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, ui::Answer::Ok},
        {{"Do you want to save current configuration ?", ui::Icon::Question, ui::Buttons::YesNoCancel, "", ""},
         " Transducer", QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::No, ui::Answer::No},
        {{"Allowed Trip point range is -10 to 99.99  ", ui::Icon::Exclamation, ui::Buttons::OkCancel,
          "Error: Out of Range ", "the port is busy"},
         "Error: Out of Range ", QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel,
         ui::Answer::Cancel},
        {{"Version\tV3.2", ui::Icon::Information, ui::Buttons::YesNo, "", ""}, " Transducer",
         QMessageBox::Information, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, ui::Answer::Yes},
    };
    QtPrompter prompter;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box.text);
        // A fresh SeenBox and a fresh action are set up for every case, because each WhenShown
        // action fires only once.
        SeenBox seen;
        AnswerNextBox(seen, c.press);
        EXPECT_EQ(prompter.Show(c.box), c.answer);
        EXPECT_EQ(seen.text.toStdString(), c.box.text);
        EXPECT_EQ(seen.title, c.title);
        EXPECT_EQ(seen.detail.toStdString(), c.box.detail);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.buttons, c.buttons);
    }
}

TEST(QtPrompter, BoxAskedFromAWorkerIsShownOnTheUiThreadAndAnswered)
{
    QtPrompter prompter;
    std::vector<std::string> progress;
    prompter.SetProgressHandler([&](const std::string& text) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        progress.push_back(text);
    });
    SeenBox seen;
    AnswerNextBox(seen, QMessageBox::Yes);
    std::atomic<bool> done{false};
    ui::Answer answer = ui::Answer::Cancel;
    // Message blocks the worker while the box is shown on the UI thread. The worker writes
    // `answer`, and it is read only after join, which orders the two.
    std::thread worker([&] {
        prompter.Progress("Adjusting");
        answer = prompter.Message("Instrument still in simulation mode", ui::Icon::Stop, ui::Buttons::YesNo);
        prompter.Progress("");
        done = true;
    });
    // The worker's box and progress requests can only be served while this loop runs. Without it
    // the worker would wait until the timeout.
    EXPECT_TRUE(qttest::SpinUntil([&] { return done.load() && progress.size() == 2; }));
    worker.join();
    EXPECT_EQ(answer, ui::Answer::Yes);
    EXPECT_TRUE(seen.onUiThread);
    EXPECT_EQ(seen.text, "Instrument still in simulation mode");
    EXPECT_EQ(seen.title, " Transducer");
    EXPECT_EQ(progress, (std::vector<std::string>{"Adjusting", ""}));
}

TEST(QtPrompter, RefreshGoesToTheApplicationsHandler)
{
    QtPrompter prompter;
    int refreshes = 0;
    // One refresh is called directly and one from a worker, so the count must reach exactly 2. The
    // worker's refresh may arrive later, hence the spin.
    prompter.RefreshViews();  // no handler yet: nothing happens
    prompter.SetRefreshHandler([&] { ++refreshes; });
    prompter.RefreshViews();
    std::thread worker([&] { prompter.RefreshViews(); });
    worker.join();
    EXPECT_TRUE(qttest::SpinUntil([&] { return refreshes == 2; }));
}

TEST(QtPrompter, DefaultExtensionIsAddedOnlyWhenNoneWasTyped)
{
    struct Case {
        const char* path;
        const char* ext;
        const char* expected;
    };
    // The extension is added only when the file name has none. A dot in a folder name such as
    // "my.dir" does not count, an empty extension leaves the path alone, and an empty path stays
    // empty.
    const Case cases[] = {{"/tmp/conf", "velt", "/tmp/conf.velt"},   {"/tmp/conf.velt", "velt", "/tmp/conf.velt"},
                          {"/tmp/conf.bak", "velt", "/tmp/conf.bak"}, {"/tmp/my.dir/conf", "velt", "/tmp/my.dir/conf.velt"},
                          {"conf", "", "conf"},                       {"", "velt", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(qt::WithDefaultExtension(c.path, c.ext), c.expected) << c.path;
}

TEST(QtPrompter, SaveDialogFiltersVeltAddsTheExtensionAndAsksBeforeOverwriting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QtPrompter prompter;
    // The final true makes this a save dialog; the open dialog below passes false.
    const ui::FileDialog save{"velt", "*.velt", "", true};

    WhenShown<QFileDialog>([&](QFileDialog* fd) {
        EXPECT_EQ(fd->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(fd->defaultSuffix(), "velt");
        EXPECT_TRUE(fd->nameFilters().contains("*.velt"));
        ChooseFile(fd, dir.filePath("conf"));
        static_cast<QDialog*>(fd)->accept();  // as the Save or Open button does
    });
    // The typed "conf" comes back with the default suffix, as "conf.velt".
    EXPECT_EQ(prompter.AskSavePath(save), dir.filePath("conf.velt").toStdString());

    // The file now exists: saving over it asks first; No keeps the dialog open, so cancel it.
    QFile existing(dir.filePath("conf.velt"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    bool asked = false;
    WhenShown<QFileDialog>([&](QFileDialog* fd) {
        // The overwrite question is watched for before accept triggers it. After No, a zero-delay
        // timer rejects the file dialog once the box has closed, so AskSavePath returns nothing.
        WhenShown<QMessageBox>([&, fd](QMessageBox* box) {
            asked = true;
            box->button(QMessageBox::No)->click();
            QTimer::singleShot(0, fd, [fd] { fd->reject(); });
        });
        ChooseFile(fd, dir.filePath("conf"));
        static_cast<QDialog*>(fd)->accept();  // as the Save or Open button does
    });
    EXPECT_EQ(prompter.AskSavePath(save), std::nullopt);
    EXPECT_TRUE(asked);
}

TEST(QtPrompter, OpenDialogReturnsTheChosenFileOrNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("plant.velt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QtPrompter prompter;
    const ui::FileDialog open{"velt", "", "", false};

    WhenShown<QFileDialog>([&](QFileDialog* fd) {
        EXPECT_EQ(fd->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(fd->fileMode(), QFileDialog::ExistingFile);
        ChooseFile(fd, dir.filePath("plant.velt"));
        static_cast<QDialog*>(fd)->accept();  // as the Save or Open button does
    });
    EXPECT_EQ(prompter.AskOpenPath(open), dir.filePath("plant.velt").toStdString());

    // A rejected open dialog yields nullopt, not an empty path.
    WhenShown<QFileDialog>([](QFileDialog* fd) { fd->reject(); });
    EXPECT_EQ(prompter.AskOpenPath(open), std::nullopt);
}
