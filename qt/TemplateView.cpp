#include "qt/TemplateView.h"

#include <algorithm>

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

bool IsInputKind(ControlKind kind)
{
    return kind == ControlKind::Edit || kind == ControlKind::ComboBox || kind == ControlKind::ListBox;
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
            w->setObjectName(QStringLiteral("control") + QString::number(c.id));
            w->setProperty(kControlIdProperty, c.id);
            Connect(c.id, w);
        }
        w->setHidden(c.Has(ui::kHidden));
        w->setEnabled(!c.Has(ui::kDisabled));
        rows_.push_back(w);
        previous = w;
    }
    FindWords();
    SetTabOrder();
    // A label is its control's buddy: assistive technology relates them, and a mnemonic
    // ("&Name") takes the person there.
    for (std::size_t i = 0; i < words_.size(); ++i) {
        const int label = words_[i].leftLabel >= 0 ? words_[i].leftLabel : words_[i].aboveLabel;
        auto* text = label >= 0 ? qobject_cast<QLabel*>(rows_[static_cast<std::size_t>(label)].data()) : nullptr;
        if (text && IsInputKind(t.controls[i].kind))
            text->setBuddy(rows_[i]);
    }

    driver_.SetControlsObserver([this](int id, Change what) { Apply(id, what); });
    driver_.SetTimerObserver([this](int id, int ms) { SetTimer(id, ms); });
    // Whatever an open dialog already holds (a form opened before its view existed). A closed
    // one still holds its last opening's state, which the next opening replaces by the
    // template's, as the widgets are built: taking it over would leave fields read-only that
    // the new opening never touches.
    if (driver_.IsOpen())
        for (int id : driver_.GetControls().Ids())
            ApplyAll(id);
    UpdateAccessibility();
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
    // Up and Down in the edit of an up-down control step it, as the arrows do.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && !(key->modifiers() & ~Qt::KeypadModifier)) {
            for (std::size_t i = 0; i < words_.size(); ++i) {
                if (words_[i].buddy < 0 || rows_[static_cast<std::size_t>(words_[i].buddy)] != watched)
                    continue;
                const int id = driver_.GetDialog().Template().controls[i].id;
                const int delta = key->key() == Qt::Key_Up ? +1 : -1;
                Act(id, [&] { driver_.Step(id, delta); });
                return true;
            }
        }
    }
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

namespace {

// A combo box's template height includes its dropped list; on the dialog it is one line.
QRect RowRect(const ui::ControlTemplate& c)
{
    const int h = c.kind == ControlKind::ComboBox ? std::min(c.h, 12) : c.h;
    return QRect(c.x, c.y, c.w, h);
}

bool OverlapsVertically(const QRect& a, const QRect& b)
{
    return a.top() < b.bottom() + 1 && b.top() < a.bottom() + 1;
}

bool OverlapsHorizontally(const QRect& a, const QRect& b)
{
    return a.left() < b.right() + 1 && b.left() < a.right() + 1;
}

// The text a person reads: mnemonics, blanks and a trailing colon gone.
QString Readable(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    text = text.simplified();
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

}  // namespace

// Labels, groups and headers are found by place in the template, the way a sighted person
// pairs them; they are found once and read anew whenever a text changes.
void TemplateView::FindWords()
{
    const auto& rows = driver_.GetDialog().Template().controls;
    const int n = static_cast<int>(rows.size());
    words_.assign(rows.size(), Words{});
    auto rect = [&](int i) { return RowRect(rows[static_cast<std::size_t>(i)]); };
    auto kind = [&](int i) { return rows[static_cast<std::size_t>(i)].kind; };
    auto contains = [&](int group, int i) { return rect(group).contains(rect(i).center()); };
    auto innermost = [&](int i) {
        int best = -1;
        for (int g = 0; g < n; ++g)
            if (g != i && kind(g) == ControlKind::GroupBox && contains(g, i) &&
                (best < 0 || rect(g).width() * rect(g).height() < rect(best).width() * rect(best).height()))
                best = g;
        return best;
    };
    // A label belongs to a control when the label's own group surrounds the control too.
    auto sameRoom = [&](int label, int i) {
        const int g = innermost(label);
        return g < 0 || contains(g, i);
    };
    // A text right after a field on its line is the field's unit, not the next one's label.
    auto isUnit = [&](int j) {
        for (int k = 0; k < n; ++k)
            if ((IsInputKind(kind(k)) || kind(k) == ControlKind::UpDown) && OverlapsVertically(rect(k), rect(j)) &&
                rect(k).right() < rect(j).left() && rect(j).left() - rect(k).right() <= 6)
                return true;
        return false;
    };
    for (int i = 0; i < n; ++i) {
        Words& w = words_[static_cast<std::size_t>(i)];
        const QRect r = rect(i);
        w.group = innermost(i);
        if (kind(i) == ControlKind::UpDown && rows[static_cast<std::size_t>(i)].Has(ui::kAutoBuddy) && i > 0)
            w.buddy = i - 1;
        for (int j = 0; j < n; ++j) {
            if (j == i)
                continue;
            const QRect o = rect(j);
            if (IsInputKind(kind(j)) && OverlapsVertically(o, r) && o.right() < r.left() && innermost(j) == w.group &&
                (w.neighbour < 0 || o.right() > rect(w.neighbour).right()))
                w.neighbour = j;
            if (kind(j) != ControlKind::Static || !sameRoom(j, i) || isUnit(j))
                continue;
            if (OverlapsVertically(o, r) && o.right() <= r.left() + 2 &&
                (w.leftLabel < 0 || o.right() > rect(w.leftLabel).right()))
                w.leftLabel = j;
            if (OverlapsHorizontally(o, r) && o.bottom() <= r.top() + 1) {
                if (r.top() - o.bottom() <= 12 && (w.aboveLabel < 0 || o.bottom() > rect(w.aboveLabel).bottom()))
                    w.aboveLabel = j;
                // A column header is the topmost text over the column, inside the same frame.
                if (innermost(j) == w.group && o.width() * 5 <= r.width() * 6 + 20 &&
                    (w.header < 0 || o.top() < rect(w.header).top()))
                    w.header = j;
            }
        }
        // A label with an input control between it and this one is that control's, except in
        // a table, where the row's label on the left names every column.
        if (w.leftLabel >= 0 && w.header < 0) {
            for (int j = 0; j < n; ++j)
                if (j != i && IsInputKind(kind(j)) && OverlapsVertically(rect(j), r) &&
                    rect(j).left() >= rect(w.leftLabel).right() && rect(j).right() < r.left())
                    w.leftLabel = -1;
        }
    }
}

QString TemplateView::RowText(int row) const
{
    if (row < 0)
        return {};
    const QWidget* w = rows_[static_cast<std::size_t>(row)];
    if (!w || w->isHidden())
        return {};
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return Readable(label->text());
    if (const auto* group = qobject_cast<const QGroupBox*>(w))
        return Readable(group->title());
    return {};
}

QString TemplateView::NameOf(int row) const
{
    const auto& rows = driver_.GetDialog().Template().controls;
    const ui::ControlTemplate& c = rows[static_cast<std::size_t>(row)];
    const Words& w = words_[static_cast<std::size_t>(row)];
    // The label on screen comes first (some change with the choices); the template's name
    // stands in where no label says it.
    if (const QString left = RowText(w.leftLabel); !left.isEmpty() && IsInputKind(c.kind))
        return left + (w.header >= 0 && RowText(w.header) != left ? QStringLiteral(", ") + RowText(w.header) : QString());
    if (!c.accessibleName.empty())
        return Q(c.accessibleName);
    const QWidget* widget = rows_[static_cast<std::size_t>(row)];
    const QString group = RowText(w.group);
    auto join = [](QStringList parts) {
        parts.removeAll(QString());
        parts.removeDuplicates();
        return parts.join(QStringLiteral(", "));
    };
    switch (c.kind) {
    case ControlKind::Button:
    case ControlKind::DefaultButton:
        return Readable(static_cast<const QAbstractButton*>(widget)->text());
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: {
        // An option says which choice it belongs to: its group, or the header above it.
        const QString own = Readable(static_cast<const QAbstractButton*>(widget)->text());
        const QString context = !group.isEmpty() ? group : RowText(w.header >= 0 ? w.header : w.aboveLabel);
        return context.isEmpty() || context == own ? own : context + QStringLiteral(": ") + own;
    }
    case ControlKind::UpDown: return w.buddy >= 0 ? NameOf(w.buddy) : group;
    default: break;
    }
    const QString above = RowText(w.aboveLabel);
    const auto* edit = qobject_cast<const QLineEdit*>(widget);
    if (above.isEmpty() && edit && edit->isReadOnly() && w.neighbour >= 0)
        return NameOf(w.neighbour) + QStringLiteral(" unit");
    return join({above.isEmpty() ? RowText(w.header) : above, group});
}

QString TemplateView::AccessibleName(int id) const
{
    const auto& rows = driver_.GetDialog().Template().controls;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id && i < rows_.size() && rows_[i])
            return rows_[i]->accessibleName();
    return {};
}

// Names follow the labels (some change with the choices); an inert option says it is not
// open now, since it still takes clicks and cannot be reported as disabled.
void TemplateView::UpdateAccessibility()
{
    if (words_.size() != rows_.size())
        return;
    const auto& rows = driver_.GetDialog().Template().controls;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QWidget* w = rows_[i];
        if (!w || rows[i].id == ui::kIdStatic)
            continue;
        const ControlKind k = rows[i].kind;
        if (k == ControlKind::Static || k == ControlKind::GroupBox || k == ControlKind::Picture)
            continue;
        const QString name = NameOf(static_cast<int>(i));
        if (w->accessibleName() != name)
            w->setAccessibleName(name);
        QString description;
        if (driver_.IsOpen() && driver_.GetControls().Exists(rows[i].id) &&
            driver_.GetControls().Style(rows[i].id) == ui::ButtonStyle::Inert)
            description = QStringLiteral("not available for the present choice");
        if (w->accessibleDescription() != description)
            w->setAccessibleDescription(description);
    }
}

// Tab goes through the controls in the order of the template, as on the dialogs' home
// platform; labels, frames and pictures take no focus, nor do the arrows of an up-down
// control (Up and Down in its edit step it).
void TemplateView::SetTabOrder()
{
    QWidget* last = nullptr;
    for (QWidget* w : rows_) {
        if (!w || w->focusPolicy() == Qt::NoFocus)
            continue;
        if (last)
            QWidget::setTabOrder(last, w);
        last = w;
    }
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
    if (what == Change::Text || what == Change::Style || what == Change::ReadOnly || what == Change::Enabled)
        UpdateAccessibility();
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
