// The configuration form in the main window on the offscreen platform: template 101 placed by
// dialog units of the real font, its labels showing what the text builder makes of the record,
// and the form following the commands that change the record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>

#include "QtTestSupport.h"
#include "app/MainFrm.h"
#include "app/Q318con.h"
#include "document/ConfigFile.h"
#include "document/Q318conDoc.h"
#include "qt/TemplateView.h"
#include "qt/frame/FramePrompter.h"
#include "qt/frame/MainWindow.h"
#include "sim/PtySimulator.h"
#include "../support/TempDir.h"
#include "support/FakeClock.h"
#include "ui/Clock.h"
#include "ui/DialogDriver.h"
#include "support/ScriptedPrompter.h"
#include "view/FormLayout.h"
#include "view/ViewTexts.h"

using namespace q318;

namespace {

using qt::frame::MainWindow;

QString Q(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

link::ConfigRecord Defaults()
{
    link::ConfigRecord r;
    link::ApplyDocumentDefaults(r);
    return r;
}

class FormFixture : public testing::Test {
protected:
    explicit FormFixture(ui::Clock& clock = fakeClock_) : document(prompter, clock)
    {
        document.PortOverride = dir.File("no-such-port");
    }

    void SetUp() override { window.show(); }

    QLabel* Label(int id) const { return qobject_cast<QLabel*>(window.Form()->View().Widget(id)); }

    // The value labels as the person sees them, against what the builder says.
    void ExpectFormShows(const view::TextBuilder& expected)
    {
        for (const view::DisplayText& t : expected.Texts()) {
            SCOPED_TRACE(t.id);
            QLabel* label = Label(t.id);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), QString::fromStdString(t.text));
            EXPECT_EQ(window.FormText(t.id), QString::fromStdString(t.text));
        }
    }

    // The captions of the form: static labels without an id.
    std::vector<QLabel*> CaptionsReading(const QString& text) const
    {
        std::vector<QLabel*> found;
        for (QLabel* l : window.Form()->findChildren<QLabel*>())
            if (l->text() == text && !l->property(qt::kControlIdProperty).isValid())
                found.push_back(l);
        return found;
    }

    testsupport::TempDir dir;
    ui::ScriptedPrompter person;
    qt::frame::FramePrompter prompter{person, false};
    static inline ui::FakeClock fakeClock_;
    document::CQ318conDoc document;
    app::CQ318conApp application;
    app::CMainFrame frame{document};
    MainWindow window{frame, application, prompter};
};

// Windows' dialog units, worked out here from the font the template asks for.
struct Units {
    int baseX, baseY;
    int X(int dlu) const { return static_cast<int>(std::lround(dlu * baseX / 4.0)); }
    int Y(int dlu) const { return static_cast<int>(std::lround(dlu * baseY / 8.0)); }
};

Units UnitsOfTheForm()
{
    const QFontMetrics metrics(qt::TemplateFont(view::ConfigurationFormTemplate()));
    const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return Units{(letters / 26 + 1) / 2, metrics.height()};
}

TEST_F(FormFixture, EveryControlSitsWhereTheTemplatePutsIt)
{
    const Units u = UnitsOfTheForm();
    ASSERT_GT(u.baseX, 0);
    ASSERT_GT(u.baseY, 0);
    const view::FormLayout& form = view::kConfigurationForm;
    EXPECT_EQ(window.Form()->size(), QSize(u.X(form.width), u.Y(form.height)));

    // Every value label at its corner.
    for (const view::FormValueLabel& l : form.labels) {
        SCOPED_TRACE(l.id);
        QLabel* label = Label(l.id);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->pos(), QPoint(u.X(l.x), u.Y(l.y)));
        EXPECT_GT(label->width(), 0);
        // Its caption on the same line, left of it and inside the form.
        if (!l.caption.empty()) {
            bool beside = false;
            for (QLabel* c : CaptionsReading(Q(l.caption)))
                beside |= c->y() == label->y() && c->geometry().right() < label->x() && c->x() > 0;
            EXPECT_TRUE(beside) << std::string(l.caption);
        }
        if (!l.suffix.empty()) {
            bool after = false;
            for (QLabel* c : CaptionsReading(Q(l.suffix)))
                after |= c->y() == label->y() && c->x() > label->geometry().right();
            EXPECT_TRUE(after);
        }
    }
    for (const view::FormCaption& c : form.columnCaptions) {
        const auto found = CaptionsReading(Q(c.text));
        ASSERT_EQ(found.size(), 1u) << std::string(c.text);
        EXPECT_EQ(found[0]->pos(), QPoint(u.X(c.x), u.Y(c.y)));
    }

    // The four framed sections with their pictures.
    std::vector<QRect> boxes;
    for (QGroupBox* g : window.Form()->findChildren<QGroupBox*>())
        boxes.push_back(g->geometry());
    ASSERT_EQ(boxes.size(), 4u);
    for (const view::FormSection& s : form.sections) {
        SCOPED_TRACE(s.bitmapId);
        const QRect box(u.X(s.boxX), u.Y(s.boxY), u.X(s.boxW), u.Y(s.boxH));
        EXPECT_NE(std::find(boxes.begin(), boxes.end(), box), boxes.end());
        QLabel* picture = Label(s.bitmapId);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->pos(), QPoint(u.X(s.bitmapX), u.Y(s.bitmapY)));
        EXPECT_FALSE(picture->pixmap().isNull());
        EXPECT_TRUE(box.contains(picture->geometry().topLeft()));
    }

    // And every control of the template with an id, size included.
    for (const ui::ControlTemplate& c : view::ConfigurationFormTemplate().controls) {
        if (c.id == ui::kIdStatic)
            continue;
        SCOPED_TRACE(c.id);
        QWidget* w = window.Form()->View().Widget(c.id);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), QRect(u.X(c.x), u.Y(c.y), u.X(c.w), u.Y(c.h)));
    }
}

TEST_F(FormFixture, HiddenLabelsAndTheirCaptionsStayHidden)
{
    window.RefreshView();
    for (const view::FormValueLabel& l : view::kConfigurationForm.labels) {
        SCOPED_TRACE(l.id);
        EXPECT_EQ(Label(l.id)->isVisible(), !l.hidden);
        EXPECT_EQ(Label(l.id)->isEnabled(), !l.hidden);
        for (QLabel* c : CaptionsReading(Q(l.caption)))
            if (c->y() == Label(l.id)->y()) {
                EXPECT_EQ(c->isVisible(), !l.hidden) << std::string(l.caption);
            }
    }
    // The three the form hides, by name, so a change of the table cannot hide it from us.
    for (int id : {1215, 1223, 1219})
        EXPECT_FALSE(Label(id)->isVisible()) << id;
}

// One record after another through the same form, so the texts a code leaves unchanged are
// checked too.
struct RecordCase {
    const char* name;
    link::ConfigRecord record;
};

std::vector<RecordCase> RecordCases()
{
    std::vector<RecordCase> cases;
    cases.push_back({"defaults", Defaults()});

    link::ConfigRecord pt100 = Defaults();
    pt100.InputConfig = 0x02;                      // temperature
    pt100.SensorConfig = 17 | (3 << 5);            // Pt 100, 3-wire
    pt100.TripPointType = 9;                       // high alarm
    pt100.TripPoint = 42.5f;
    pt100.AlarmConfig = 1;
    pt100.InputLow = -50.0f;
    pt100.InputHigh = 150.0f;
    cases.push_back({"pt100 with a trip point", pt100});

    link::ConfigRecord keep = pt100;
    keep.TripPointType = 2;  // leaves type, relay and LED as they were
    cases.push_back({"trip code that keeps the texts", keep});

    link::ConfigRecord kvt = Defaults();
    kvt.DeviceType = link::kKvt;
    kvt.Out2Flags = 0x20 | 0x80 | 0x02;
    kvt.MaxTap = 0x80 | 33;
    kvt.Out1Min = 4.0f;
    kvt.Out1Max = 20.0f;
    kvt.TripPointType = 8;  // forced to not used by showing it
    cases.push_back({"kvt", kvt});

    link::ConfigRecord unknown = Defaults();
    unknown.InputConfig = 0xFF;
    unknown.SensorConfig = 0xFF;
    unknown.AlarmConfig = 0xFF;
    unknown.TripPointType = 0xEE;
    unknown.Out2Flags = 0xFF;
    unknown.MaxTap = 0xFF;
    unknown.DeviceType = 7;
    unknown.InputLow = -3.0e38f;
    unknown.InputHigh = 3.0e38f;
    unknown.Out2StartupValue = 1.0e30f;
    unknown.LeadResistance = -1.0e20f;
    cases.push_back({"codes nobody knows", unknown});

    cases.push_back({"back to defaults", Defaults()});
    return cases;
}

TEST_F(FormFixture, LabelsShowWhatTheTextBuilderMakesOfTheRecord)
{
    view::TextBuilder expected;
    for (const RecordCase& c : RecordCases()) {
        SCOPED_TRACE(c.name);
        document.Record = c.record;
        link::ConfigRecord copy = c.record;
        expected.Rebuild(copy);
        view::ApplyShown(copy);
        window.RefreshView();
        ExpectFormShows(expected);
        // The refresh writes back what the builder writes back, and nothing more.
        EXPECT_EQ(document.Record, copy);
    }
}

TEST_F(FormFixture, KvtTripPointIsClearedByShowingIt)
{
    document.Record.DeviceType = link::kKvt;
    document.Record.TripPointType = 10;
    window.RefreshView();
    EXPECT_EQ(document.Record.TripPointType, 0);
    EXPECT_EQ(Label(1208)->text(), QStringLiteral("Not Used."));
}

TEST_F(FormFixture, FollowsOpenAndNew)
{
    link::ConfigRecord kvt = Defaults();
    kvt.DeviceType = link::kKvt;
    kvt.Out2Flags = link::WithDeviceBits(0x20, link::kKvt);
    kvt.MaxTap = 17;
    kvt.InputConfig = 0x01;  // current
    const std::string file = dir.File("kvt.velt");
    testsupport::TempDir::Write(file, document::StoreConfiguration(kvt));

    window.RefreshView();
    EXPECT_EQ(Label(1259)->text(), QStringLiteral("---"));

    person.QueueOpenPath(file);
    ASSERT_TRUE(frame.OnCommand(app::ID_OPEN_FILE));
    ASSERT_TRUE(person.Texts().empty()) << person.Texts()[0];
    EXPECT_EQ(Label(1259)->text(), QStringLiteral("17"));
    EXPECT_EQ(Label(1203)->text(), QStringLiteral("Current"));
    view::TextBuilder opened;
    link::ConfigRecord copy = document.Record;
    opened.Rebuild(copy);
    ExpectFormShows(opened);

    person.QueueAnswer(ui::Answer::No);  // do not save first
    ASSERT_TRUE(frame.OnCommand(app::ID_NEW_FILE));
    view::TextBuilder fresh;
    link::ConfigRecord defaults = Defaults();
    fresh.Rebuild(defaults);
    ExpectFormShows(fresh);
    EXPECT_EQ(Label(1259)->text(), QStringLiteral("---"));
}

TEST_F(FormFixture, DeviceChangeShowsThePresetPageOnceThenTheRecord)
{
    // What the form showed at each refresh the document asked for.
    std::vector<QString> shown;
    prompter.SetRefreshHandler([&] {
        window.RefreshView();
        shown.push_back(Label(1203)->text() + QLatin1Char('|') + Label(1198)->text());
    });
    window.RefreshView();

    person.QueueDialogScript([](ui::DialogDriver& d) {
        d.Click(1076);  // the KVT
        d.PressOk();
    });
    ASSERT_TRUE(frame.OnCommand(app::ID_DEVICE));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), QStringLiteral("Resistance transmitter|0.000Ohm"));
    EXPECT_EQ(document.Record.DeviceChanged, 0);

    // The next repaint shows the record again.
    window.RefreshView();
    view::TextBuilder expected;
    link::ConfigRecord copy = document.Record;
    expected.Rebuild(copy);
    EXPECT_EQ(Label(1203)->text(), QString::fromStdString(expected.Text(1203)));
    EXPECT_NE(Label(1203)->text(), QStringLiteral("Resistance transmitter"));
    EXPECT_EQ(Label(1259)->text(), QString::fromStdString(expected.Text(1259)));
}

// The window as a person sees it: the four section pictures red on yellow.
TEST_F(FormFixture, WindowPictureShowsTheSectionPictures)
{
    window.resize(1000, 760);
    window.RefreshView();
    const QImage shot = window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    if (const char* to = std::getenv("Q318_GRAB_TO"))
        shot.save(QString::fromLocal8Bit(to));
    for (const view::FormSection& s : view::kConfigurationForm.sections) {
        SCOPED_TRACE(s.bitmapId);
        QLabel* picture = Label(s.bitmapId);
        const QRect r(picture->mapTo(&window, QPoint(0, 0)), picture->size());
        ASSERT_TRUE(shot.rect().contains(r));
        int yellow = 0, red = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                yellow += c.red() > 200 && c.green() > 200 && c.blue() < 140;
                red += c.red() > 150 && c.green() < 90 && c.blue() < 90;
            }
        EXPECT_GT(yellow, r.width() * r.height() / 3);
        EXPECT_GT(red, 10);
    }
}

// Real time and a simulated tap-position transducer: Read Configuration refreshes the form
// by itself, from the worker.
class FormDeviceFixture : public FormFixture {
protected:
    FormDeviceFixture() : FormFixture(ui::RealClock::Instance()) {}
};

TEST_F(FormDeviceFixture, FollowsReadConfiguration)
{
    sim::PtySimulator simulator(sim::SimulatorOptions{{sim::Model::Kvt}, false, {}, {}});
    std::string error;
    ASSERT_TRUE(simulator.Start(&error)) << error;
    document.PortOverride = simulator.DevicePath();
    window.RefreshView();
    ASSERT_EQ(Label(1259)->text(), QStringLiteral("---"));

    ASSERT_TRUE(frame.OnCommand(app::ID_READ_CONFIGURATION));
    ASSERT_TRUE(person.Texts().empty()) << person.Texts()[0];
    EXPECT_EQ(document.Record.DeviceType, link::kKvt);
    // No refresh of our own: the command's refresh put the device's taps on the form.
    EXPECT_NE(Label(1259)->text(), QStringLiteral("---"));
    EXPECT_NE(Label(1221)->text(), QStringLiteral("---"));
    simulator.Stop();
}

}  // namespace
