#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QToolBar>

#include "app/MainFrm.h"
#include "view/Report.h"
#include "view/ViewTexts.h"

class QAction;
class QTimer;
class QMenu;
class QTextBrowser;

namespace q318::app {
class CQ318conApp;
}
namespace q318::qt {
class TemplateForm;
}

namespace q318::qt::frame {

class FramePrompter;
class FormDialog;

// The main frame on screen: menus, toolbar and status bar built from the application's
// tables, the configuration form in the middle, and the key handling of the accelerator
// table. Every command goes through app::CMainFrame.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(app::CMainFrame& frame, app::CQ318conApp& application, FramePrompter& prompter,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    app::CMainFrame& Frame() { return frame_; }

    // The menu action of a command (null when the menu has none).
    QAction* MenuAction(int id) const;
    // The toolbar action of a command (null when the toolbar has none).
    QAction* ToolbarAction(int id) const;
    QToolBar* ToolBar() const { return toolBar_; }
    QLabel* MessagePane() const { return message_; }
    QLabel* IndicatorPane(const QString& name) const;
    QLabel* SimulatorPane() const { return simulator_; }
    QWidget* HelpWindow() const;
    QString FormText(int labelId) const;
    // The configuration form (template 101) in the middle of the window.
    qt::TemplateForm* Form() const { return form_; }
    // The report of the texts the form shows now, as the printer gets it.
    std::vector<view::DrawOp> ReportOps() const;

    // A permanent right-hand pane, e.g. the simulated port.
    void SetSimulatorText(const QString& text);
    // Rebuilds the form's texts from the record.
    void RefreshView();
    bool IsBusy() const { return busy_; }
    // Enables and checks the actions as the frame says (done whenever a menu opens).
    void UpdateActions();
    // The title's "*" follows the document's unsaved changes.
    void UpdateModified();

signals:
    void firstPainted();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void AddMenuItems(QMenu* menu, const std::vector<app::MenuItem>& items);
    void BuildToolBar();
    void BuildStatusBar();
    void WireFrameworkCommands();
    QAction* MakeAction(int id, const QString& text, QObject* owner);
    void ShowPrompt(int id);
    void ShowIdle();
    void ShowProgress(const std::string& text);
    void ShowStatus(const std::string& text);
    void RunDeviceCommand(const app::CMainFrame::Handler& run);
    void ShowHelp();
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();
    void UpdateIndicators(const class QKeyEvent& key);
    void SetIndicator(int index, bool on);
    bool IsOurs(QObject* watched) const;

    app::CMainFrame& frame_;
    app::CQ318conApp& application_;
    FramePrompter& prompter_;

    std::map<int, QAction*> menuActions_;
    std::map<int, QAction*> toolbarActions_;
    std::vector<QMenu*> popups_;  // grayed popups, enabled by the frame's rule
    std::map<QMenu*, const app::MenuItem*> popupItems_;
    QToolBar* toolBar_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* simulator_ = nullptr;
    std::vector<QLabel*> indicators_;
    std::vector<bool> indicatorOn_;
    QPointer<QWidget> help_;

    std::unique_ptr<FormDialog> formDialog_;
    qt::TemplateForm* form_ = nullptr;
    view::TextBuilder texts_;

    const QEvent* lastKey_ = nullptr;
    QPointer<QObject> lastKeyTarget_;
    bool busy_ = false;
    bool painted_ = false;
    bool refreshedWhileBusy_ = false;
    std::string progressText_;
    std::string statusText_;  // what the last action did, shown instead of "Ready" for a while
    QTimer* statusTimer_ = nullptr;
    static constexpr int kStatusShownMs = 15000;
};

}  // namespace q318::qt::frame
