#pragma once
#include <string>
#include <vector>

namespace q318::service {

struct SerialPortEntry {
    std::string path;  // what to open; a stable by-id name for USB adapters
    std::string text;  // what the person sees in the list
};

// The serial ports present under devDir ("/dev" on a real system; a fake tree in tests):
// the stable names of USB adapters in serial/by-id first, then the ttyUSB*, ttyACM* and ttyS*
// nodes that exist, each device once (a node reached through a by-id name is not listed again).
// Never throws; an unreadable directory simply contributes nothing.
std::vector<SerialPortEntry> ListSerialPorts(const std::string& devDir = "/dev");

// The ports present on this system: ListSerialPorts("/dev") on Linux (PosixSerialPortList.cpp);
// on Windows the COM ports the registry lists as present, in number order, each with its
// friendly name where the system knows one (Win32SerialPortList.cpp).
std::vector<SerialPortEntry> ListSystemSerialPorts();

}  // namespace q318::service
