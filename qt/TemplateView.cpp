#include "qt/TemplateView.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <qdrawutil.h>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace q318::qt {

using ui::Change;
using ui::ControlKind;

namespace {

PictureProvider& Pictures()
{
    static PictureProvider provider;
    return provider;
}

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// Two arrows stepping a position; the position itself lives in ui::Controls.
class UpDownWidget : public QWidget {
public:
    explicit UpDownWidget(QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        up = new QToolButton(this);
        down = new QToolButton(this);
        up->setArrowType(Qt::UpArrow);
        down->setArrowType(Qt::DownArrow);
        for (auto* b : {up, down}) {
            b->setAutoRepeat(true);
            b->setFocusPolicy(Qt::NoFocus);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            layout->addWidget(b);
        }
    }
    QToolButton* up;
    QToolButton* down;
};

// A group frame as the dialogs were drawn for: the frame half a line below the top, the title
// on the frame line. (The style's own group box puts titled frames a line lower than untitled
// ones, so neighbouring frames of a template would no longer line up.)
class GroupFrame : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        qDrawShadeRect(&painter, rect().adjusted(0, metrics.height() / 2, 0, 0), palette(), true, 1, 0);
        if (title().isEmpty())
            return;
        const int gap = metrics.horizontalAdvance(QLatin1Char(' '));
        const QRect text(2 * gap, 0, metrics.horizontalAdvance(title()) + 2 * gap, metrics.height());
        painter.fillRect(text, palette().brush(QPalette::Window));
        style()->drawItemText(&painter, text, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), title(),
                              QPalette::WindowText);
    }
};

// A read-only edit sits on the dialog's face, as on the platform the dialogs come from, so
// units and shown values do not look like fields to type in.
void ShowReadOnly(QLineEdit* edit, bool readOnly)
{
    edit->setReadOnly(readOnly);
    QPalette palette = edit->parentWidget() ? edit->parentWidget()->palette() : edit->palette();
    if (readOnly)
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
}

// An inert option box still hears clicks (its handler refuses them) but is drawn greyed,
// so the person sees that the choice is not open now.
void ShowInert(QAbstractButton* button, bool inert)
{
    QPalette palette = button->parentWidget() ? button->parentWidget()->palette() : button->palette();
    if (inert) {
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text, QPalette::Base})
            palette.setColor(QPalette::Active, role, palette.color(QPalette::Disabled, role));
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text, QPalette::Base})
            palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Disabled, role));
    }
    button->setPalette(palette);
}

Qt::Alignment AlignmentOf(const ui::ControlTemplate& c)
{
    if (c.Has(ui::kCentered))
        return Qt::AlignHCenter;
    if (c.Has(ui::kRightAligned))
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

}  // namespace

void SetPictureProvider(PictureProvider provider)
{
    Pictures() = std::move(provider);
}

QFont TemplateFont(const ui::DialogTemplate& dialog)
{
    QFont font(Q(dialog.fontName));
    font.setPointSize(dialog.pointSize > 0 ? dialog.pointSize : 8);
    return font;
}

ui::DialogUnits UnitsFor(const QFont& font)
{
    const QFontMetrics metrics(font);
    ui::DialogUnits units;
    units.baseX = ui::DialogUnits::BaseXFromLetters(
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")));
    units.baseY = metrics.height();
    return units;
}

TemplateView::TemplateView(QWidget* surface, ui::DialogDriver& driver)
    : QObject(surface), surface_(surface), driver_(driver)
{
    const ui::DialogTemplate& t = driver_.GetDialog().Template();
    surface_->setFont(TemplateFont(t));
    units_ = UnitsFor(surface_->font());
    surface_->setFixedSize(units_.X(t.width), units_.Y(t.height));

    QWidget* previous = nullptr;
    for (const auto& c : t.controls) {
        QWidget* w = Build(c);
        w->setGeometry(PlaceOf(c));
        if (c.kind == ControlKind::ComboBox) {
            // The template height includes the dropped list; the closed box is one line high.
            w->resize(w->width(), w->sizeHint().height());
        } else if (c.kind == ControlKind::UpDown && c.Has(ui::kAutoBuddy) && previous) {
            const QRect buddy = previous->geometry();
            w->setGeometry(buddy.right() + 1, buddy.top(), w->width() > 0 ? w->width() : units_.X(10), buddy.height());
        }
        if (c.kind == ControlKind::GroupBox)
            w->lower();  // frames stay behind the controls they surround
        if (c.id != ui::kIdStatic && !widgets_.count(c.id)) {
            widgets_[c.id] = w;
            w->setObjectName(QStringLiteral("control%1").arg(c.id));
            w->setProperty(kControlIdProperty, c.id);
            Connect(c.id, w);
        }
        w->setHidden(c.Has(ui::kHidden));
        w->setEnabled(!c.Has(ui::kDisabled));
        previous = w;
    }

    driver_.SetControlsObserver([this](int id, Change what) { Apply(id, what); });
    driver_.SetTimerObserver([this](int id, int ms) { SetTimer(id, ms); });
    // Whatever the dialog already holds (a form opened before its view existed).
    for (int id : driver_.GetControls().Ids())
        ApplyAll(id);
}

TemplateView::~TemplateView()
{
    driver_.SetControlsObserver({});
    driver_.SetTimerObserver({});
}

QWidget* TemplateView::Widget(int id) const
{
    auto it = widgets_.find(id);
    return it == widgets_.end() ? nullptr : it->second.data();
}

QRect TemplateView::PlaceOf(const ui::ControlTemplate& c) const
{
    return QRect(units_.X(c.x), units_.Y(c.y), units_.X(c.w), units_.Y(c.h));
}

QWidget* TemplateView::Build(const ui::ControlTemplate& c)
{
    const QString text = Q(c.text);
    switch (c.kind) {
    case ControlKind::Static: {
        auto* label = new QLabel(text, surface_);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(AlignmentOf(c) | Qt::AlignTop);
        if (c.Has(ui::kBorder))
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return label;
    }
    case ControlKind::Edit: {
        auto* edit = new QLineEdit(text, surface_);
        edit->setAlignment(AlignmentOf(c) | Qt::AlignVCenter);
        ShowReadOnly(edit, c.Has(ui::kReadOnly));
        return edit;
    }
    case ControlKind::Button:
    case ControlKind::DefaultButton: {
        auto* button = new QPushButton(text, surface_);
        button->setAutoDefault(false);
        button->setDefault(c.kind == ControlKind::DefaultButton);
        return button;
    }
    case ControlKind::CheckBox: return new QCheckBox(text, surface_);
    case ControlKind::RadioButton: {
        auto* radio = new QRadioButton(text, surface_);
        radio->setAutoExclusive(false);  // the dialog's handlers keep their groups
        return radio;
    }
    case ControlKind::ComboBox: return new QComboBox(surface_);
    case ControlKind::ListBox: return new QListWidget(surface_);
    case ControlKind::GroupBox: return new GroupFrame(text, surface_);
    case ControlKind::UpDown: return new UpDownWidget(surface_);
    case ControlKind::Picture: {
        auto* picture = new QLabel(surface_);
        QPixmap pixmap;
        if (Pictures() && !c.text.empty())
            pixmap = Pictures()(c.text);
        if (!pixmap.isNull())
            picture->setPixmap(pixmap);
        else
            picture->setFrameStyle(QFrame::Box | QFrame::Plain);
        return picture;
    }
    }
    return new QWidget(surface_);
}

void TemplateView::Connect(int id, QWidget* w)
{
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        connect(button, &QAbstractButton::clicked, this, [this, id, button] {
            Act(id, [&] { driver_.Click(id); });
            // Qt toggled the widget already; the dialog's state is what counts.
            if (button->isCheckable()) {
                QSignalBlocker block(button);
                button->setChecked(driver_.GetControls().Checked(id));
            }
        });
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
            button->setCheckable(true);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        connect(edit, &QLineEdit::textEdited, this,
                [this, id](const QString& text) { Act(id, [&] { driver_.Type(id, text.toStdString()); }); });
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        connect(combo, &QComboBox::activated, this, [this, id, combo](int index) {
            if (index != driver_.GetControls().Selection(id))
                Act(id, [&] { driver_.Select(id, index); });
            QSignalBlocker block(combo);
            combo->setCurrentIndex(driver_.GetControls().Selection(id));
        });
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
        connect(list, &QListWidget::currentRowChanged, this, [this, id](int row) {
            if (row >= 0 && row != driver_.GetControls().Selection(id))
                Act(id, [&] { driver_.Select(id, row); });
        });
    } else if (auto* updown = dynamic_cast<UpDownWidget*>(w)) {
        connect(updown->up, &QToolButton::clicked, this, [this, id] { Act(id, [&] { driver_.Step(id, +1); }); });
        connect(updown->down, &QToolButton::clicked, this, [this, id] { Act(id, [&] { driver_.Step(id, -1); }); });
    }
    w->installEventFilter(this);
}

bool TemplateView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Window activation and popups do not move the focus between the dialog's controls.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            const int id = watched->property(kControlIdProperty).toInt();
            if (driver_.IsOpen() && driver_.GetControls().Focus() != id)
                Act(id, [&] { driver_.Focus(id); });
        }
    }
    return QObject::eventFilter(watched, event);
}

void TemplateView::Act(int sourceId, const std::function<void()>& action)
{
    if (!driver_.IsOpen())
        return;
    const int outer = sourceId_;
    sourceId_ = sourceId;
    action();
    sourceId_ = outer;
    if (afterAction)
        afterAction();
}

void TemplateView::ApplyAll(int id)
{
    for (Change what : {Change::Text, Change::Checked, Change::Enabled, Change::Visible, Change::ReadOnly,
                        Change::Style, Change::Items, Change::Selection})
        Apply(id, what);
}

void TemplateView::Apply(int id, Change what)
{
    QWidget* w = Widget(id);
    if (!w)
        return;
    const ui::ControlState& s = driver_.GetControls().State(id);
    switch (what) {
    case Change::Text:
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            if (edit->text() != Q(s.text)) {
                QSignalBlocker block(edit);
                edit->setText(Q(s.text));
            }
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->pixmap().isNull())
                label->setText(Q(s.text));
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            button->setText(Q(s.text));
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            group->setTitle(Q(s.text));
        }
        break;
    case Change::Checked:
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->isCheckable()) {
            QSignalBlocker block(button);
            button->setChecked(s.checked);
        }
        break;
    case Change::Enabled: w->setEnabled(s.enabled); break;
    case Change::Visible: w->setHidden(!s.visible); break;
    case Change::ReadOnly:
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            ShowReadOnly(edit, s.readOnly);
        break;
    case Change::Items:
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            QSignalBlocker block(combo);
            combo->clear();
            for (const auto& item : s.items)
                combo->addItem(Q(item));
            combo->setCurrentIndex(s.selection);
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            QSignalBlocker block(list);
            list->clear();
            for (const auto& item : s.items)
                list->addItem(Q(item));
            list->setCurrentRow(s.selection);
        }
        break;
    case Change::Selection:
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            QSignalBlocker block(combo);
            combo->setCurrentIndex(s.selection);
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            QSignalBlocker block(list);
            list->setCurrentRow(s.selection);
        }
        break;
    case Change::Focus:
        // The control the person is working in already has the focus; only the dialog moves it.
        if (driver_.GetControls().Focus() == id && id != sourceId_ && !w->hasFocus()) {
            w->setFocus(Qt::OtherFocusReason);
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                edit->selectAll();
        }
        break;
    case Change::Style:
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->isCheckable())
            ShowInert(button, s.style == ui::ButtonStyle::Inert);
        break;
    case Change::Range:
    case Change::Position: break;
    }
}

void TemplateView::SetTimer(int id, int periodMs)
{
    auto it = timers_.find(id);
    if (periodMs <= 0) {
        if (it != timers_.end()) {
            it->second->stop();
            it->second->deleteLater();
            timers_.erase(it);
        }
        return;
    }
    QTimer* timer = it != timers_.end() ? it->second : nullptr;
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { Act(ui::kIdStatic, [&] { driver_.Tick(id); }); });
        timers_[id] = timer;
    }
    timer->start(periodMs);
}

TemplateDialog::TemplateDialog(ui::Dialog& dialog, ui::Prompter& prompter, QWidget* parent)
    : QDialog(parent), driver_(dialog, prompter)
{
    const ui::DialogTemplate& t = dialog.Template();
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (!t.Has(ui::kNoCloseBox))
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setWindowTitle(Q(t.caption));
    setModal(true);
    view_ = new TemplateView(this, driver_);
    view_->afterAction = [this] { FinishIfEnded(); };
}

TemplateDialog::~TemplateDialog()
{
    delete view_;  // it detaches from the driver, which dies before the widgets
}

int TemplateDialog::Run()
{
    if (!driver_.Open())
        return driver_.Result();
    exec();
    // A dialog closed by anything but its own handlers (the application quitting) counts as cancelled.
    if (driver_.IsOpen())
        driver_.Abandon(ui::kIdCancel);
    return driver_.Result();
}

void TemplateDialog::FinishIfEnded()
{
    if (!driver_.IsOpen() && isVisible())
        done(driver_.Result());
}

void TemplateDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers() & ~(Qt::KeypadModifier)) {
            event->ignore();
            return;
        }
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled()) {
            button->click();  // Enter presses the push button that has the focus
        } else {
            driver_.Enter();
            FinishIfEnded();
        }
        return;
    case Qt::Key_Escape:
        driver_.Escape();
        FinishIfEnded();
        return;
    default: QDialog::keyPressEvent(event);
    }
}

void TemplateDialog::closeEvent(QCloseEvent* event)
{
    if (driver_.IsOpen())
        driver_.CloseBox();
    if (driver_.IsOpen()) {
        event->ignore();
        return;
    }
    event->accept();
    FinishIfEnded();
}

void TemplateDialog::reject()
{
    // Reached by Qt's own paths to cancel; route them through the dialog.
    if (driver_.IsOpen()) {
        driver_.Escape();
        FinishIfEnded();
        return;
    }
    QDialog::reject();
}

TemplateForm::TemplateForm(ui::Dialog& dialog, ui::Prompter& prompter, QWidget* parent)
    : QWidget(parent), driver_(dialog, prompter)
{
    view_ = new TemplateView(this, driver_);
}

TemplateForm::~TemplateForm()
{
    delete view_;
}

}  // namespace q318::qt
