#pragma once
#include <vector>

#include <QFont>

#include "view/Report.h"

class QPainter;
class QPaintDevice;

namespace q318::qt::report {

// The font of a FontOp on a device: the face and weight asked for, sized so that its
// character cell (ascent plus descent) is the op's height in device units.
QFont ReportFont(const view::FontOp& op, QPaintDevice* device);

// Draws the report's operations on a painter whose coordinates are the printer's device
// units, origin at the top-left of the printable area. The painter's own font and pen are
// given back afterwards.
void ReplayReport(QPainter& painter, const std::vector<view::DrawOp>& ops);

}  // namespace q318::qt::report
