#include "qt/report/ReportOutput.h"

#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "io/SafeFile.h"
#include "qt/report/ReportPainter.h"
#include "ui/Format.h"

namespace q318::qt::report {

namespace {

constexpr qreal kMarginInches = 0.25;

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool Paint(QPaintDevice& device, const std::vector<view::DrawOp>& ops)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    ReplayReport(painter, ops);
    return painter.end();
}

}  // namespace

void PreparePage(QPagedPaintDevice& device)
{
    const view::PageSize page = view::ReportPageSize();
    const qreal widthInches = static_cast<qreal>(page.width) / page.unitsPerInch + 2 * kMarginInches;
    const qreal heightInches = static_cast<qreal>(page.height) / page.unitsPerInch + 2 * kMarginInches;
    const QPageSize size(QSizeF(widthInches, heightInches), QPageSize::Inch, QString(), QPageSize::FuzzyMatch);
    device.setPageLayout(QPageLayout(size, QPageLayout::Portrait,
                                     QMarginsF(kMarginInches, kMarginInches, kMarginInches, kMarginInches),
                                     QPageLayout::Inch));
}

void PreparePrinter(QPrinter& printer)
{
    // The layout is in units of a 600 dpi printer; Qt draws every printer at the resolution
    // it is told, so the page comes out the same on any of them.
    printer.setResolution(view::ReportPageSize().unitsPerInch);
    printer.setFullPage(false);
    printer.setDocName(QStringLiteral("Q318con configuration"));
    PreparePage(printer);
}

bool PrintReport(QPrinter& printer, const std::vector<view::DrawOp>& ops, QString* error)
{
    if (!Paint(printer, ops)) {
        SetError(error, QString::fromStdString(
                            printer.outputFileName().isEmpty()
                                ? ui::Format("the printer %s could not be started", printer.printerName().toStdString().c_str())
                                : ui::Format("cannot write %s", printer.outputFileName().toStdString().c_str())));
        return false;
    }
    return true;
}

bool ExportPdf(const std::string& path, const std::vector<view::DrawOp>& ops, QString* error)
{
    const std::string shown = QFile::decodeName(path.c_str()).toStdString();
    // The page is rendered in memory first: Qt's PDF engine does not report failed writes to
    // its device, and the one file writer then saves it whole or not at all.
    QByteArray pdf;
    bool painted = false;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(view::ReportPageSize().unitsPerInch);
        writer.setTitle(QStringLiteral("Q318con configuration"));
        writer.setCreator(QStringLiteral("Q318con"));
        PreparePage(writer);
        painted = Paint(writer, ops);
    }
    if (!painted || pdf.isEmpty()) {
        SetError(error, QString::fromStdString(ui::Format("cannot write %s: the report could not be rendered", shown.c_str())));
        return false;
    }
    const std::string failure = io::WriteFileAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t*>(pdf.constData()), static_cast<std::size_t>(pdf.size())));
    if (!failure.empty()) {
        SetError(error, QString::fromStdString(ui::Format("cannot write %s: %s", shown.c_str(),
                                                          QString::fromLocal8Bit(failure.c_str()).toStdString().c_str())));
        return false;
    }
    return true;
}

bool ExportPdf(const QString& path, const std::vector<view::DrawOp>& ops, QString* error)
{
    return ExportPdf(QFile::encodeName(path).toStdString(), ops, error);
}

bool PrintWithDialog(QWidget* parent, const std::vector<view::DrawOp>& ops, QString* error)
{
    SetError(error, QString());
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("printDialog"));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setMinMax(1, 1);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Printing to a PDF file goes through the one file writer, so that a full disk is
    // reported and an old file of that name survives a failure.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return ExportPdf(printer.outputFileName(), ops, error);
    // The dialog may have changed resolution with the printer; the layout needs its own.
    printer.setResolution(view::ReportPageSize().unitsPerInch);
    return PrintReport(printer, ops, error);
}

void ShowPreview(QWidget* parent, const std::vector<view::DrawOp>& ops)
{
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("printPreview"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&ops](QPrinter* p) { PrintReport(*p, ops); });
    preview.exec();
}

bool PrintDirect(const std::vector<view::DrawOp>& ops, QString* error)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull() || info.printerName().isEmpty()) {
        SetError(error, QStringLiteral("there is no default printer to print on"));
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    PreparePrinter(printer);
    return PrintReport(printer, ops, error);
}

}  // namespace q318::qt::report
