#pragma once

// Command and resource ids of the application shell. The numbers are those the menus,
// accelerators and toolbar have always carried; keep them.
namespace q318::app {

// Resources.
inline constexpr int IDR_MAINFRAME = 128;  // menu, accelerators, toolbar, frame title
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDB_ABOUT = 182;      // the about box's picture

// Document commands.
inline constexpr int ID_NEW_FILE = 32814;
inline constexpr int ID_OPEN_FILE = 32803;
inline constexpr int ID_SAVE_FILE = 32804;
inline constexpr int ID_COM_PORT = 32798;
inline constexpr int ID_DEVICE = 32816;
inline constexpr int ID_WRITE_CONFIGURATION = 32774;
inline constexpr int ID_READ_CONFIGURATION = 32802;
inline constexpr int ID_READ_FIRMWARE_VERSION = 32773;
inline constexpr int ID_PARAMETER_SETTINGS = 32775;
inline constexpr int ID_TRIP_POINT = 32776;
inline constexpr int ID_OUTPUT_SIMULATION = 32788;
inline constexpr int ID_ADJUSTMENT_ZERO_SPAN = 32805;
inline constexpr int ID_INTERFACE_SERIAL = 32825;
inline constexpr int ID_INTERFACE_MODBUS = 32826;
// Compare and verify against the device, and the device log.
inline constexpr int ID_COMPARE_WITH_DEVICE = 32830;
inline constexpr int ID_VERIFY_AFTER_WRITE = 32831;
inline constexpr int ID_VIEW_DEVICE_LOG = 32832;
inline constexpr int ID_CTRL_I = 32796;  // the frame swallows it
inline constexpr int ID_CTRL_A = 32797;  // nobody handles it

// Framework commands.
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_FILE_PRINT_DIRECT = 57608;
inline constexpr int ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_HELP_INDEX = 57667;
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;

// Texts.
inline constexpr const char* kFrameTitle = "Configuration Software for Vantor Q318-II and Tap Position transducer";
inline constexpr const char* kIdleMessage = "Ready";

}  // namespace q318::app
