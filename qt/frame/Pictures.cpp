/*
 * Draws every picture the front end uses with QPainter at run time instead of loading image files:
 * toolbar icons per command, the application icon, the about picture, the zero and span trim
 * pictures and the section banners of the configuration form. Each picture starts from a
 * transparent Canvas and is painted with antialiasing. The helpers Page and Device draw the
 * sheet-of-paper and transducer motifs that several pictures share. NamedPicture maps a template's
 * picture name to the matching drawing, and InstallPictureProvider hands it to the template
 * renderer, so templates only get these pictures once it has been called.
 */
#include "qt/frame/Pictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include "app/Q318con.h"
#include "app/Resource.h"
#include "qt/TemplateView.h"
#include "service/SpanZeroAdjust.h"
#include "view/FormLayout.h"

namespace q318::qt::frame {

namespace {

// DrawIcon uses absolute pixel coordinates on this 28 by 28 grid, so changing the size without
// rescaling those coordinates would crop or shrink the drawings.
constexpr int kIconSize = 28;

// One palette shared by all drawings so the icons and pictures match.
const QColor kInk(40, 40, 40);
const QColor kPaper(250, 250, 245);
const QColor kBlue(30, 90, 170);
const QColor kGreen(30, 140, 60);
const QColor kAmber(220, 150, 20);
const QColor kRed(190, 30, 30);

// The fill matters because a new QPixmap's contents are undefined; without it the area around the
// shapes would show leftover pixels instead of being transparent.
QPixmap Canvas(int w, int h)
{
    QPixmap p(w, h);
    p.fill(Qt::transparent);
    return p;
}

// Outlines a sheet whose top-right corner is cut by fold, which is 30% of the width; for a 16 wide
// page the fold is 4.8, and the two extra lines draw the dog-ear's crease.
void Page(QPainter& p, QRectF r)
{
    QPainterPath path;
    const qreal fold = r.width() * 0.3;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

// A small transducer: a box with terminals.
void Device(QPainter& p, QRectF r)
{
    // Terminals are three 2 by 2 squares along the bottom edge, spaced (width - 4) / 3 apart from
    // left + 2; an 11 wide box gives a spacing of about 2.33.
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(QColor(200, 210, 225));
    p.drawRoundedRect(r, 2, 2);
    p.setBrush(kInk);
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(r.left() + 2 + i * (r.width() - 4) / 3, r.bottom() - 3, 2, 2));
    // A green dot in the top-left corner stands for a status lamp.
    p.setBrush(kGreen);
    p.drawEllipse(QRectF(r.left() + 3, r.top() + 3, 3, 3));
}

// Commands without a case leave the canvas untouched, so their icon stays fully transparent.
void DrawIcon(QPainter& p, int command)
{
    const qreal s = kIconSize;
    switch (command) {
    // A page with an amber plus sign at its lower right.
    case app::ID_NEW_FILE: {
        Page(p, QRectF(6, 3, 16, 22));
        p.setPen(QPen(kAmber, 2));
        p.drawLine(QPointF(20, 17), QPointF(20, 25));
        p.drawLine(QPointF(16, 21), QPointF(24, 21));
        break;
    }
    // A folder's back is drawn first and a lighter, skewed front flap over it, so the folder looks
    // open.
    case app::ID_OPEN_FILE: {
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(kAmber);
        QPainterPath back;
        back.moveTo(3, 8);
        back.lineTo(10, 8);
        back.lineTo(12, 10);
        back.lineTo(22, 10);
        back.lineTo(22, 23);
        back.lineTo(3, 23);
        back.closeSubpath();
        p.drawPath(back);
        p.setBrush(QColor(245, 200, 90));
        QPolygonF front;
        front << QPointF(3, 23) << QPointF(8, 14) << QPointF(26, 14) << QPointF(22, 23);
        p.drawPolygon(front);
        break;
    }
    case app::ID_SAVE_FILE: {
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(4, 4, 20, 20), 2, 2);
        p.setBrush(kPaper);
        p.drawRect(QRectF(8, 4, 12, 8));
        p.setBrush(QColor(170, 170, 170));
        p.drawRect(QRectF(8, 16, 12, 8));
        break;
    }
    // A page, an arrow and a device together show the configuration being written into the
    // transducer.
    case app::ID_WRITE_CONFIGURATION: {
        Page(p, QRectF(2, 3, 11, 15));
        Device(p, QRectF(15, 12, 11, 13));
        p.setPen(QPen(kGreen, 2.2));
        p.drawLine(QPointF(7, 21), QPointF(13, 21));
        p.setBrush(kGreen);
        QPolygonF head;
        head << QPointF(13, 18) << QPointF(16, 21) << QPointF(13, 24);
        p.drawPolygon(head);
        break;
    }
    case app::ID_PARAMETER_SETTINGS: {
        p.setPen(QPen(kInk, 1.5));
        for (int i = 0; i < 3; ++i) {
            const qreal y = 7 + i * 7;
            p.drawLine(QPointF(4, y), QPointF(24, y));
            // The knob positions step as i*7 mod 13: i = 0 gives x = 8, i = 1 gives 15, and i = 2
            // gives 14 mod 13 = 1, so x = 9. This staggers the three slider knobs.
            const qreal x = 8 + ((i * 7) % 13);
            p.setBrush(i == 1 ? kAmber : kBlue);
            p.drawRect(QRectF(x, y - 3, 5, 6));
        }
        break;
    }
    case app::ID_TRIP_POINT: {
        // A measured curve crossing a limit line.
        p.setPen(QPen(kRed, 1.5, Qt::DashLine));
        p.drawLine(QPointF(3, 11), QPointF(25, 11));
        p.setPen(QPen(kBlue, 2));
        QPainterPath curve;
        curve.moveTo(3, 23);
        curve.cubicTo(10, 23, 12, 4, 18, 6);
        curve.lineTo(25, 15);
        p.setBrush(Qt::NoBrush);
        p.drawPath(curve);
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        // The red dot on the dashed limit line marks the trip point.
        p.drawEllipse(QPointF(13.5, 11), 2.5, 2.5);
        break;
    }
    case app::ID_FILE_PRINT: {
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(kPaper);
        p.drawRect(QRectF(8, 3, 12, 9));
        p.setBrush(QColor(150, 150, 160));
        p.drawRoundedRect(QRectF(3, 11, 22, 10), 2, 2);
        p.setBrush(kPaper);
        p.drawRect(QRectF(8, 17, 12, 8));
        p.setBrush(kGreen);
        p.drawEllipse(QRectF(20, 13, 2.5, 2.5));
        break;
    }
    case app::ID_APP_ABOUT: {
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(kBlue);
        // With s = 28, s - 6 gives a 22 pixel circle inset by 3 on each side. The text uses the
        // same rectangle, so the "?" is centred in the circle.
        p.drawEllipse(QRectF(3, 3, s - 6, s - 6));
        QFont f;
        f.setBold(true);
        f.setPixelSize(16);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(3, 3, s - 6, s - 6), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    default: break;
    }
}

// A section picture of the form: the section's name in red italics on yellow.
QPixmap SectionPicture(const QString& text)
{
    QFont f(QStringLiteral("Sans Serif"));
    f.setItalic(true);
    f.setBold(true);
    f.setPixelSize(13);
    // The width is the text's advance plus 12, which leaves 6 pixels on each side. The fixed
    // height of 19 holds the 13 pixel font.
    const int w = QFontMetrics(f).horizontalAdvance(text) + 12;
    QPixmap pm = Canvas(w, 19);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 240, 60));
    p.drawRect(pm.rect());
    p.setFont(f);
    p.setPen(QColor(200, 0, 0));
    p.drawText(pm.rect(), Qt::AlignCenter, text);
    return pm;
}

// An output's line before (grey) and after (red) a zero shift or a span change, named.
QPixmap TrimPicture(bool zero)
{
    // The grey line is the output before the change. With zero set, the red line keeps the same
    // slope and moves up 6 pixels. Otherwise it keeps the left end at (10,32) and raises the right
    // end, which makes it steeper, as a span change would.
    QPixmap pm = Canvas(120, 45);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(pm.rect(), kPaper);
    p.setPen(QPen(kInk, 1));
    p.drawLine(QPointF(8, 38), QPointF(70, 38));
    p.drawLine(QPointF(8, 38), QPointF(8, 6));
    p.setPen(QPen(QColor(150, 150, 150), 2));
    p.drawLine(QPointF(10, 32), QPointF(66, 12));
    p.setPen(QPen(kRed, 2));
    if (zero)
        p.drawLine(QPointF(10, 26), QPointF(66, 6));
    else
        p.drawLine(QPointF(10, 32), QPointF(66, 4));
    QFont f(QStringLiteral("Sans Serif"));
    f.setBold(true);
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(kInk);
    // The name goes in the 50 pixel column to the right of the chart.
    p.drawText(QRectF(70, 0, 50, 45), Qt::AlignCenter, zero ? QStringLiteral("ZERO") : QStringLiteral("SPAN"));
    return pm;
}

// A rounded gradient panel with a device on the left and a monitor on its stand on the right,
// joined by a dashed green cable.
QPixmap AboutPicture()
{
    QPixmap pm = Canvas(230, 72);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 72);
    sky.setColorAt(0, QColor(230, 240, 255));
    sky.setColorAt(1, QColor(180, 200, 230));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(0, 0, 230, 72), 6, 6);
    // A transducer on a rail, wired to a PC.
    Device(p, QRectF(20, 14, 40, 46));
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kPaper);
    p.drawRect(QRectF(150, 12, 60, 38));
    p.setBrush(QColor(60, 110, 170));
    p.drawRect(QRectF(155, 17, 50, 28));
    p.setBrush(QColor(150, 150, 160));
    p.drawRect(QRectF(170, 52, 20, 6));
    p.setPen(QPen(kGreen, 2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    QPainterPath cable;
    cable.moveTo(60, 40);
    cable.cubicTo(100, 70, 120, 10, 150, 32);
    p.drawPath(cable);
    return pm;
}

}  // namespace

QIcon ToolbarIcon(int command)
{
    QPixmap pm = Canvas(kIconSize, kIconSize);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        DrawIcon(p, command);
    }
    return QIcon(pm);
}

QPixmap AppIconPixmap(int size)
{
    QPixmap pm = Canvas(size, size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The drawing is laid out in a 32 unit space and scaled to the requested size; size 64, for
    // example, scales it by 2.
    p.scale(size / 32.0, size / 32.0);
    Device(p, QRectF(4, 4, 24, 24));
    // A red zigzag over the device suggests a trend line.
    p.setPen(QPen(kRed, 2));
    p.drawLine(QPointF(10, 18), QPointF(14, 12));
    p.drawLine(QPointF(14, 12), QPointF(18, 16));
    p.drawLine(QPointF(18, 16), QPointF(24, 8));
    return pm;
}

// The fixed names are checked first, then the form's section names, and the first match wins. An
// unknown name returns a null QPixmap. A section's picture name is also the text drawn on its
// banner.
QPixmap NamedPicture(const std::string& name)
{
    if (name == app::kAppIconName)
        return AppIconPixmap(32);
    if (name == app::kAboutPictureName)
        return AboutPicture();
    if (name == service::kZeroPictureName || name == service::kSpanPictureName)
        return TrimPicture(name == service::kZeroPictureName);
    for (const auto& section : view::kConfigurationForm.sections)
        if (name == section.pictureName)
            return SectionPicture(QString::fromUtf8(section.pictureName.data(),
                                                    static_cast<qsizetype>(section.pictureName.size())));
    return {};
}

void InstallPictureProvider()
{
    // NamedPicture is passed as a plain function pointer; it keeps no state between calls.
    qt::SetPictureProvider(&NamedPicture);
}

}  // namespace q318::qt::frame
