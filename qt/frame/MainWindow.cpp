/*
 * Main window around the frame and its document. Menus, toolbar and status bar are built from the
 * app's tables, and every action routes its command id to frame_.OnCommand. The central
 * TemplateForm shows a FormDialog whose labels RefreshView fills from texts rebuilt from the
 * document's record. Device commands go through RunDeviceCommand: a worker thread runs the command
 * while a local event loop spins, and busy_ gates input in the application-wide event filter,
 * hover prompts and the refresh. The prompter routes refresh, progress and status here, and the
 * destructor clears every callback that captures this window.
 */
#include "qt/frame/MainWindow.h"

#include <thread>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "app/Q318con.h"
#include "document/DeviceLog.h"
#include "document/Q318conDoc.h"
#include "qt/TemplateView.h"
#include "qt/TrustDialogs.h"
#include "qt/frame/FramePrompter.h"
#include "qt/frame/Pictures.h"
#include "qt/report/ReportOutput.h"
#include "ui/Dialog.h"
#include "view/FormLayout.h"

// Resources live in a static library; the linker keeps them only when asked by name.
static void InitHelpResource()
{
    // The name given to the macro must match the base name of the compiled resource file.
    Q_INIT_RESOURCE(help);
}

namespace q318::qt::frame {

// Loaded from the resource that InitHelpResource registers.
inline constexpr const char* kHelpUrl = "qrc:/help/q318con.html";

// The configuration form: template 101, its value labels filled from the record's texts.
class FormDialog : public ui::Dialog {
public:
    FormDialog() : ui::Dialog(view::ConfigurationFormTemplate()) {}
};

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// Takes the data and the size, since a view need not end in a null character.
QString Q(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A key of the accelerator table, or false when the key cannot be one.
bool AcceleratorKey(const QKeyEvent& e, unsigned& modifiers, int& key)
{
    // The keypad modifier is dropped so keypad keys match their main-keyboard keys; any Meta
    // combination is never an accelerator.
    const Qt::KeyboardModifiers m = e.modifiers() & ~Qt::KeypadModifier;
    if (m & Qt::MetaModifier)
        return false;
    modifiers = 0;
    if (m & Qt::ControlModifier)
        modifiers |= app::kCtrl;
    if (m & Qt::AltModifier)
        modifiers |= app::kAlt;
    if (m & Qt::ShiftModifier)
        modifiers |= app::kShift;
    const int k = e.key();
    // Qt gives letters one code whatever the case, so Ctrl+Shift+S becomes kCtrl|kShift with key
    // 'S'.
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        key = 'A' + (k - Qt::Key_A);
    else if (k == Qt::Key_Insert)
        key = app::kKeyInsert;
    else if (k == Qt::Key_Delete)
        key = app::kKeyDelete;
    else if (k == Qt::Key_Backspace)
        key = app::kKeyBackspace;
    else if (k == Qt::Key_F6)
        key = app::kKeyF6;
    else
        return false;
    return true;
}

// The event types dropped during device work; paint, enter and leave events are not among them, so
// the window keeps repainting.
bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
        return true;
    default:
        return false;
    }
}

}  // namespace

MainWindow::MainWindow(app::CMainFrame& frame, app::CQ318conApp& application, FramePrompter& prompter,
                       QWidget* parent)
    : QMainWindow(parent), frame_(frame), application_(application), prompter_(prompter)
{
    InitHelpResource();
    InstallPictureProvider();
    setObjectName(QStringLiteral("mainFrame"));
    // The title is the product's; "*" after it says the configuration has unsaved changes.
    setWindowTitle(QString::fromUtf8(app::CMainFrame::Title()) + QStringLiteral("[*]"));
    setWindowIcon(QIcon(AppIconPixmap(32)));

    // Comes before UpdateActions at the end of the constructor, which reads the action maps these
    // calls fill.
    WireFrameworkCommands();
    BuildMenus();
    BuildToolBar();
    BuildStatusBar();

    // formDialog_ holds the form's item texts; form_ is the widget that shows them, and the scroll
    // area takes ownership of it.
    formDialog_ = std::make_unique<FormDialog>();
    form_ = new qt::TemplateForm(*formDialog_, prompter_);
    form_->setObjectName(QStringLiteral("configurationForm"));
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(form_);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setCentralWidget(scroll);
    form_->Open();

    prompter_.SetRefreshHandler([this] { RefreshView(); });
    prompter_.SetProgressHandler([this](const std::string& text) { ShowProgress(text); });
    prompter_.SetStatusHandler([this](const std::string& text) { ShowStatus(text); });
    statusTimer_ = new QTimer(this);
    statusTimer_->setSingleShot(true);
    connect(statusTimer_, &QTimer::timeout, this, [this] {
        statusText_.clear();
        ShowIdle();
    });
    // The frame hands every device command to RunDeviceCommand rather than running it on this
    // thread.
    frame_.SetDeviceRunner([this](const app::CMainFrame::Handler& run) { RunDeviceCommand(run); });
    frame_.SetAfterCommand([this] { UpdateModified(); });

    UpdateActions();
    // Installed on the application, so it sees events for every object, toolbar buttons and
    // dialogs included; IsOurs narrows that down to this window.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow()
{
    // The filter goes first so no event reaches a window being destroyed; after that, every
    // callback that captures this is cleared, so the frame, document and prompter can no longer
    // call into it.
    qApp->removeEventFilter(this);
    frame_.SetDeviceRunner(nullptr);
    frame_.SetAfterCommand(nullptr);
    for (int id : {app::ID_APP_EXIT, app::ID_VIEW_TOOLBAR, app::ID_VIEW_STATUS_BAR, app::ID_HELP_INDEX,
                   app::ID_APP_ABOUT, app::ID_FILE_PRINT, app::ID_FILE_PRINT_DIRECT, app::ID_FILE_PRINT_PREVIEW,
                   app::ID_VIEW_DEVICE_LOG})
        frame_.SetHandler(id, nullptr);
    frame_.Document().OnDifferences = nullptr;
    prompter_.SetRefreshHandler(nullptr);
    prompter_.SetProgressHandler(nullptr);
    prompter_.SetStatusHandler(nullptr);
    // The help browser is created without a parent, so the window deletes it here; the guarded
    // pointer is null if it is already gone.
    delete help_.data();
}

void MainWindow::WireFrameworkCommands()
{
    frame_.SetHandler(app::ID_APP_EXIT, [this] { close(); });
    frame_.SetHandler(app::ID_VIEW_TOOLBAR, [this] {
        // setVisible(isHidden()) flips the toolbar's visibility; UpdateActions then moves the
        // check mark to match.
        toolBar_->setVisible(toolBar_->isHidden());
        UpdateActions();
    });
    frame_.SetHandler(app::ID_VIEW_STATUS_BAR, [this] {
        statusBar()->setVisible(statusBar()->isHidden());
        UpdateActions();
    });
    frame_.SetHandler(app::ID_HELP_INDEX, [this] { ShowHelp(); });
    frame_.SetHandler(app::ID_VIEW_DEVICE_LOG,
                      [this] { qt::ShowDeviceLog(this, document::ProcessDeviceLog().Path()); });
    // Compare and verify report on the worker; the table opens on the window's thread.
    frame_.Document().OnDifferences = [this](const std::string& what, const std::vector<document::Difference>& d) {
        // Captures what and d by reference; the worker waits on the blocking call until show
        // returns, so both stay valid.
        auto show = [this, &what, &d] { qt::ShowDifferences(this, "Compare with Device", what, d); };
        // On the window's own thread the table opens directly, since a blocking queued call to the
        // same thread would deadlock.
        if (QThread::currentThread() == thread())
            show();
        else
            QMetaObject::invokeMethod(this, show, Qt::BlockingQueuedConnection);
    };
    frame_.SetHandler(app::ID_APP_ABOUT, [this] { application_.OnAppAbout(prompter_); });
    // Printing belongs to the view: it prints the texts the form shows.
    frame_.SetHandler(app::ID_FILE_PRINT, [this] { OnFilePrint(); });
    frame_.SetHandler(app::ID_FILE_PRINT_DIRECT, [this] { OnFilePrintDirect(); });
    frame_.SetHandler(app::ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
}

QAction* MainWindow::MakeAction(int id, const QString& text, QObject* owner)
{
    auto* action = new QAction(text, owner);
    action->setData(id);
    action->setIconVisibleInMenu(false);
    // Menu and toolbar actions for the same id are separate objects, but both reach the same frame
    // handler.
    connect(action, &QAction::triggered, this, [this, id] { frame_.OnCommand(id); });
    // Hovering an action puts its prompt text in the message pane.
    connect(action, &QAction::hovered, this, [this, id] { ShowPrompt(id); });
    return action;
}

void MainWindow::BuildMenus()
{
    for (const app::MenuItem& top : app::MainMenu()) {
        QMenu* menu = menuBar()->addMenu(Q(top.text));
        AddMenuItems(menu, top.items);
    }
}

void MainWindow::AddMenuItems(QMenu* menu, const std::vector<app::MenuItem>& items)
{
    menu->setToolTipsVisible(true);  // only the commands missing in this build carry one
    // Enabled states are recomputed each time a menu opens; on closing, ShowIdle replaces the last
    // hover prompt.
    connect(menu, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
    connect(menu, &QMenu::aboutToHide, this, [this] { ShowIdle(); });
    for (const app::MenuItem& item : items) {
        switch (item.kind) {
        case app::MenuItem::Kind::Separator: menu->addSeparator(); break;
        case app::MenuItem::Kind::Command: {
            QAction* action = MakeAction(item.id, Q(item.text), menu);
            // Only these three commands are toggles; UpdateActions sets their check marks.
            if (item.id == app::ID_VIEW_TOOLBAR || item.id == app::ID_VIEW_STATUS_BAR ||
                item.id == app::ID_VERIFY_AFTER_WRITE)
                action->setCheckable(true);
            menu->addAction(action);
            // Keyed by id; if an id appears twice in the menus, the later action is the one
            // stored.
            menuActions_[item.id] = action;
            break;
        }
        case app::MenuItem::Kind::Popup: {
            QMenu* sub = menu->addMenu(Q(item.text));
            // Kept so UpdateActions can enable the whole submenu through IsItemEnabled.
            popupItems_[sub] = &item;
            AddMenuItems(sub, item.items);
            break;
        }
        }
    }
}

void MainWindow::BuildToolBar()
{
    toolBar_ = new QToolBar(QStringLiteral("Toolbar"), this);
    toolBar_->setObjectName(QStringLiteral("toolBar"));
    toolBar_->setMovable(true);  // with its gripper
    toolBar_->setFloatable(true);
    toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
    // Icons are 7 pixels smaller than the button: a button size of 24 would give 17-pixel icons.
    toolBar_->setIconSize(QSize(app::kToolbarButtonSize - 7, app::kToolbarButtonSize - 7));
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (int id : app::ToolbarLayout()) {
        if (id == app::kToolbarSeparator) {
            toolBar_->addSeparator();
            continue;
        }
        QAction* action = MakeAction(id, Q(app::PromptToolTip(id)), toolBar_);
        action->setIcon(ToolbarIcon(id));
        toolBar_->addAction(action);
        // The button exists only once the action has been added, so its size is fixed after
        // addAction.
        if (QWidget* button = toolBar_->widgetForAction(action))
            button->setFixedSize(app::kToolbarButtonSize, app::kToolbarButtonSize);
        toolbarActions_[id] = action;
    }
    addToolBar(Qt::TopToolBarArea, toolBar_);
}

void MainWindow::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    message_ = new QLabel(QString::fromUtf8(app::kIdleMessage), bar);
    message_->setObjectName(QStringLiteral("messagePane"));
    message_->setMinimumWidth(1);
    bar->addWidget(message_, 1);
    // Every pane gets the width of "SCRL" plus 12 pixels, so the widest indicator name fits in
    // each of them.
    const int width = message_->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 12;
    for (std::string_view name : app::kIndicators) {
        auto* pane = new QLabel(bar);
        pane->setObjectName(Q(name));
        pane->setAlignment(Qt::AlignCenter);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setFixedWidth(width);
        bar->addPermanentWidget(pane);
        // indicators_ and indicatorOn_ run in parallel with kIndicators; UpdateIndicators toggles
        // index 0 with Caps Lock, 1 with Num Lock and 2 with Scroll Lock.
        indicators_.push_back(pane);
        indicatorOn_.push_back(false);
    }
}

QAction* MainWindow::MenuAction(int id) const
{
    const auto it = menuActions_.find(id);
    return it == menuActions_.end() ? nullptr : it->second;
}

QAction* MainWindow::ToolbarAction(int id) const
{
    const auto it = toolbarActions_.find(id);
    return it == toolbarActions_.end() ? nullptr : it->second;
}

QLabel* MainWindow::IndicatorPane(const QString& name) const
{
    for (QLabel* pane : indicators_)
        if (pane->objectName() == name)
            return pane;
    return nullptr;
}

QWidget* MainWindow::HelpWindow() const
{
    return help_.data();
}

QString MainWindow::FormText(int labelId) const
{
    return Q(formDialog_->GetDlgItemText(labelId));
}

std::vector<view::DrawOp> MainWindow::ReportOps() const
{
    // Built from texts_ as RefreshView last rebuilt them, so the report matches what the form
    // shows.
    return view::BuildReport(texts_.Texts());
}

void MainWindow::OnFilePrint()
{
    QString error;
    // A failure that comes with an empty error text raises no box.
    if (!qt::report::PrintWithDialog(this, ReportOps(), &error) && !error.isEmpty())
        prompter_.Message("The report could not be printed: " + error.toStdString(), ui::Icon::Stop);
}

void MainWindow::OnFilePrintDirect()
{
    QString error;
    if (!qt::report::PrintDirect(ReportOps(), &error))
        prompter_.Message("The report could not be printed: " + error.toStdString(), ui::Icon::Stop);
}

void MainWindow::OnFilePrintPreview()
{
    qt::report::ShowPreview(this, ReportOps());
}

void MainWindow::SetSimulatorText(const QString& text)
{
    // Created on the first call only; later calls just change its text.
    if (!simulator_) {
        simulator_ = new QLabel(statusBar());
        simulator_->setObjectName(QStringLiteral("simulatorPane"));
        simulator_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Right of the key indicators, where it stays for the whole run.
        statusBar()->addPermanentWidget(simulator_);
    }
    simulator_->setText(text);
}

void MainWindow::UpdateActions()
{
    for (auto& [id, action] : menuActions_) {
        action->setEnabled(frame_.IsEnabled(id));
        // Disabled commands get the "not available" tooltip, except the two interface choices,
        // which are disabled without it.
        const bool missing = !frame_.IsEnabled(id) && id != app::ID_INTERFACE_SERIAL && id != app::ID_INTERFACE_MODBUS;
        action->setToolTip(missing ? QString::fromUtf8(app::kNotAvailable) : QString());
    }
    for (auto& [id, action] : toolbarActions_) {
        action->setEnabled(frame_.IsEnabled(id));
        action->setToolTip(frame_.IsEnabled(id) ? Q(app::PromptToolTip(id)) : QString::fromUtf8(app::kNotAvailable));
    }
    for (auto& [menu, item] : popupItems_)
        menu->menuAction()->setEnabled(frame_.IsItemEnabled(*item));
    if (QAction* a = MenuAction(app::ID_VIEW_TOOLBAR))
        a->setChecked(!toolBar_->isHidden());
    if (QAction* a = MenuAction(app::ID_VIEW_STATUS_BAR))
        a->setChecked(!statusBar()->isHidden());
    if (QAction* a = MenuAction(app::ID_VERIFY_AFTER_WRITE))
        a->setChecked(frame_.Document().VerifyAfterWrite);
}

void MainWindow::ShowPrompt(int id)
{
    // During device work the message pane keeps the progress text, so hover prompts are ignored.
    if (busy_)
        return;
    QString text = Q(app::PromptMessage(id));
    // The suffix is added only for ids that have an action; a disabled toolbar command shows its
    // prompt followed by " (" + kNotAvailable + ")".
    if (!frame_.IsEnabled(id) && (ToolbarAction(id) || MenuAction(id)) && id != app::ID_INTERFACE_SERIAL &&
        id != app::ID_INTERFACE_MODBUS)
        text += QStringLiteral(" (") + QString::fromUtf8(app::kNotAvailable) + QStringLiteral(")");
    message_->setText(text);
}

void MainWindow::ShowIdle()
{
    // Order of precedence: progress text while busy, then the latest status, then the idle
    // message.
    if (busy_ && !progressText_.empty())
        message_->setText(Q(progressText_));
    else if (!statusText_.empty())
        message_->setText(Q(statusText_));
    else
        message_->setText(QString::fromUtf8(app::kIdleMessage));
}

// What was just done stays in the message pane for a while, then "Ready" comes back.
void MainWindow::ShowStatus(const std::string& text)
{
    statusText_ = text;
    // Restarting the timer means a newer status gets the full kStatusShownMs again.
    statusTimer_->start(kStatusShownMs);
    ShowIdle();
}

void MainWindow::ShowProgress(const std::string& text)
{
    progressText_ = text;
    ShowIdle();
}

void MainWindow::RefreshView()
{
    // Noted so RunDeviceCommand refreshes once more after the worker ends.
    if (busy_)
        refreshedWhileBusy_ = true;
    const view::DisplayTexts& texts = texts_.Rebuild(frame_.Document().Record);
    frame_.Document().ViewShown();
    for (const view::DisplayText& t : texts)
        formDialog_->SetDlgItemText(t.id, t.text);
    // While busy, the modified mark waits; RunDeviceCommand updates it at the end.
    if (!busy_)
        UpdateModified();
}

void MainWindow::UpdateModified()
{
    setWindowModified(frame_.Document().IsModified());
}

// A device command blocks for seconds (the 1200 ms settle time and the exchanges). It runs on
// a worker thread while this thread spins a local event loop, so the window keeps painting
// and the status bar shows the document's progress text. Input to the main window is dropped
// meanwhile (eventFilter), as during a modal exchange, and the frame refuses other commands,
// so the document is only ever used by the worker until it is done. Boxes the worker asks
// for are shown here by the prompter while the worker waits; so is the view's refresh.
void MainWindow::RunDeviceCommand(const app::CMainFrame::Handler& run)
{
    // Set before the worker starts, so the filter drops input from the first event onward.
    busy_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QEventLoop loop;
    // run and loop are captured by reference; join below keeps them alive for the thread's whole
    // life.
    std::thread worker([&run, &loop] {
        run();
        // The quit is queued to this thread; if the worker finishes before exec starts, the queued
        // call is handled inside exec and still ends the loop.
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    QApplication::restoreOverrideCursor();
    busy_ = false;
    // A refresh asked for in the middle of the command showed the record as it stood then
    // (Read Configuration still fixes the device type and the limits after it). The window
    // repaints once more when the command is done, so it shows what the command left.
    if (refreshedWhileBusy_) {
        refreshedWhileBusy_ = false;
        RefreshView();
    }
    // Cleared so ShowIdle falls back to the status text or the idle message.
    progressText_.clear();
    ShowIdle();
    UpdateModified();
}

void MainWindow::ShowHelp()
{
    if (!help_) {
        auto* browser = new QTextBrowser;
        // Closing only hides the browser, and the next ShowHelp shows the same one again.
        browser->setAttribute(Qt::WA_DeleteOnClose, false);
        browser->setObjectName(QStringLiteral("helpWindow"));
        browser->setWindowTitle(QStringLiteral("Q318con Help"));
        browser->setOpenExternalLinks(true);
        browser->setSource(QUrl(QString::fromUtf8(kHelpUrl)));
        browser->resize(720, 640);
        help_ = browser;
    }
    help_->show();
    help_->raise();
    help_->activateWindow();
}

bool MainWindow::IsOurs(QObject* watched) const
{
    // window() of a widget inside a dialog is that dialog, so boxes and dialogs shown during
    // device work still take input.
    auto* w = qobject_cast<QWidget*>(watched);
    return w && w->window() == this;
}

void MainWindow::SetIndicator(int index, bool on)
{
    indicatorOn_[index] = on;
    indicators_[index]->setText(on ? Q(app::kIndicators[index]) : QString());
}

// Qt cannot read the lock keys' state, so the indicators follow the keys and the letters
// typed while the window has the focus.
void MainWindow::UpdateIndicators(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_CapsLock: SetIndicator(0, !indicatorOn_[0]); return;
    case Qt::Key_NumLock: SetIndicator(1, !indicatorOn_[1]); return;
    case Qt::Key_ScrollLock: SetIndicator(2, !indicatorOn_[2]); return;
    default: break;
    }
    const QString text = key.text();
    // A letter typed without Ctrl or Alt reveals Caps Lock: "A" without Shift or "a" with Shift
    // means it is on. Letters with no case are skipped.
    if (text.size() == 1 && text[0].isLetter() && text[0].isUpper() != text[0].isLower() &&
        !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const bool shift = key.modifiers() & Qt::ShiftModifier;
        SetIndicator(0, text[0].isUpper() != shift);
    }
    // A keypad digit means Num Lock is on; an unshifted keypad navigation key means it is off.
    if (key.modifiers() & Qt::KeypadModifier) {
        if (key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9)
            SetIndicator(1, true);
        else if (!(key.modifiers() & Qt::ShiftModifier) &&
                 (key.key() == Qt::Key_Home || key.key() == Qt::Key_End || key.key() == Qt::Key_Left ||
                  key.key() == Qt::Key_Right || key.key() == Qt::Key_Up || key.key() == Qt::Key_Down ||
                  key.key() == Qt::Key_PageUp || key.key() == Qt::Key_PageDown))
            SetIndicator(1, false);
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Leaving a toolbar button clears its hover prompt; returning false still lets the button see
    // the event.
    if (type == QEvent::Leave && qobject_cast<QToolButton*>(watched)) {
        ShowIdle();
        return false;
    }
    if (!IsInput(type) || !IsOurs(watched))
        return false;

    if (type == QEvent::KeyPress) {
        // A key press climbs from the focus widget to its parents; look at it once.
        auto* w = static_cast<QWidget*>(watched);
        auto* last = qobject_cast<QWidget*>(lastKeyTarget_.data());
        // The same event pointer arriving at an ancestor of the previous target is the same key
        // press moving upward, so the indicators change only once per key.
        const bool climbing = event == lastKey_ && last && last != w && w->isAncestorOf(last);
        lastKey_ = event;
        lastKeyTarget_ = w;
        if (!climbing)
            UpdateIndicators(*static_cast<QKeyEvent*>(event));
    }
    if (busy_) {
        event->accept();  // a shortcut override taken here stops every shortcut
        return true;
    }
    // When not busy, mouse and other input pass through untouched.
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;

    // The accelerator table goes first, before menu mnemonics and the widgets' own keys:
    // Alt+P and Alt+C are commands here, Ctrl+V and Ctrl+Z are never paste and undo.
    auto* key = static_cast<QKeyEvent*>(event);
    unsigned modifiers = 0;
    int code = 0;
    // Only keys that map to a command in the accelerator table are taken.
    if (!AcceleratorKey(*key, modifiers, code) || app::CommandForKey(modifiers, code) == 0)
        return false;
    // ShortcutOverride is accepted as well, so no Qt shortcut fires; the command itself runs only
    // on KeyPress, so it never runs twice.
    event->accept();
    if (type == QEvent::KeyPress)
        frame_.TranslateAccelerator(modifiers, code);
    return true;
}

bool MainWindow::event(QEvent* event)
{
    if (event->type() == QEvent::Paint && !painted_) {
        painted_ = true;
        // Queued, so firstPainted is emitted after the first paint has finished.
        QMetaObject::invokeMethod(this, [this] { emit firstPainted(); }, Qt::QueuedConnection);
    }
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A close is refused while a device command runs, or when SaveModified returns false.
    if (busy_ || !frame_.Document().SaveModified()) {
        event->ignore();
        return;
    }
    // The help browser has no parent, so it would not close along with this window.
    if (help_)
        help_->close();
    QMainWindow::closeEvent(event);
}

}  // namespace q318::qt::frame
