/*
 * Keeps every text the link puts in a box or a log as a constant, plus small builders that splice
 * a device path, group name or system reason into the port-failure details. Their wording,
 * spacing, tabs and line breaks are part of what appears on screen, so any edit here changes a box
 * that people see.
 */
#pragma once
#include <string>

// The texts the link shows, exactly as the device family's users know them.
namespace q318::link::msg {

// The name OpenPort gives a port number.
inline constexpr const char* kComNameFormat = "COM%1d";
// The short text of the box for a port that will not open; the detail text from the builders below
// goes with it.
inline constexpr const char* kOpenFailed = "Error";
inline constexpr const char* kSetupFailed = "Serial Interface not available !! \n Can not open COMPORT !!";

// The version box is the major text with the minor one appended: "EPROM(S/W) Version 3.2".
inline constexpr const char* kVersionFormat = "EPROM(S/W) Version %d.";
inline constexpr const char* kVersionMinorFormat = "%d";
// The no-reply texts below differ in the device they name and in the indentation of their lines.
// Each is its own constant, so editing one leaves the other commands' boxes unchanged.
inline constexpr const char* kVersionNoReply =
    "Connection between Vantor Q318-2 and PC is open\n\n           !!!  Make Sure\n\n"
    "            1.Serial Cable is connected.\n\n            2.Transducer is powered.\t\t\n\n";
// Also the service commands' connection text.
inline constexpr const char* kTransducerNoReply =
    "Connection between Vantor Transducer and PC is open\n\n           !!!  Make Sure\n\n"
    "            1.Serial Cable is connected.\n\n            2.Transducer is powered.\t\t\n\n";

inline constexpr const char* kConfigured = "Device Configured Successfully";
// Unlike kCommError, this text has a blank line between its two lines.
inline constexpr const char* kDownloadCommError = "Communication Error\n\n\tPlease Try Again";
inline constexpr const char* kDownloadNoReply =
    "Connection between Device and PC is open\n\n           !!!  Make Sure\n\n"
    "            1.Serial Cable is connected.\n\n            2.Trnasducer is powered.\t\t\n\n";

inline constexpr const char* kCommError = "Communication Error\n\tPlease Try Again";
// The upload text names the transducer; the probe text names the Q318, and both number their
// single reset step.
inline constexpr const char* kUploadCalibration = "Transducer is in Calibration Mode\n\t\t 1.Reset Transducer ";
inline constexpr const char* kProbeCalibration = "Q318 is in Calibration Mode\n\t\t 1.Reset Q318 ";
inline constexpr const char* kUploadNoReply =
    "Connection between Vantor Transducer and PC is open\n\n               !!!  Make Sure\n\n"
    "           1.Serial Cable is connected.\n\n           2.Transducer is powered.\t\t\n\n";

// The adjust text keeps the Q318 name in its first line but asks to reset the transducer.
inline constexpr const char* kServiceCalibration = "Transducer is in Calibration Mode.\nReset Transducer ";
inline constexpr const char* kAdjustCalibration = "Q318 is in Calibration Mode.\nReset Transducer ";
inline constexpr const char* kEndSimulationNoReply =
    "Connection between Transducer and PC is open\n\n           !!!  Make Sure\n\n"
    "            1.Serial Cable is connected.\n\n            2.Transducer is powered.\t\t\n\n";
// A reminder that the device may still be simulating its outputs and could need a reset.
inline constexpr const char* kStillSimulating =
    "You may need to reset Transducer \n as instruemnt is still in simulation mode.";

// Why a port did not open or set up: the details under the "Error" and set-up boxes.
inline constexpr const char* kUsualPortGroup = "usually dialout";
// Shown as it stands when SpeedFor has no setting for the requested baud rate.
inline constexpr const char* kUnsupportedBaud = "Unsupported baud rate.";
// The detail for ENOENT, ENXIO and ENODEV from open.
inline std::string PortDoesNotExist(const std::string& device)
{
    return device + " does not exist.";
}
// The detail when joining the owning group would grant access. `group` is the group's name, its
// number when it has no name, or kUsualPortGroup when the device cannot be stat'ed.
inline std::string PortPermissionDenied(const std::string& device, const std::string& group)
{
    return "Permission denied on " + device + ". Add your user to the group that owns the port (" + group +
           ") and log in again.";
}
// The detail when the group lacks read or write permission, is group 0, or already holds the user,
// so joining it would change nothing.
inline std::string PortGroupWouldNotHelp(const std::string& device, const std::string& group)
{
    return "Permission denied on " + device + ". Joining its group (" + group +
           ") would not help; ask the administrator for access to the port.";
}
// The detail for EBUSY and EWOULDBLOCK, which covers a lock refused by flock.
inline std::string PortInUse(const std::string& device)
{
    return device + " is in use by another program.";
}
// The detail when tcgetattr fails on an opened device, which then is not a terminal.
inline std::string NotASerialPort(const std::string& device)
{
    return device + " is not a serial port.";
}
// The fallback detail; `reason` is strerror's text, for example "/dev/ttyS0: Input/output error".
inline std::string PortSystemError(const std::string& device, const std::string& reason)
{
    return device + ": " + reason;
}

// Describe(Result): for logs and the command-line tool, never shown in a box.
inline constexpr const char* kResultOk = "ok";
inline constexpr const char* kResultCannotOpen = "the port cannot be opened";
inline constexpr const char* kResultCannotSetUp = "the port cannot be set up";
inline constexpr const char* kResultNoReply = "no reply";
inline constexpr const char* kResultCorruptReply = "corrupt reply";
inline constexpr const char* kResultRefused = "the device refused the request";
inline constexpr const char* kResultCalibrationMode = "the device is in calibration mode";
inline constexpr const char* kResultUnexpectedReply = "unexpected reply";

}  // namespace q318::link::msg
