// The report's draw operations on Qt painters: a recording paint engine sees fonts, texts at
// their corners, the pen and the rules; the page of the PDF writer and of the printer; print,
// preview and PDF from the main window.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTextItem>

#include "QtTestSupport.h"
#include "app/MainFrm.h"
#include "app/Q318con.h"
#include "document/Q318conDoc.h"
#include "qt/frame/FramePrompter.h"
#include "qt/frame/MainWindow.h"
#include "qt/report/ReportOutput.h"
#include "qt/report/ReportPainter.h"
#include "../support/TempDir.h"
#include "support/FakeClock.h"
#include "support/ScriptedPrompter.h"
#include "view/Report.h"
#include "view/ViewTexts.h"

using namespace q318;

namespace {

// What reached the engine.
struct DrawnText {
    // This is the point passed to drawTextItem. The test subtracts the font's ascent from its y to
    // get the text's top.
    QString text;
    QPointF baseline;
    QFont font;
};
struct DrawnLine {
    QLineF line;
    QPen pen;
};

// The engine claims every feature and records texts, lines and the current pen instead of drawing.
class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Only pen changes are tracked. Each recorded line keeps the pen that was current when it was
    // drawn.
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyPen)
            pen = state.pen();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        texts.push_back({item.text(), p, item.font()});
    }
    void drawLines(const QLineF* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            this->lines.push_back({lines[i], pen});
    }
    // Integer lines are converted, so lines are recorded whichever overload the painter uses.
    void drawLines(const QLine* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            this->lines.push_back({QLineF(lines[i]), pen});
    }
    Type type() const override { return QPaintEngine::User; }

    QPen pen;
    std::vector<DrawnText> texts;
    std::vector<DrawnLine> lines;
};

// A 600 dpi page of the report's size that records instead of drawing.
class RecordingDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    // This is mutable so that the const paintEngine() can return a non-const pointer to it.
    mutable RecordingEngine engine;

protected:
    int metric(PaintDeviceMetric m) const override
    {
        const view::PageSize page = view::ReportPageSize();
        switch (m) {
        case PdmWidth: return page.width;
        case PdmHeight: return page.height;
        // Millimetres are units × 254 / (units per inch × 10), using integer division. For
        // example, 5100 units at 600 per inch gives 1295400 / 6000 = 215.
        case PdmWidthMM: return page.width * 254 / (page.unitsPerInch * 10);
        case PdmHeightMM: return page.height * 254 / (page.unitsPerInch * 10);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return page.unitsPerInch;
        case PdmNumColors: return 0xFFFFFF;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }
};

view::DisplayTexts SampleTexts()
{
    link::ConfigRecord r;
    link::ApplyDocumentDefaults(r);
    r.InputConfig = 0x02;
    r.SensorConfig = 17 | (3 << 5);
    r.TripPointType = 7;
    r.TripPoint = 12.5f;
    view::TextBuilder builder;
    return builder.Rebuild(r);
}

TEST(ReportReplay, EveryOperationReachesThePainter)
{
    const std::vector<view::DrawOp> ops = view::BuildReport(SampleTexts());
    RecordingDevice device;
    {
        QPainter painter(&device);
        painter.setPen(QPen(Qt::red, 7));
        qt::report::ReplayReport(painter, ops);
        // The painter's own pen is given back.
        EXPECT_EQ(painter.pen(), QPen(Qt::red, 7));
    }
    RecordingEngine& seen = device.engine;

    // Texts, in order, each in the font last selected, its top-left corner at the op's point.
    std::size_t next = 0;
    const view::FontOp* font = nullptr;
    // Ops are walked in order while remembering the last FontOp. Each non-empty TextOp must match
    // the next recorded text.
    for (const view::DrawOp& op : ops) {
        if (const auto* f = std::get_if<view::FontOp>(&op))
            font = f;
        const auto* t = std::get_if<view::TextOp>(&op);
        if (!t || t->text.empty())
            continue;  // an empty text leaves no mark
        SCOPED_TRACE(t->text);
        ASSERT_NE(font, nullptr);
        ASSERT_LT(next, seen.texts.size());
        const DrawnText& d = seen.texts[next++];
        EXPECT_EQ(d.text, QString::fromStdString(t->text));
        EXPECT_EQ(d.font.weight(), font->weight);
        EXPECT_FALSE(d.font.italic());
        EXPECT_FALSE(d.font.underline());
        // The metrics are taken on the device so that its resolution applies.
        const QFontMetricsF metrics(d.font, &device);
        // The character cell is the op's height; the em is rounded to whole units.
        EXPECT_NEAR(metrics.height(), font->height, 2.0);
        EXPECT_LT(d.font.pixelSize(), font->height);
        EXPECT_DOUBLE_EQ(d.baseline.x(), t->x);
        EXPECT_NEAR(d.baseline.y() - metrics.ascent(), t->y, 0.01);
    }
    // Equal counts rule out extra texts. The lower bound stops the check passing when almost
    // nothing was drawn.
    EXPECT_EQ(next, seen.texts.size());
    EXPECT_GT(next, 40u);

    // The five rules with the report's pen.
    std::vector<DrawnLine> rules = seen.lines;
    // The lines are compared in op order. Each must carry a solid black pen of width 2, whatever
    // pen the painter had before.
    ASSERT_EQ(rules.size(), 5u);
    std::size_t i = 0;
    for (const view::DrawOp& op : ops)
        if (const auto* l = std::get_if<view::LineOp>(&op)) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rules[i].line, QLineF(l->x1, l->y1, l->x2, l->y2));
            EXPECT_EQ(rules[i].pen.widthF(), 2.0);
            EXPECT_EQ(rules[i].pen.style(), Qt::SolidLine);
            EXPECT_EQ(rules[i].pen.color(), QColor(Qt::black));
            ++i;
        }
}

TEST(ReportReplay, FontsAreTheLayoutsFaceAndWeights)
{
    RecordingDevice device;
    const struct {
        int height, weight;
    } cases[] = {{160, 700}, {170, 300}, {110, 700}, {110, 200}};
    for (const auto& c : cases) {
        // Each case is a height and weight pair. The font must keep the weight and come within 2
        // units of the height on the 600 dpi device.
        const QFont font = qt::report::ReportFont(view::FontOp{"Times New Roman", c.height, c.weight}, &device);
        const QFontInfo info(font);
        // A serif face: the layout's own, or one made to its measure.
        EXPECT_FALSE(info.fixedPitch());
        EXPECT_EQ(font.weight(), c.weight);
        EXPECT_NEAR(QFontMetricsF(font, &device).height(), c.height, 2.0) << c.height;
    }
}

TEST(ReportPage, PdfWriterAndPrinterGetThePageTheLayoutWasMadeFor)
{
    testsupport::TempDir dir;
    const view::PageSize page = view::ReportPageSize();
    QPdfWriter writer(QString::fromStdString(dir.File("page.pdf")));
    // The writer's resolution is set before PreparePage, so its size in units matches the layout's
    // page.
    writer.setResolution(page.unitsPerInch);
    qt::report::PreparePage(writer);
    EXPECT_EQ(writer.width(), page.width);
    EXPECT_EQ(writer.height(), page.height);
    EXPECT_EQ(writer.logicalDpiX(), page.unitsPerInch);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    qt::report::PreparePrinter(printer);
    EXPECT_EQ(printer.resolution(), page.unitsPerInch);
    EXPECT_EQ(printer.width(), page.width);
    EXPECT_EQ(printer.height(), page.height);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::Letter);
}

bool HasTool(const char* name)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// Runs pdftotext with its output sent to stdout and waits up to ten seconds. If the tool fails,
// the result is an empty string.
QString PdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(ReportPdf, ExportWritesOnePageOrNothing)
{
    testsupport::TempDir dir;
    const std::vector<view::DrawOp> ops = view::BuildReport(SampleTexts());
    const QString good = QString::fromStdString(dir.File("report.pdf"));
    QString error;
    ASSERT_TRUE(qt::report::ExportPdf(good, ops, &error)) << error.toStdString();
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    file.close();
    // Nothing but the PDF is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    if (HasTool("pdftotext")) {
        const QString text = PdfText(good);
        EXPECT_TRUE(text.contains(QStringLiteral("Pt 100 (3-Wire connection)"))) << text.toStdString();
        // pdftotext ends each page with a form feed, so a count of one means one page.
        EXPECT_EQ(text.count(QChar(u'\f')), 1);  // one page
    }

    // A path in a missing folder, and the folder itself: both must fail with a "cannot write "
    // message. Neither may create the folder or leave any file besides report.pdf.
    const struct {
        const char* name;
        std::string path;
    } bad[] = {
        {"folder missing", dir.File("missing/report.pdf")},
        {"a folder", dir.Path().string()},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        error.clear();
        EXPECT_FALSE(qt::report::ExportPdf(QString::fromStdString(b.path), ops, &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("cannot write "))) << error.toStdString();
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

// The main window's two commands.
class PrintFixture : public testing::Test {
protected:
    PrintFixture() : document(prompter, clock) {}
    // RefreshView runs after the record is changed, so the window shows the new texts.
    void SetUp() override
    {
        window.show();
        document.Record.InputConfig = 0x02;
        document.Record.SensorConfig = 21 | (2 << 5);  // Ni 100, 2-wire
        window.RefreshView();
    }

    testsupport::TempDir dir;
    ui::ScriptedPrompter person;
    qt::frame::FramePrompter prompter{person, false};
    ui::FakeClock clock;
    document::CQ318conDoc document;
    app::CQ318conApp application;
    app::CMainFrame frame{document};
    qt::frame::MainWindow window{frame, application, prompter};
};

TEST_F(PrintFixture, PrintAndPreviewAreEnabledInMenuToolbarAndKeys)
{
    window.UpdateActions();
    for (int id : {app::ID_FILE_PRINT, app::ID_FILE_PRINT_PREVIEW, app::ID_FILE_PRINT_DIRECT}) {
        EXPECT_TRUE(frame.IsEnabled(id)) << id;
    }
    EXPECT_TRUE(window.MenuAction(app::ID_FILE_PRINT)->isEnabled());
    EXPECT_TRUE(window.MenuAction(app::ID_FILE_PRINT_PREVIEW)->isEnabled());
    EXPECT_TRUE(window.ToolbarAction(app::ID_FILE_PRINT)->isEnabled());
    // None of the print commands may be listed among the unavailable commands.
    const auto missing = frame.UnavailableCommands();
    EXPECT_EQ(std::find(missing.begin(), missing.end(), app::ID_FILE_PRINT), missing.end());
    EXPECT_EQ(std::find(missing.begin(), missing.end(), app::ID_FILE_PRINT_PREVIEW), missing.end());
}

TEST_F(PrintFixture, PreviewShowsOnePageOfTheFormsTexts)
{
    int pages = -1;
    // Waits up to three seconds for the preview to lay out pages, then closes it. `pages` stays -1
    // if no preview widget or page appears.
    qttest::WhenShown<QPrintPreviewDialog>([&](QPrintPreviewDialog* preview) {
        auto* widget = preview->findChild<QPrintPreviewWidget*>();
        if (widget && qttest::SpinUntil([&] { return widget->pageCount() > 0; }, 3000))
            pages = widget->pageCount();
        preview->reject();
    });
    QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(pages, 1);
    // No message was shown to the person during the preview.
    EXPECT_TRUE(person.Texts().empty());
}

TEST_F(PrintFixture, PrintDialogCanPrintIntoAPdfFile)
{
    const QString out = QString::fromStdString(dir.File("printed.pdf"));
    bool shown = false;
    qttest::WhenShown<QPrintDialog>([&](QPrintDialog* dialog) {
        shown = true;
        // The dialog's own choice of printer: its print-to-file entry and the file name field.
        if (auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"))) {
            // Picks the printer entry containing "PDF" if there is one, and points the file name
            // field at the output file.
            const int file = printers->findText(QStringLiteral("PDF"), Qt::MatchContains);
            if (file >= 0)
                printers->setCurrentIndex(file);
        }
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
            name->setText(out);
        dialog->accept();
    });
    ASSERT_TRUE(frame.OnCommand(app::ID_FILE_PRINT));
    ASSERT_TRUE(shown);
    // The streamed message is built only when the check fails, so [0] is read only when there is a
    // text.
    EXPECT_TRUE(person.Texts().empty()) << person.Texts()[0];
    ASSERT_TRUE(QFile::exists(out));
    // The file's existence is checked first. Only the text check needs the tool.
    if (!HasTool("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed";
    const QString text = PdfText(out);
    EXPECT_TRUE(text.contains(QStringLiteral("Ni 100 (2-Wire connection)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Measuring input:")));
}

TEST_F(PrintFixture, CancelledPrintDialogPrintsNothing)
{
    qttest::WhenShown<QPrintDialog>([&](QPrintDialog* dialog) { dialog->reject(); });
    // A rejected print dialog still counts as a handled command, but it shows no message.
    EXPECT_TRUE(frame.OnCommand(app::ID_FILE_PRINT));
    EXPECT_TRUE(person.Texts().empty());
}

}  // namespace
