#include "qt/TrustDialogs.h"

#include <set>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "document/DeviceLog.h"

namespace q318::qt {

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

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

void SetRow(QTableWidget* table, int row, const QStringList& cells)
{
    for (int c = 0; c < cells.size(); ++c)
        table->setItem(row, c, new QTableWidgetItem(cells[c]));
}

QString Trim(const std::optional<document::TrimValues>& t)
{
    return t ? QStringLiteral("span %1, zero %2").arg(t->span).arg(t->zero) : QString();
}

}  // namespace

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
    table->setRowCount(static_cast<int>(diffs.size()));
    for (int r = 0; r < static_cast<int>(diffs.size()); ++r)
        SetRow(table, r, {Q(diffs[r].member), Q(diffs[r].a), Q(diffs[r].b)});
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
    top->addWidget(port, 1);
    auto* file = new QLabel(Q(logPath), &dialog);
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(file, 3);
    layout->addLayout(top);

    QTableWidget* table = MakeTable(&dialog, {QStringLiteral("Time (UTC)"), QStringLiteral("Port"), QStringLiteral("Device"),
                                              QStringLiteral("Command"), QStringLiteral("Type"), QStringLiteral("Outcome"),
                                              QStringLiteral("File"), QStringLiteral("As found"), QStringLiteral("As left"),
                                              QStringLiteral("User"), QStringLiteral("Host"), QStringLiteral("Message")});
    table->setObjectName(QStringLiteral("deviceLog"));
    layout->addWidget(table);
    auto* status = new QLabel(&dialog);
    status->setObjectName(QStringLiteral("logStatus"));
    layout->addWidget(status);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    const document::DeviceLog log(logPath);
    std::string error;
    const document::LogContents all = log.Read({}, &error);
    std::set<std::string> ports;
    for (const auto& e : all.entries)
        ports.insert(e.port);
    port->addItem(QStringLiteral("All ports"), QString());
    for (const std::string& p : ports)
        port->addItem(Q(p), Q(p));

    auto fill = [&, table, status] {
        const std::string chosen = port->currentData().toString().toStdString();
        std::vector<const document::DeviceLogEntry*> shown;
        for (const auto& e : all.entries)
            if (chosen.empty() || e.port == chosen)
                shown.push_back(&e);
        table->setRowCount(static_cast<int>(shown.size()));
        for (int r = 0; r < static_cast<int>(shown.size()); ++r) {
            const auto& e = *shown[r];
            QString message = Q(e.message).simplified();
            SetRow(table, r,
                   {Q(e.time), Q(e.port), Q(e.device), Q(e.command + (e.detail.empty() ? "" : " (" + e.detail + ")")),
                    Q(e.deviceType), Q(e.outcome), Q(e.file), Trim(e.asFound), Trim(e.asLeft), Q(e.user), Q(e.host),
                    message});
        }
        table->resizeColumnsToContents();
        QString text = QStringLiteral("%1 of %2 entries").arg(shown.size()).arg(all.entries.size());
        if (all.skipped > 0)
            text += QStringLiteral("; %1 line(s) that are not whole entries left out").arg(all.skipped);
        if (!error.empty())
            text = Q(error);
        status->setText(text);
    };
    QObject::connect(port, &QComboBox::currentIndexChanged, &dialog, [&fill](int) { fill(); });
    fill();
    dialog.resize(1000, 480);
    dialog.exec();
}

}  // namespace q318::qt
