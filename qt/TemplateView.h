#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QDialog>
#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>

#include "ui/DialogDriver.h"

class QTimer;

namespace q318::qt {

// The font a template asks for, as the platform resolves it.
QFont TemplateFont(const ui::DialogTemplate& dialog);
// Dialog units of a font: baseX from the average width of the 52 letters A-Z a-z, baseY the
// font height.
ui::DialogUnits UnitsFor(const QFont& font);

// Bitmaps and icons named by picture controls; the application supplies them.
using PictureProvider = std::function<QPixmap(const std::string& name)>;
void SetPictureProvider(PictureProvider provider);

// Dynamic property every control widget carries, and its object name "control<id>".
inline constexpr const char* kControlIdProperty = "controlId";

// Builds the widgets of a template on a surface and keeps them and the dialog's Controls in
// step both ways: Controls changes update the widgets; clicks, typing, selections, focus,
// up-down steps and timer ticks become DialogDriver actions. The surface is sized to the
// template. afterAction runs after each forwarded action (the owner closes a finished dialog).
class TemplateView : public QObject {
    Q_OBJECT
public:
    TemplateView(QWidget* surface, ui::DialogDriver& driver);
    ~TemplateView() override;

    QWidget* Widget(int id) const;
    // Where a template row lands on the surface, in pixels.
    QRect PlaceOf(const ui::ControlTemplate& control) const;
    const ui::DialogUnits& Units() const { return units_; }

    std::function<void()> afterAction;

    // The name assistive technology gives the control (its label, group or column header).
    QString AccessibleName(int id) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where each control finds its words: indexes into the template's rows, -1 for none.
    struct Words {
        int leftLabel = -1;   // the static text to its left on the same line
        int aboveLabel = -1;  // a static text right above it
        int header = -1;      // the column header of a table row
        int group = -1;       // the innermost titled-or-not group box around it
        int neighbour = -1;   // the input control to its left on the same line
        int buddy = -1;       // for an up-down control: its edit
    };
    void FindWords();
    void UpdateAccessibility();
    QString RowText(int row) const;
    QString NameOf(int row) const;
    void SetTabOrder();
    QWidget* Build(const ui::ControlTemplate& c);
    void Connect(int id, QWidget* w);
    void Apply(int id, ui::Change what);
    void ApplyAll(int id);
    void SetTimer(int id, int periodMs);
    // Forwards one action of the person on control sourceId.
    void Act(int sourceId, const std::function<void()>& action);

    QWidget* surface_;
    ui::DialogDriver& driver_;
    ui::DialogUnits units_;
    std::map<int, QPointer<QWidget>> widgets_;
    std::vector<QPointer<QWidget>> rows_;  // one widget per template row
    std::vector<Words> words_;
    std::map<int, QTimer*> timers_;
    int sourceId_ = ui::kIdStatic;
};

// A template shown as a modal dialog. Enter presses the default button, Esc goes to Cancel,
// the close box follows the template.
class TemplateDialog : public QDialog {
    Q_OBJECT
public:
    TemplateDialog(ui::Dialog& dialog, ui::Prompter& prompter, QWidget* parent = nullptr);
    ~TemplateDialog() override;

    // Opens the dialog (OnInitDialog) and runs it until it ends; returns its code.
    int Run();
    TemplateView& View() { return *view_; }
    ui::DialogDriver& Driver() { return driver_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void FinishIfEnded();

    ui::DialogDriver driver_;
    TemplateView* view_;
};

// A template shown inside another window and never closed by the person (the form view).
class TemplateForm : public QWidget {
    Q_OBJECT
public:
    TemplateForm(ui::Dialog& dialog, ui::Prompter& prompter, QWidget* parent = nullptr);
    ~TemplateForm() override;
    // Runs OnInitDialog; call once the form's owner is ready for the dialog's work.
    void Open() { driver_.Open(); }
    TemplateView& View() { return *view_; }
    ui::DialogDriver& Driver() { return driver_; }

private:
    ui::DialogDriver driver_;
    TemplateView* view_;
};

}  // namespace q318::qt
