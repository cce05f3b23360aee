/*
 * Maps COM port numbers to device paths and parses COM names as people type them. The static
 * helpers work on names alone; an instance holds one optional override per port, guarded by a
 * mutex, and an empty slot means the backend's default path. Set stores only paths that differ
 * from the default, so IsMapped reports real changes and Resolve and PathFor always yield some
 * path.
 */
#include "link/PortTable.h"

#include "link/SerialPort.h"

#include <cctype>
#include <cstdlib>

namespace q318::link {

PortTable& PortTable::Global()
{
    // A function-local static: built on the first call, with initialization the language makes
    // thread-safe.
    static PortTable table;
    return table;
}

std::string PortTable::DefaultPath(int port)
{
    return SystemComPath(port);
}

int PortTable::ComNumber(const std::string& name)
{
    // Four to six characters leave room for one to three digits after "COM": "com12" gives 12,
    // while "COM" and "COM1a" give 0.
    if (name.size() < 4 || name.size() > 6)
        return 0;
    if (std::toupper(static_cast<unsigned char>(name[0])) != 'C' ||
        std::toupper(static_cast<unsigned char>(name[1])) != 'O' ||
        std::toupper(static_cast<unsigned char>(name[2])) != 'M')
        return 0;
    int n = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return 0;
        n = n * 10 + (name[i] - '0');
    }
    // "COM0" gives 0, the same as a name that is not a COM name; no upper bound is checked here.
    return n >= 1 ? n : 0;
}

std::string PortTable::ComName(int port)
{
    return "COM" + std::to_string(port);
}

std::optional<std::string> PortTable::ParseDeviceName(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    const bool comLike = text.size() >= 3 && text.find('/') == std::string::npos &&
                         std::toupper(static_cast<unsigned char>(text[0])) == 'C' &&
                         std::toupper(static_cast<unsigned char>(text[1])) == 'O' &&
                         std::toupper(static_cast<unsigned char>(text[2])) == 'M';
    if (!comLike)
        return text;
    const int n = ComNumber(text);
    // A COM-like name with no valid number also lands here: "COMPASS" and "COM5" give nothing,
    // since HighestComNumber is 4 on the POSIX backend.
    if (n < 1 || n > HighestComNumber())
        return std::nullopt;
    return ComName(n);
}

std::string PortTable::PathFor(int port) const
{
    std::lock_guard lock(mutex_);
    // A port outside 1..kPorts has no slot and falls through to the default, so port 7 gives
    // "/dev/ttyS6" on the POSIX backend.
    if (port >= 1 && port <= kPorts && paths_[port - 1])
        return *paths_[port - 1];
    return DefaultPath(port);
}

std::string PortTable::Resolve(const std::string& name) const
{
    const int n = ComNumber(name);
    return n ? PathFor(n) : name;
}

void PortTable::Set(int port, const std::string& path)
{
    if (port < 1 || port > kPorts)
        return;
    std::lock_guard lock(mutex_);
    // Storing the default would make IsMapped report a change that isn't there, so an empty or
    // default path clears the slot.
    if (path.empty() || path == DefaultPath(port))
        paths_[port - 1].reset();
    else
        paths_[port - 1] = path;
}

void PortTable::Reset(int port)
{
    Set(port, {});
}

void PortTable::ResetAll()
{
    std::lock_guard lock(mutex_);
    paths_.fill(std::nullopt);
}

bool PortTable::IsMapped(int port) const
{
    std::lock_guard lock(mutex_);
    return port >= 1 && port <= kPorts && paths_[port - 1].has_value();
}

void PortTable::LoadFromEnvironment()
{
    for (int port = 1; port <= kPorts; ++port) {
        const std::string var = "Q318_COM" + std::to_string(port);
        // An unset or empty variable leaves the port's entry as it was rather than resetting it.
        if (const char* value = std::getenv(var.c_str()); value && *value)
            Set(port, value);
    }
}

}  // namespace q318::link
