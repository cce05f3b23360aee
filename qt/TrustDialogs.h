#pragma once
#include <string>
#include <vector>

#include "document/Compare.h"

class QWidget;

namespace q318::qt {

// The members that differ between the file (or the document) and the device, as a table.
void ShowDifferences(QWidget* parent, const std::string& caption, const std::string& text,
                     const std::vector<document::Difference>& diffs);

// View > Device Log: the log as a table, newest first, a page at a time, with a port and a
// text filter and the number of entries that match.
void ShowDeviceLog(QWidget* parent, const std::string& logPath);

}  // namespace q318::qt
