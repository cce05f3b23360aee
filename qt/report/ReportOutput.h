#pragma once
#include <string>
#include <vector>

#include <QString>

#include "view/Report.h"

class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace q318::qt::report {

// Gives a printer or PDF writer the page the report was laid out for: 600 device units per
// inch, US Letter, quarter-inch margins, so that its printable area is view::ReportPageSize().
void PreparePage(QPagedPaintDevice& device);
void PreparePrinter(QPrinter& printer);

// Draws the one page on a prepared printer (a real one, a print-to-file or a preview's).
// False with the reason when the printer could not be started.
bool PrintReport(QPrinter& printer, const std::vector<view::DrawOp>& ops, QString* error = nullptr);

// Writes the report as a one-page PDF through io::AtomicFile: a failed export (a full disk
// included) is reported and leaves no file behind, and an old PDF of that name intact.
// `path` is the file name in the system's own bytes.
bool ExportPdf(const std::string& path, const std::vector<view::DrawOp>& ops, QString* error = nullptr);
bool ExportPdf(const QString& path, const std::vector<view::DrawOp>& ops, QString* error = nullptr);

// The print dialog, then the page on the chosen printer or file. False when the person
// cancelled or printing failed (error says which: empty when cancelled).
bool PrintWithDialog(QWidget* parent, const std::vector<view::DrawOp>& ops, QString* error = nullptr);

// The print preview of the page, modal.
void ShowPreview(QWidget* parent, const std::vector<view::DrawOp>& ops);

// Prints on the default printer without asking. False with the reason when there is none.
bool PrintDirect(const std::vector<view::DrawOp>& ops, QString* error = nullptr);

}  // namespace q318::qt::report
