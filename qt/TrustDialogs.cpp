/*
 * Builds two modal dialogs that block in exec() until they are closed. ShowDifferences fills a
 * read-only three-column table with one row per difference. ShowDeviceLog puts a DeviceLogModel
 * behind a table view, with a port combo box and a text field above it that feed the model's
 * filter. The model's signals drive the rest of the dialog: the first page sizes the columns, the
 * count and any note or failure fill the status label, and the port list fills the combo box.
 * Every widget is a child of the dialog on the stack, so all of them go when the function returns.
 */
#include "qt/TrustDialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

#include "document/DeviceLog.h"
#include "qt/DeviceLogModel.h"
#include "ui/Format.h"

namespace q318::qt {

namespace {

// fromStdString reads the bytes as UTF-8.
QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// The table starts with zero rows and one column per header, so callers set the row count before
// calling SetRow.
QTableWidget* MakeTable(QWidget* parent, const QStringList& headers)
{
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// Writes cells from column 0 onward, one new item per cell, and the table takes ownership of each
// item.
void SetRow(QTableWidget* table, int row, const QStringList& cells)
{
    for (int c = 0; c < cells.size(); ++c)
        table->setItem(row, c, new QTableWidgetItem(cells[c]));
}

}  // namespace

// Each difference's member, a and b go to the Member, File and Device columns, in that order.
void ShowDifferences(QWidget* parent, const std::string& caption, const std::string& text,
                     const std::vector<document::Difference>& diffs)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("differencesDialog"));
    dialog.setWindowTitle(Q(caption));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(Q(text), &dialog));
    QTableWidget* table = MakeTable(&dialog, {QStringLiteral("Member"), QStringLiteral("File"), QStringLiteral("Device")});
    table->setObjectName(QStringLiteral("differences"));
    // The rows exist before SetRow fills them; an empty list leaves only the headers.
    table->setRowCount(static_cast<int>(diffs.size()));
    for (int r = 0; r < static_cast<int>(diffs.size()); ++r)
        SetRow(table, r, {Q(diffs[r].member), Q(diffs[r].a), Q(diffs[r].b)});
    // Runs after the rows are filled, so the widths fit the longest text in each column.
    table->resizeColumnsToContents();
    layout->addWidget(table);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.resize(560, 320);
    dialog.exec();
}

void ShowDeviceLog(QWidget* parent, const std::string& logPath)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("deviceLogDialog"));
    dialog.setWindowTitle(QStringLiteral("Device Log"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Port:"), &dialog));
    auto* port = new QComboBox(&dialog);
    port->setObjectName(QStringLiteral("portFilter"));
    // "All ports" carries an empty string as its data, and refilter passes that string as the port
    // filter; each port added later carries its own name as its data.
    port->addItem(QStringLiteral("All ports"), QString());
    top->addWidget(port, 1);
    top->addWidget(new QLabel(QStringLiteral("Find:"), &dialog));
    auto* text = new QLineEdit(&dialog);
    text->setObjectName(QStringLiteral("textFilter"));
    text->setPlaceholderText(QStringLiteral("command, file or message"));
    text->setClearButtonEnabled(true);
    top->addWidget(text, 2);
    auto* file = new QLabel(Q(logPath), &dialog);
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(file, 3);
    layout->addLayout(top);

    // The model is parented to the dialog and goes with it.
    auto* model = new DeviceLogModel(logPath, &dialog);
    auto* table = new QTableView(&dialog);
    table->setObjectName(QStringLiteral("deviceLog"));
    table->setModel(model);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table);
    auto* status = new QLabel(QStringLiteral("Reading the device log..."), &dialog);
    status->setObjectName(QStringLiteral("logStatus"));
    layout->addWidget(status);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    // Both the Note and the CountArrived handlers hold this shared string: a note is stored when
    // it arrives and shown only with the next count.
    auto note = std::make_shared<QString>();
    // "Counting..." stays until CountArrived or Failed replaces it; the search text is trimmed, so
    // leading or trailing spaces do not change the query.
    auto refilter = [model, port, text, status] {
        status->setText(QStringLiteral("Counting..."));
        model->SetFilter(port->currentData().toString(), text->text().trimmed());
    };
    // Typing is waited out a moment so that each key does not start a query of its own.
    auto* typing = new QTimer(&dialog);
    typing->setSingleShot(true);
    // Each textChanged restarts this single-shot timer, so "abc" typed within 250 ms per key gives
    // one refilter, 250 ms after the "c".
    typing->setInterval(250);
    QObject::connect(typing, &QTimer::timeout, &dialog, refilter);
    QObject::connect(text, &QLineEdit::textChanged, typing, qOverload<>(&QTimer::start));
    // A port change refilters at once, without the delay.
    QObject::connect(port, &QComboBox::currentIndexChanged, &dialog, [refilter](int) { refilter(); });
    // Set on the first page, so the columns are sized once and later pages leave the widths as
    // they are.
    bool sized = false;
    QObject::connect(model, &DeviceLogModel::PageArrived, table, [table, &sized](int) {
        if (!sized) {
            sized = true;
            table->resizeColumnsToContents();
        }
    });
    // With 12 matches out of 340 and a stored note, the label reads "12 of 340 entries; " followed
    // by the note.
    QObject::connect(model, &DeviceLogModel::CountArrived, status, [status, note](qulonglong matches, qulonglong total) {
        QString t = QString::fromStdString(ui::Format("%llu of %llu entries", matches, total));
        if (!note->isEmpty())
            t += QStringLiteral("; ") + *note;
        status->setText(t);
    });
    QObject::connect(model, &DeviceLogModel::Failed, status, [status](const QString& error) { status->setText(error); });
    QObject::connect(model, &DeviceLogModel::Note, status, [note](const QString& t) { *note = t; });
    QObject::connect(model, &DeviceLogModel::PortsArrived, port, [port](const QStringList& ports) {
        // Blocks currentIndexChanged while items are added, so filling the list starts no refilter
        // and "All ports" stays selected.
        const QSignalBlocker quiet(port);
        for (const QString& p : ports)
            port->addItem(p, p);
    });

    // The port choices (after the import of an older log, if one waits), the first page, the count.
    model->RequestPorts();
    // Starts with "All ports" and an empty search, so the first request covers the whole log.
    refilter();
    dialog.resize(1000, 480);
    dialog.exec();
}

}  // namespace q318::qt
