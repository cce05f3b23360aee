/*
 * Lists the serial ports present on the system, each as a device path with a readable label. The
 * COM ports come from the SERIALCOMM device map, are rebuilt as names from their numbers, and are
 * sorted and deduplicated. Each is then labelled with the friendly name the Ports device class
 * gives for that name, or with the bare COM name when there is none.
 */
#include "service/SerialPortScan.h"

#include "io/WideText.h"
#include "link/PortTable.h"
#include "link/SerialPort.h"

#include <algorithm>
#include <map>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <setupapi.h>
#include <devguid.h>

namespace q318::service {

namespace {

// "COM7" -> "USB Serial Port (COM7)" for the ports of the Ports class that are present.
std::map<std::string, std::string> FriendlyNames()
{
    // Stays empty when the Ports class cannot be enumerated, so every port then keeps its COM name
    // as label.
    std::map<std::string, std::string> names;
    const HDEVINFO set = ::SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE)
        return names;
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    for (DWORD i = 0; ::SetupDiEnumDeviceInfo(set, i, &info); ++i) {
        // A device without a readable device key is skipped, not treated as an error.
        const HKEY key = ::SetupDiOpenDevRegKey(set, &info, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE)
            continue;
        wchar_t port[64] = {};
        // One wchar_t less than the zeroed buffer, so the value always ends in a terminator even
        // when the registry stores it without one.
        DWORD size = sizeof port - sizeof(wchar_t);
        DWORD type = 0;
        // Only a string PortName counts; any other value type leaves the device unnamed.
        const bool named = ::RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(port), &size) ==
                               ERROR_SUCCESS && type == REG_SZ;
        ::RegCloseKey(key);
        wchar_t friendly[256] = {};
        // The friendly name is only fetched for named devices, again keeping the last wchar_t free
        // as terminator.
        if (named && ::SetupDiGetDeviceRegistryPropertyW(set, &info, SPDRP_FRIENDLYNAME, nullptr,
                                                         reinterpret_cast<BYTE*>(friendly),
                                                         sizeof friendly - sizeof(wchar_t), nullptr))
            names[io::Narrow(port)] = io::Narrow(friendly);
    }
    ::SetupDiDestroyDeviceInfoList(set);
    return names;
}

}  // namespace

std::vector<SerialPortEntry> ListSystemSerialPorts()
{
    // SERIALCOMM lists every COM port present now, whatever its driver.
    std::vector<std::pair<int, std::string>> found;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) == ERROR_SUCCESS) {
        for (DWORD i = 0;; ++i) {
            wchar_t name[256];
            // The name length is given in characters, while the data size below is given in bytes.
            DWORD nameLength = static_cast<DWORD>(std::size(name));
            wchar_t data[64] = {};
            DWORD dataSize = sizeof data - sizeof(wchar_t);
            DWORD type = 0;
            const LONG r = ::RegEnumValueW(key, i, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data),
                                           &dataSize);
            if (r == ERROR_NO_MORE_ITEMS)
                break;
            if (r != ERROR_SUCCESS || type != REG_SZ)
                continue;
            const std::string com = io::Narrow(data);
            // Values whose data gives no positive COM number are dropped; the name is rebuilt from
            // the number, so each found name has one spelling.
            if (const int n = link::PortTable::ComNumber(com); n > 0)
                found.emplace_back(n, link::PortTable::ComName(n));
        }
        ::RegCloseKey(key);
    }
    // Pairs sort by number first, so "COM2" comes before "COM10"; unique then drops a port listed
    // twice.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    const auto friendly = FriendlyNames();
    std::vector<SerialPortEntry> ports;
    for (const auto& [n, com] : found) {
        const auto f = friendly.find(com);
        // Falls back to the COM name itself when no friendly name matched it.
        ports.push_back({link::SystemComPath(n), f != friendly.end() ? f->second : com});
    }
    return ports;
}

}  // namespace q318::service
