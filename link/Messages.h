#pragma once

// The texts the link shows, exactly as the device family's users know them.
namespace q318::link::msg {

inline constexpr const char* kOpenFailed = "Error";
inline constexpr const char* kSetupFailed = "Serial Interface not available !! \n Can not open COMPORT !!";

inline constexpr const char* kVersionFormat = "EPROM(S/W) Version %d.";
inline constexpr const char* kVersionNoReply =
    "Connection between Vantor Q318-2 and PC is open\n\n           !!!  Make Sure\n\n"
    "            1.Serial Cable is connected.\n\n            2.Transducer is powered.\t\t\n\n";
// Also the service commands' connection text.
inline constexpr const char* kTransducerNoReply =
    "Connection between Vantor Transducer and PC is open\n\n           !!!  Make Sure\n\n"
    "            1.Serial Cable is connected.\n\n            2.Transducer is powered.\t\t\n\n";

inline constexpr const char* kConfigured = "Device Configured Successfully";
inline constexpr const char* kDownloadCommError = "Communication Error\n\n\tPlease Try Again";
inline constexpr const char* kDownloadNoReply =
    "Connection between Device and PC is open\n\n           !!!  Make Sure\n\n"
    "            1.Serial Cable is connected.\n\n            2.Trnasducer is powered.\t\t\n\n";

inline constexpr const char* kCommError = "Communication Error\n\tPlease Try Again";
inline constexpr const char* kUploadCalibration = "Transducer is in Calibration Mode\n\t\t 1.Reset Transducer ";
inline constexpr const char* kProbeCalibration = "Q318 is in Calibration Mode\n\t\t 1.Reset Q318 ";
inline constexpr const char* kUploadNoReply =
    "Connection between Vantor Transducer and PC is open\n\n               !!!  Make Sure\n\n"
    "           1.Serial Cable is connected.\n\n           2.Transducer is powered.\t\t\n\n";

inline constexpr const char* kServiceCalibration = "Transducer is in Calibration Mode.\nReset Transducer ";
inline constexpr const char* kAdjustCalibration = "Q318 is in Calibration Mode.\nReset Transducer ";
inline constexpr const char* kEndSimulationNoReply =
    "Connection between Transducer and PC is open\n\n           !!!  Make Sure\n\n"
    "            1.Serial Cable is connected.\n\n            2.Transducer is powered.\t\t\n\n";
inline constexpr const char* kStillSimulating =
    "You may need to reset Transducer \n as instruemnt is still in simulation mode.";

}  // namespace q318::link::msg
