#include "service/Outputsmulation.h"

#include <cmath>

#include "link/Messages.h"
#include "link/PortTable.h"
#include "service/Texts.h"
#include "ui/Clock.h"

namespace q318::service {

using namespace outsim;

namespace {

// The device needs a moment between the port opening and a service command.
constexpr int kActionDelayMs = 1000;

constexpr OutputBand kCurrentBand{-35.0f, 35.0f, texts::kCurrentBand, texts::kCurrentBandCaption};
constexpr OutputBand kVoltageBand{-30.0f, 30.0f, texts::kVoltageBand, texts::kVoltageBandCaption};

}  // namespace

const OutputBand& OutputBandFor(int current)
{
    return current ? kCurrentBand : kVoltageBand;
}

bool InOutputBand(double value, int current)
{
    const OutputBand& band = OutputBandFor(current);
    return std::isfinite(value) && band.lowest <= value && value <= band.highest;
}

ui::DialogTemplate COutputsmulation::MakeTemplate()
{
    using namespace ui;
    DialogTemplate t;
    t.id = kOutputsmulationTemplate;
    t.caption = texts::kOutputSimulationCaption;
    t.width = 250;
    t.height = 140;
    t.controls = {
        {kIdStatic, ControlKind::GroupBox, "Output 2", 7, 7, 113, 80},
        {kOut2Value, ControlKind::Edit, "", 17, 22, 50, 13},
        {kOut2Unit, ControlKind::Edit, "", 71, 22, 24, 13, kReadOnly},
        {kOut2Drive, ControlKind::Button, "Output2", 17, 42, 78, 14},
        {kOut2Current, ControlKind::CheckBox, "Current", 17, 66, 42, 10},
        {kOut2Voltage, ControlKind::CheckBox, "Voltage", 63, 66, 42, 10},
        {kIdStatic, ControlKind::GroupBox, "Output 1", 130, 7, 113, 80},
        {kOut1Value, ControlKind::Edit, "", 140, 22, 50, 13},
        {kOut1Unit, ControlKind::Edit, "", 194, 22, 24, 13, kReadOnly},
        {kOut1Drive, ControlKind::Button, "Output 1", 140, 42, 78, 14},
        {kOut1Current, ControlKind::CheckBox, "Current", 140, 66, 42, 10},
        {kOut1Voltage, ControlKind::CheckBox, "Voltage", 186, 66, 42, 10},
        {kIdStatic, ControlKind::GroupBox, "Relay ON-OFF", 7, 94, 113, 38},
        {kRelayOn, ControlKind::CheckBox, "ON", 22, 111, 30, 10},
        {kRelayOff, ControlKind::CheckBox, "OFF", 66, 111, 30, 10},
        {kIdOk, ControlKind::Button, "OK", 161, 96, 50, 14, kHidden | kDisabled},
        {kIdCancel, ControlKind::Button, "Exit", 161, 110, 50, 14},
    };
    // The value and unit fields sit in their output's group without a label of their own.
    t.SetAccessibleName(kOut2Value, "Output 2 value");
    t.SetAccessibleName(kOut2Unit, "Output 2 unit");
    t.SetAccessibleName(kOut1Value, "Output 1 value");
    t.SetAccessibleName(kOut1Unit, "Output 1 unit");
    return t;
}

COutputsmulation::COutputsmulation(ui::Prompter& prompter, ui::Clock& clock, link::SerialPortFactory factory)
    : ui::Dialog(MakeTemplate()), Link(prompter, clock, std::move(factory))
{
    BindFloat(kOut2Value, &Out2SimValue);
    BindFloat(kOut1Value, &Out1SimValue);
}

COutputsmulation::Output COutputsmulation::Out2()
{
    return {&Out2SimValue, &Out2SimCurrent, &Out2Simulated, 1, kOut2Current, kOut2Voltage, kOut2Unit};
}

COutputsmulation::Output COutputsmulation::Out1()
{
    return {&Out1SimValue, &Out1SimCurrent, &Out1Simulated, 2, kOut1Current, kOut1Voltage, kOut1Unit};
}

bool COutputsmulation::OnInitDialog()
{
    // The link's boxes go to whoever runs the dialog, like the dialog's own.
    Link.SetPrompter(Prompt());
    SessionFailed = false;
    ui::Dialog::OnInitDialog();

    // Relay off first. A port that cannot be opened now would fail every action, so the
    // dialog does not open at all (the port's message has been shown).
    if (!SwitchRelay(false)) {
        EndDialog(ui::kIdCancel);
        return true;
    }

    for (const Output& out : {Out2(), Out1()}) {
        CheckDlgButton(out.currentBox, true);
        CheckDlgButton(out.voltageBox, false);
        SetDlgItemText(out.unitBox, texts::kCurrentUnit);
    }
    // The boxes keep showing the values of the last opening until the members are written
    // back; a drive reads the boxes first.
    Out2SimValue = Out1SimValue = 0.0f;
    Out2Simulated = Out1Simulated = 0;
    Out2SimCurrent = Out1SimCurrent = 1;
    return true;
}

void COutputsmulation::OnCommand(int id, ui::Notification notification)
{
    if (notification != ui::Notification::Clicked)
        return;
    switch (id) {
    case kOut2Drive: Drive(Out2()); break;
    case kOut1Drive: Drive(Out1()); break;
    case kOut2Current: ChangeMode(Out2(), 1); break;
    case kOut2Voltage: ChangeMode(Out2(), 0); break;
    case kOut1Current: ChangeMode(Out1(), 1); break;
    case kOut1Voltage: ChangeMode(Out1(), 0); break;
    case kRelayOn: SwitchRelay(true); break;
    case kRelayOff: SwitchRelay(false); break;
    default: break;
    }
}

// OK is hidden and disabled; Enter does nothing here.
void COutputsmulation::OnOK() {}

// Esc and the close box leave as Exit does.
void COutputsmulation::OnCancel()
{
    Exit();
}

bool COutputsmulation::OpenLink()
{
    const std::string name = LinkPortName.empty() ? link::PortTable::ComName(LinkPort) : LinkPortName;
    if (link::Succeeded(Link.OpenPortName(name)))
        return true;
    SessionFailed = true;
    return false;
}

void COutputsmulation::NoteFailure(link::Result result)
{
    if (!link::Succeeded(result))
        SessionFailed = true;
}

link::Result COutputsmulation::Change(const std::string& command, std::span<const link::byte> frame,
                                      const std::string& detail,
                                      const std::function<link::Result(link::CComm&)>& exchange)
{
    return RunChange ? RunChange(command, frame, detail, exchange) : exchange(Link);
}

void COutputsmulation::Drive(const Output& out)
{
    *out.simulated = 1;
    const int output = out.channel == 1 ? 2 : 1;
    if (!OpenLink()) {
        // The end of simulation that Exit would send cannot be sent either.
        Prompt().Message(link::msg::kStillSimulating);
        Prompt().Status(texts::OutputNotDriven(output));
        EndDialog(ui::kIdCancel);
        return;
    }
    // A value box that does not hold a number has shown its message; the value it held
    // before must not be driven in its place.
    if (!UpdateData(true)) {
        SessionFailed = true;
        Prompt().Status(texts::OutputNotDriven(output));
        Link.ClosePort();
        return;
    }
    if (!InOutputBand(*out.value, *out.current)) {
        const OutputBand& band = OutputBandFor(*out.current);
        Prompt().Message(band.text, ui::Icon::None, ui::Buttons::Ok, band.caption);
        Prompt().Status(texts::OutputNotDriven(output));
        SessionFailed = true;
    } else {
        Link.GetClock().Sleep(kActionDelayMs);
        const float value = *out.value;
        const int current = *out.current;
        const link::byte channel = out.channel;
        const std::string detail =
            ui::Format("output %d: %.3f %s", channel == 1 ? 2 : 1, static_cast<double>(value), current ? "mA" : "V");
        const link::ServiceFrame frame = link::SimulateOutputFrame(value, current, channel);
        const link::Result result =
            Change("simulate-output", frame, detail, [&](link::CComm& l) { return l.SendService(frame); });
        NoteFailure(result);
        Prompt().Status(link::Succeeded(result) ? texts::OutputDriven(output, value, current != 0)
                                                : texts::OutputNotDriven(output));
    }
    Link.ClosePort();
}

void COutputsmulation::ChangeMode(const Output& out, int current)
{
    if (*out.simulated) {
        *out.simulated = 0;
        Prompt().Message(texts::kDipSwitch);
    }
    *out.current = current;
    CheckDlgButton(out.currentBox, current != 0);
    CheckDlgButton(out.voltageBox, current == 0);
    SetDlgItemText(out.unitBox, current ? texts::kCurrentUnit : texts::kVoltageUnit);
}

// The value boxes show the members again, discarding anything typed since the last drive.
bool COutputsmulation::SwitchRelay(bool on)
{
    CheckDlgButton(kRelayOn, on);
    CheckDlgButton(kRelayOff, !on);
    UpdateData(false);
    if (!OpenLink())
        return false;
    Link.GetClock().Sleep(kActionDelayMs);
    const link::byte state = on ? 1 : 0;
    const link::ServiceFrame frame = link::SetRelayFrame(state);
    const link::Result result =
        Change(on ? "relay on" : "relay off", frame, {}, [&](link::CComm& l) { return l.SendService(frame); });
    NoteFailure(result);
    Prompt().Status(link::Succeeded(result) ? texts::RelaySwitched(on) : texts::RelayNotSwitched(on));
    Link.ClosePort();
    return true;
}

void COutputsmulation::Exit()
{
    if (OpenLink()) {
        UpdateData(true);
        Link.GetClock().Sleep(kActionDelayMs);
        const link::ServiceFrame frame = link::EndSimulationFrame();
        const link::Result result =
            Change("end-simulation", frame, {}, [&](link::CComm& l) { return l.SendService(frame); });
        NoteFailure(result);
        Prompt().Status(link::Succeeded(result) ? texts::kSimulationEnded : texts::kSimulationNotEnded);
        Link.ClosePort();
    } else {
        Prompt().Message(link::msg::kStillSimulating);
        Prompt().Status(texts::kSimulationNotEnded);
    }
    EndDialog(ui::kIdCancel);
}

}  // namespace q318::service
