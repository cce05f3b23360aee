#pragma once
#include <functional>
#include <span>
#include <string>

#include "link/Comm.h"
#include "ui/Dialog.h"

namespace q318::service {

inline constexpr int kOutputsmulationTemplate = 135;

// Control ids of the output simulation dialog.
namespace outsim {
inline constexpr int kOut2Value = 1004, kOut2Unit = 1005, kOut2Drive = 1116;
inline constexpr int kOut2Current = 1122, kOut2Voltage = 1121;
inline constexpr int kOut1Value = 1006, kOut1Unit = 1007, kOut1Drive = 1195;
inline constexpr int kOut1Current = 1260, kOut1Voltage = 1261;
inline constexpr int kRelayOn = 1231, kRelayOff = 1232;
}  // namespace outsim

// The band a simulated output value must lie in, both limits included, and the box that
// refuses a value outside it. The dialog and q318cli share it.
struct OutputBand {
    float lowest;
    float highest;
    const char* text;
    const char* caption;
};
const OutputBand& OutputBandFor(int current);
// lowest <= value <= highest; a value that is not a finite number is never in the band.
bool InOutputBand(double value, int current);

// Drives either analogue output to a typed value and switches the relay, through a link of
// its own that is opened for each action only. Lives with the document, so the values typed
// last are shown again at the next opening.
class COutputsmulation : public ui::Dialog {
public:
    COutputsmulation(ui::Prompter& prompter, ui::Clock& clock,
                     link::SerialPortFactory factory = link::MakeSystemSerialPort);

    static ui::DialogTemplate MakeTemplate();

    int LinkPort = 1;          // COM port number, set by the document before each opening
    std::string LinkPortName;  // a COM name or device path that overrides LinkPort when set
    link::CComm Link;          // the dialog's own link

    // Runs each exchange that changes the device; the document sets it so that they join
    // the device log. Unset, the exchange just runs.
    using ChangeRunner = std::function<link::Result(const std::string& command, std::span<const link::byte> frame,
                                                    const std::string& detail,
                                                    const std::function<link::Result(link::CComm&)>& exchange)>;
    ChangeRunner RunChange;

    float Out2SimValue = 0.0f;
    float Out1SimValue = 0.0f;
    int Out2SimCurrent = 1;
    int Out1SimCurrent = 1;
    int Out2Simulated = 0;
    int Out1Simulated = 0;

    // Whether anything went wrong since the dialog opened: a port that could not be opened,
    // a device that did not acknowledge, or a value that was refused.
    bool SessionFailed = false;

protected:
    bool OnInitDialog() override;
    void OnCommand(int id, ui::Notification notification) override;
    void OnOK() override;
    void OnCancel() override;

private:
    struct Output {
        float* value;
        int* current;
        int* simulated;
        link::byte channel;
        int currentBox, voltageBox, unitBox;
    };
    Output Out2();
    Output Out1();

    bool OpenLink();
    link::Result Change(const std::string& command, std::span<const link::byte> frame, const std::string& detail,
                        const std::function<link::Result(link::CComm&)>& exchange);
    void Drive(const Output& out);
    void ChangeMode(const Output& out, int current);
    bool SwitchRelay(bool on);  // false when the port could not be opened
    void Exit();
    void NoteFailure(link::Result result);
};

}  // namespace q318::service
