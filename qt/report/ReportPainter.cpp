/*
 * Turns the report's draw operations into Qt painting. ReportFont builds a font from a FontOp, and
 * ReplayReport walks the ops in order. Each FontOp and PenOp sets the state used by the TextOps
 * and LineOps after it. The ascent of the current font is kept so that a TextOp's y, the top of
 * its cell, becomes a baseline.
 */
#include "qt/report/ReportPainter.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

namespace q318::qt::report {

namespace {

// Where the layout's face is missing, fonts with its metrics keep the columns where they
// were measured.
void AddMetricTwins()
{
    // The static's one-time initialisation registers the substitutions once per process, on the
    // first font built.
    static const bool added = [] {
        QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                                   {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"),
                                    QStringLiteral("Nimbus Roman"), QStringLiteral("Nimbus Roman No9 L"),
                                    QStringLiteral("Times")});
        return true;
    }();
    (void)added;
}

}  // namespace

QFont ReportFont(const view::FontOp& op, QPaintDevice* device)
{
    AddMetricTwins();
    QFont font(QString::fromStdString(op.face));
    font.setStyleHint(QFont::Serif);
    // Qt accepts weights from 100 to 900, so a weight of 950 becomes 900.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(op.weight, 100, 900)));
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    font.setKerning(false);  // the layout was measured without it
    // A zero or negative height is drawn as 1.
    const int height = std::max(op.height, 1);
    font.setPixelSize(height);
    // A positive height asks for the cell, not the em: shrink the em until the cell fits.
    const qreal cell = device ? QFontMetricsF(font, device).height() : QFontMetricsF(font).height();
    if (cell > 0) {
        // The cell grows with the pixel size, so the em is scaled by height/cell. For example,
        // height 100 with a measured cell of 115 gives lround(10000/115) = 87.
        const int em = static_cast<int>(std::lround(height * height / cell));
        font.setPixelSize(std::max(em, 1));
    }
    return font;
}

void ReplayReport(QPainter& painter, const std::vector<view::DrawOp>& ops)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    qreal ascent = 0;
    for (const view::DrawOp& op : ops) {
        std::visit(
            [&](const auto& o) {
                using T = std::decay_t<decltype(o)>;
                if constexpr (std::is_same_v<T, view::FontOp>) {
                    painter.setFont(ReportFont(o, painter.device()));
                    // The ascent is measured on the painting device itself, because metrics depend
                    // on the device's resolution.
                    ascent = QFontMetricsF(painter.font(), painter.device()).ascent();
                } else if constexpr (std::is_same_v<T, view::PenOp>) {
                    // The colour is packed as 0xRRGGBB, so 0x336699 gives red 0x33, green 0x66 and
                    // blue 0x99.
                    const QColor colour((o.rgb >> 16) & 0xFF, (o.rgb >> 8) & 0xFF, o.rgb & 0xFF);
                    painter.setPen(QPen(colour, o.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                } else if constexpr (std::is_same_v<T, view::TextOp>) {
                    if (o.text.empty())
                        return;
                    // Text keeps the colour of the device's default, black, whatever the pen.
                    const QPen pen = painter.pen();
                    painter.setPen(Qt::black);
                    painter.drawText(QPointF(o.x, o.y + ascent), QString::fromStdString(o.text));
                    painter.setPen(pen);
                } else if constexpr (std::is_same_v<T, view::LineOp>) {
                    painter.drawLine(QPoint(o.x1, o.y1), QPoint(o.x2, o.y2));
                }
            },
            op);
    }
    painter.restore();
}

}  // namespace q318::qt::report
