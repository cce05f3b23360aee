#pragma once
#include <functional>
#include <string>
#include <vector>

#include "service/SerialPortScan.h"
#include "ui/Dialog.h"

namespace q318::service {

inline constexpr int kComSelectTemplate = 148;
inline constexpr int kIdCom1 = 1041;  // COM2..COM4 follow
// Which device each COMn stands for, and the list to change it from.
inline constexpr int kIdComPath1 = 1301;  // read-only path of COM1; COM2..COM4 follow
inline constexpr int kIdPortDevice = 1305;

// The choice of the serial port every device command opens. The port chosen is not kept
// from one run to the next; which device a COMn stands for is kept by the host, which hears
// every change through OnMappingChanged.
class CComSelect : public ui::Dialog {
public:
    CComSelect();

    static ui::DialogTemplate MakeTemplate();

    int SelectedPort = 1;  // follows the radio buttons at once
    int ComPort = 1;       // taken over on OK only
    int GetPort() const { return ComPort; }

    // Where the ports present are looked for: empty for the system's own list (/dev on Linux,
    // the registry on Windows), or a device folder laid out as /dev is.
    std::string DeviceDirectory;
    // Called after COMn was mapped to another device; an empty path means its default again.
    std::function<void(int port, const std::string& path)> OnMappingChanged;

    // Paths behind the items of the device list, in list order; empty for the default.
    const std::vector<std::string>& DeviceChoices() const { return choices_; }

protected:
    bool OnInitDialog() override;
    void OnCommand(int id, ui::Notification notification) override;
    void OnOK() override;

private:
    void ShowSelectedPort();
    void ShowPaths();
    void FillDeviceList();
    void MapSelectedPort(int index);

    std::vector<SerialPortEntry> present_;
    std::vector<std::string> choices_;
};

}  // namespace q318::service
