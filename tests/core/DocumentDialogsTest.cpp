// The document's dialogs as holders of the editing copies: what a fresh document holds,
// and that every point where the record is copied into them (file load, read-back, New)
// reaches their fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>

#include "document/Q318conDoc.h"
#include "sim/Device.h"
#include "support/FakeClock.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"
#include "ui/DialogDriver.h"

using namespace q318;

using link::ConfigRecord;
using settings::CConfigPar;

namespace {

// The simulated device behind an in-memory port, so the real protocol runs without a terminal.
class WirePort : public link::SerialPort {
public:
    // The port keeps only a reference to the device, so the device must outlive every port made
    // from it; in the read-back test the factory lambda captures the test's local device by
    // reference for this reason.
    explicit WirePort(sim::Device& device) : device_(device) {}
    // The name and the three numbers are ignored and a default OpenResult is returned, so opening
    // only sets the flag that IsOpen reports.
    link::OpenResult Open(const std::string&, int, int, int) override
    {
        open_ = true;
        return {};
    }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    // Each write is fed to the device in one piece, and the replies of every exchange it yields
    // are queued in order. The full count n is returned, so the protocol never sees a short write.
    std::size_t Write(const std::uint8_t* data, std::size_t n) override
    {
        for (const auto& exchange : device_.Feed({data, n}))
            incoming_.insert(incoming_.end(), exchange.reply.begin(), exchange.reply.end());
        return n;
    }
    // Hands back at most n queued reply bytes from the front and returns 0 when nothing is queued,
    // without waiting. With 5 bytes queued and n = 3, it copies 3 and leaves 2 for the next read.
    std::size_t Read(std::uint8_t* data, std::size_t n) override
    {
        const std::size_t k = std::min(n, incoming_.size());
        std::copy_n(incoming_.begin(), k, data);
        // The cast is needed because iterator arithmetic takes the signed difference type, not
        // size_t.
        incoming_.erase(incoming_.begin(), incoming_.begin() + static_cast<std::ptrdiff_t>(k));
        return k;
    }

private:
    sim::Device& device_;
    // A deque lets replies be appended at the back and consumed from the front.
    std::deque<std::uint8_t> incoming_;
    bool open_ = false;
};

// Pairs a record member with the dialog member of the same name through pointers to members, so
// one table drives both Poison and the comparison; name labels a failing check.
template <class T>
struct Synced {
    const char* name;
    T ConfigRecord::*record;
    T CConfigPar::*copy;
};

// Out1Min and Out1Max are left out of these tables because a file load does not copy them, so the
// tests check them separately.
const Synced<float> kFloats[] = {
    {"InputLow", &ConfigRecord::InputLow, &CConfigPar::InputLow},
    {"InputHigh", &ConfigRecord::InputHigh, &CConfigPar::InputHigh},
    {"Out2Min", &ConfigRecord::Out2Min, &CConfigPar::Out2Min},
    {"Out2Max", &ConfigRecord::Out2Max, &CConfigPar::Out2Max},
    {"ReferenceTemperature", &ConfigRecord::ReferenceTemperature, &CConfigPar::ReferenceTemperature},
    {"Out2StartupValue", &ConfigRecord::Out2StartupValue, &CConfigPar::Out2StartupValue},
    {"ResponseTime", &ConfigRecord::ResponseTime, &CConfigPar::ResponseTime},
    {"LeadResistance", &ConfigRecord::LeadResistance, &CConfigPar::LeadResistance},
    {"Out2OpenCircuitValue", &ConfigRecord::Out2OpenCircuitValue, &CConfigPar::Out2OpenCircuitValue},
};
const Synced<link::byte> kBytes[] = {
    {"Out2Flags", &ConfigRecord::Out2Flags, &CConfigPar::Out2Flags},
    {"Out2Type", &ConfigRecord::Out2Type, &CConfigPar::Out2Type},
    {"InputConfig", &ConfigRecord::InputConfig, &CConfigPar::InputConfig},
    {"SensorConfig", &ConfigRecord::SensorConfig, &CConfigPar::SensorConfig},
    {"AlarmConfig", &ConfigRecord::AlarmConfig, &CConfigPar::AlarmConfig},
};
const Synced<int> kInts[] = {
    {"SensorMaxTemp", &ConfigRecord::SensorMaxTemp, &CConfigPar::SensorMaxTemp},
    {"MeasuredVariable", &ConfigRecord::MeasuredVariable, &CConfigPar::MeasuredVariable},
};

// These values differ from every default and Configure value shown here. -123.25 is exact in
// binary, so exact float comparison is reliable.
constexpr float kPoisonFloat = -123.25f;
constexpr link::byte kPoisonByte = 0x5A;
constexpr int kPoisonInt = -7;

// Values no copy point would produce, so a field that was not copied shows.
void Poison(document::CQ318conDoc& d)
{
    for (const auto& f : kFloats)
        d.ConfigPar.*f.copy = kPoisonFloat;
    for (const auto& f : kBytes)
        d.ConfigPar.*f.copy = kPoisonByte;
    for (const auto& f : kInts)
        d.ConfigPar.*f.copy = kPoisonInt;
    // The whole table is overwritten, so a copy of only part of it would fail the table
    // comparison.
    d.ConfigPar.CharacteristicTable.fill(kPoisonInt);
    d.ConfigPar.Out1Min = d.ConfigPar.Out1Max = kPoisonFloat;
    d.ConfigPar.DeviceType = kPoisonInt;
    d.DeviceSelct.DeviceType = kPoisonInt;
    // The trip dialog holds the trip type under the name ReturnedCode, which
    // ExpectCopiesFollowRecord compares with TripPointType.
    d.DlgTrip.ReturnedCode = kPoisonByte;
    d.DlgTrip.TripPoint = d.DlgTrip.Hysteresis = d.DlgTrip.EnergizingDelay = d.DlgTrip.DeenergizingDelay = kPoisonFloat;
}

// Compares every copied member of ConfigPar, DeviceSelct and DlgTrip with the record. It is
// meaningful only after Poison, since otherwise matching defaults would also pass.
void ExpectCopiesFollowRecord(const document::CQ318conDoc& d)
{
    const ConfigRecord& r = d.Record;
    for (const auto& f : kFloats)
        EXPECT_EQ(d.ConfigPar.*f.copy, r.*f.record) << f.name;
    for (const auto& f : kBytes)
        EXPECT_EQ(d.ConfigPar.*f.copy, r.*f.record) << f.name;
    for (const auto& f : kInts)
        EXPECT_EQ(d.ConfigPar.*f.copy, r.*f.record) << f.name;
    EXPECT_EQ(d.ConfigPar.CharacteristicTable, r.CharacteristicTable);
    EXPECT_EQ(d.ConfigPar.DeviceType, r.DeviceType);
    // The device type is held twice, in ConfigPar and in DeviceSelct, and both must follow the
    // record.
    EXPECT_EQ(d.DeviceSelct.DeviceType, r.DeviceType);
    EXPECT_EQ(d.DlgTrip.ReturnedCode, r.TripPointType);
    EXPECT_EQ(d.DlgTrip.TripPoint, r.TripPoint);
    EXPECT_EQ(d.DlgTrip.Hysteresis, r.Hysteresis);
    EXPECT_EQ(d.DlgTrip.EnergizingDelay, r.EnergizingDelay);
    EXPECT_EQ(d.DlgTrip.DeenergizingDelay, r.DeenergizingDelay);
}

// A configuration unlike the defaults in every member that is copied.
void Configure(ConfigRecord& r, int deviceType)
{
    r.DeviceType = deviceType;
    r.InputLow = 10.0f;
    r.InputHigh = 250.0f;
    r.Out2Min = 4.0f;
    r.Out2Max = 16.0f;
    r.Out1Min = 2.0f;
    r.Out1Max = 8.0f;
    r.ReferenceTemperature = 23.0f;
    r.Out2StartupValue = 12.5f;
    r.Out2Flags = 0xE0;  // output 2 inverse, both outputs current
    r.InputConfig = 0x02 | 0x80;  // temperature, 60 Hz
    // Out2Type is not assigned here, so its check in kBytes passes only through the record's own
    // value.
    r.SensorConfig = (7 << 5) | 3;
    r.MeasuredVariable = 3;
    r.MeasuredVariableCopy = 3;
    r.ResponseTime = 1.0f;
    r.SensorMaxTemp = 1200;
    r.LeadResistance = 2.0f;
    r.Out2OpenCircuitValue = 105.0f;
    r.AlarmConfig = 0x05;
    r.TripPointType = 9;
    r.TripPoint = 60.0f;
    r.Hysteresis = 2.0f;
    r.EnergizingDelay = 3.0f;
    r.DeenergizingDelay = 4.0f;
    // Each entry gets 7 * i + 1, so entry 0 is 1 and entry 3 is 22, and no two entries are equal.
    for (int i = 0; i < link::kTableSize; ++i)
        r.CharacteristicTable[i] = 7 * i + 1;
}

// Members are built in declaration order, so prompter and clock exist before the document that
// takes them. Each test gets a fresh set.
class DocumentDialogs : public ::testing::Test {
protected:
    ui::ScriptedPrompter prompter;
    ui::FakeClock clock;
    document::CQ318conDoc document{prompter, clock};
    testsupport::TempDir dir;
};

TEST_F(DocumentDialogs, FreshDocumentDialogsHoldTheirDefaults)
{
    const CConfigPar& p = document.ConfigPar;
    EXPECT_EQ(p.InputLow, 0.0f);
    EXPECT_EQ(p.InputHigh, 5.0f);
    EXPECT_EQ(p.Out2Flags, 0xA0);
    EXPECT_EQ(p.Out2Type, 20);
    EXPECT_EQ(p.Out2Unit, "mA");
    EXPECT_EQ(p.Out1Unit, "mA");
    EXPECT_EQ(p.ResponseTime, 0.7f);
    EXPECT_EQ(p.HighestTap, 25);
    EXPECT_EQ(p.LowestTapOne, 1);
    EXPECT_EQ(p.LowestTapZero, 0);
    EXPECT_EQ(p.Frequency50, 1);
    EXPECT_EQ(p.InputConfig, 0x40);
    EXPECT_EQ(p.DeviceType, link::kQ318);
    EXPECT_EQ(p.RelayForOpenCircuit, 0);
    EXPECT_EQ((std::vector<int>{p.Out2Current, p.Out2Direct, p.Linearized, p.RelayDisabled, p.OutputToValue}),
              (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_EQ((std::vector<int>{p.Out2Voltage, p.Out2Inverse, p.Out1Current, p.Out1Voltage, p.NonLinear,
                                p.RelayEnergized, p.RelayDeenergized, p.OutputHold}),
              (std::vector<int>(8, 0)));
    // Taking the copy over before any load must not wipe the record's special table.
    EXPECT_EQ(p.CharacteristicTable, document.Record.CharacteristicTable);

    const settings::CDlgTrip& t = document.DlgTrip;
    EXPECT_EQ((std::vector<float>{t.TripPoint, t.Hysteresis, t.EnergizingDelay, t.DeenergizingDelay}),
              (std::vector<float>{50.0f, 0.5f, 1.0f, 1.0f}));
    EXPECT_EQ(t.TripPointUnit, " ");
    EXPECT_EQ(t.ReturnedCode, 0);
    EXPECT_EQ(t.Committed, settings::TripBoxFlags{});
    // So a default TripBoxFlags has NotUsed set to 1.
    EXPECT_EQ(t.Committed.NotUsed, 1);

    EXPECT_EQ(document.DeviceSelct.DeviceType, link::kQ318);
    EXPECT_EQ(document.ComSelect.GetPort(), 1);
}

TEST_F(DocumentDialogs, FileLoadReachesTheDialogs)
{
    const std::string file = dir.File("hx.velt");
    {
        // The writer gets its own prompter so its prompts do not reach the fixture's prompter. The
        // scope ends the writer before the file is opened.
        ui::ScriptedPrompter p;
        document::CQ318conDoc writer{p, clock};
        Configure(writer.Record, link::kHx40b);
        ASSERT_EQ(writer.SaveDocumentFile(file), document::Outcome::Done);
    }
    // Poisoning comes after the save and before the load, so any field the load does not copy
    // keeps a poison value.
    Poison(document);
    ASSERT_EQ(document.OpenDocumentFile(file), document::Outcome::Done);
    // These guards stop the test if the load itself failed, since comparing copies with an
    // unloaded record would prove nothing.
    ASSERT_EQ(document.Record.InputHigh, 250.0f);
    ASSERT_EQ(document.Record.DeviceType, link::kHx40b);
    ExpectCopiesFollowRecord(document);
    // Output 1 reaches the copy only on a read-back.
    EXPECT_EQ(document.ConfigPar.Out1Min, kPoisonFloat);
    EXPECT_EQ(document.ConfigPar.Out1Max, kPoisonFloat);
}

TEST_F(DocumentDialogs, RefusedFileLeavesTheDialogsAlone)
{
    const std::string file = dir.File("short.velt");
    // A four-byte file that the load refuses. All three dialogs must keep their poison, so nothing
    // is copied before the file is accepted.
    testsupport::TempDir::Write(file, {55, 33, 1, 2});
    Poison(document);
    EXPECT_EQ(document.OpenDocumentFile(file), document::Outcome::FileFailed);
    EXPECT_EQ(document.ConfigPar.InputHigh, kPoisonFloat);
    EXPECT_EQ(document.DlgTrip.ReturnedCode, kPoisonByte);
    EXPECT_EQ(document.DeviceSelct.DeviceType, kPoisonInt);
}

TEST_F(DocumentDialogs, ReadConfigurationReachesTheDialogs)
{
    // One simulated device serves both documents: the writer stores the configuration in it and
    // the reader reads it back over a new port.
    sim::Device device({.model = sim::Model::Kvt});
    const auto wire = [&device] { return std::make_unique<WirePort>(device); };
    {
        ui::ScriptedPrompter p;
        document::CQ318conDoc writer{p, clock, wire};
        Configure(writer.Record, link::kKvt);
        // On failure, the first prompt text is shown, if there is one, to explain why.
        ASSERT_EQ(writer.OnWriteConfiguration(), document::Outcome::Done) << (p.Texts().empty() ? "" : p.Texts()[0]);
    }

    document::CQ318conDoc reader{prompter, clock, wire};
    Poison(reader);
    ASSERT_EQ(reader.OnReadConfiguration(), document::Outcome::Done);
    ASSERT_EQ(reader.Record.DeviceType, link::kKvt);
    ASSERT_NEAR(reader.Record.InputHigh, 250.0f, 0.1f);  // the device held a fifth
    ExpectCopiesFollowRecord(reader);
    // Unlike a file load, a read-back copies output 1, and 8.0 is the value Configure gave
    // Out1Max.
    EXPECT_EQ(reader.ConfigPar.Out1Min, reader.Record.Out1Min);
    EXPECT_EQ(reader.ConfigPar.Out1Max, reader.Record.Out1Max);
    EXPECT_EQ(reader.ConfigPar.Out1Max, 8.0f);
}

TEST_F(DocumentDialogs, NewSetsOnlyTheDeviceChoice)
{
    // Both answers are tried. Poison is applied on every pass, so the second pass does not depend
    // on the first.
    for (ui::Answer answer : {ui::Answer::No, ui::Answer::Cancel}) {
        SCOPED_TRACE(static_cast<int>(answer));
        Poison(document);
        prompter.QueueAnswer(answer);
        document.OnNewFile();
        EXPECT_EQ(document.DeviceSelct.DeviceType, link::kQ318);
        // The device type is set in both the device dialog and the record, whatever the answer.
        EXPECT_EQ(document.Record.DeviceType, link::kQ318);
        // The editing copies are not reset.
        EXPECT_EQ(document.ConfigPar.InputHigh, kPoisonFloat);
        EXPECT_EQ(document.ConfigPar.DeviceType, kPoisonInt);
        EXPECT_EQ(document.DlgTrip.TripPoint, kPoisonFloat);
    }
}

TEST_F(DocumentDialogs, DeviceCommandAppliesTheChoice)
{
    struct Case {
        int box;
        int deviceType;
        int changed;
    };
    // Each case gives the control id clicked, the device type expected and the expected
    // DeviceChanged flag. The cases share one document, so each starts from the record the
    // previous case left.
    const Case cases[] = {{1075, link::kHx40b, 1}, {1076, link::kKvt, 1}, {1074, link::kQ318, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        // Clearing makes the refresh and message-box checks count this case alone.
        prompter.Clear();
        const ConfigRecord before = document.Record;
        prompter.QueueDialogScript([&](ui::DialogDriver& d) {
            d.Click(c.box);
            d.PressOk();
        });
        // The parameter settings follow; nobody answers them here, so they count as cancelled.
        EXPECT_EQ(document.OnDevice(), document::Outcome::Cancelled);
        EXPECT_EQ(document.Record.DeviceType, c.deviceType);
        EXPECT_EQ(document.Record.DeviceChanged, c.changed);
        EXPECT_EQ(document.ConfigPar.DeviceChanged, c.changed);
        EXPECT_EQ(prompter.Refreshes(), 2);
        EXPECT_TRUE(prompter.Boxes().empty());
        // Only the device members change: the presets reach the record through the parameter
        // settings only.
        ConfigRecord rest = document.Record;
        rest.DeviceType = before.DeviceType;
        rest.DeviceChanged = before.DeviceChanged;
        EXPECT_EQ(rest, before);
    }
}

TEST_F(DocumentDialogs, ComPortCommandLeavesTheRecordAlone)
{
    const ConfigRecord before = document.Record;
    prompter.QueueDialogScript([](ui::DialogDriver& d) {
        // Clicking this control picks port 2, which PortName shows as COM2.
        d.Click(1042);
        d.PressOk();
    });
    EXPECT_EQ(document.OnComPort(), document::Outcome::Done);
    EXPECT_EQ(document.ComSelect.GetPort(), 2);
    EXPECT_EQ(document.PortName(), "COM2");
    EXPECT_EQ(document.Record, before);
    // The command line names its port itself.
    document.PortOverride = "/dev/ttyUSB3";
    EXPECT_EQ(document.PortName(), "/dev/ttyUSB3");
}

// Properties every dialog layout must have: one control per id, all inside the dialog.
TEST(DialogTemplates, IdsUniqueAndControlsInside)
{
    const ui::DialogTemplate templates[] = {
        settings::CConfigPar::MakeTemplate(), settings::CDlgTrip::MakeTemplate(),
        settings::CNotripoint::MakeTemplate(), settings::CDeviceSelct::MakeTemplate(),
        service::CComSelect::MakeTemplate(),
    };
    for (const auto& t : templates) {
        SCOPED_TRACE(t.id);
        std::set<int> ids;
        for (const auto& c : t.controls) {
            // Static controls all share kIdStatic, so only the other ids must be unique.
            if (c.id != ui::kIdStatic) {
                EXPECT_TRUE(ids.insert(c.id).second) << "id " << c.id << " twice";
            }
            // A combo box counts as 12 units tall because its h covers the open list. A combo at y
            // 100 with h 80 in a dialog 120 high passes, since 100 + 12 is within 120.
            const int h = c.kind == ui::ControlKind::ComboBox ? 12 : c.h;  // a combo's h is its open list
            EXPECT_LE(c.x + c.w, t.width) << c.id << " " << c.text;
            EXPECT_LE(c.y + h, t.height) << c.id << " " << c.text;
        }
    }
}

TEST(DialogTemplates, NoTripPointOnlyLetsOkBeUsed)
{
    const ui::DialogTemplate t = settings::CNotripoint::MakeTemplate();
    EXPECT_EQ(t.id, 165);
    EXPECT_TRUE(t.caption.empty());
    EXPECT_EQ(t.fontName, "MS Sans Serif");
    int labelsFound = 0;
    // Every control but OK must be disabled, and OK must be neither disabled nor hidden.
    for (const auto& c : t.controls) {
        if (c.id == ui::kIdOk)
            EXPECT_FALSE(c.Has(ui::kDisabled) || c.Has(ui::kHidden));
        else
            EXPECT_TRUE(c.Has(ui::kDisabled)) << c.id << " " << c.text;
        // Each match adds 1, so exactly two controls must carry one of the short labels, and
        // neither longer label may appear.
        labelsFound += c.text == "Relay" || c.text == "LED";
        EXPECT_NE(c.text, "Relay (K)");
        EXPECT_NE(c.text, "Red LED");
    }
    EXPECT_EQ(labelsFound, 2);

    // The behaviour is then driven on a live dialog: clicks and typing on the listed ids must
    // fail, Escape and the close box must not close it, and only OK ends it with the result kIdOk.
    ui::ScriptedPrompter prompter;
    settings::CNotripoint dialog;
    ui::DialogDriver d(dialog, prompter);
    ASSERT_TRUE(d.Open());
    for (int id : {1133, 1134, 1137, 1139, 1004})
        EXPECT_FALSE(d.Click(id) || d.Type(id, "1")) << id;
    EXPECT_FALSE(d.Escape());
    EXPECT_FALSE(d.CloseBox());
    EXPECT_TRUE(d.PressOk());
    EXPECT_EQ(d.Result(), ui::kIdOk);
}

}  // namespace
