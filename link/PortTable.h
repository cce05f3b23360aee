#pragma once
#include <array>
#include <mutex>
#include <optional>
#include <string>

namespace q318::link {

// The system speaks of COM1..COM4; on Linux each stands for a device path. By default COMn is
// /dev/ttyS(n-1); the settings, the environment (Q318_COM1..Q318_COM4) or the command line
// can map it to another device, such as a USB adapter or the built-in simulator.
class PortTable {
public:
    static constexpr int kPorts = 4;

    static PortTable& Global();

    static std::string DefaultPath(int port);
    // "COM3" -> 3; 0 when the name is not a COM port name.
    static int ComNumber(const std::string& name);
    static std::string ComName(int port);
    // A device name as a person gives it: COM1..COM4 in any case (returned as "COM1".."COM4";
    // on Windows any COM port up to HighestComNumber()) or a device path (returned as it stands). Something that starts like a COM name but is
    // none of the four, and the empty name, give nothing, so that "COM5" is never taken for
    // a file in the working folder.
    static std::optional<std::string> ParseDeviceName(const std::string& text);

    std::string PathFor(int port) const;
    // A COM name resolves through the table; anything else is taken as a device path.
    std::string Resolve(const std::string& name) const;
    void Set(int port, const std::string& path);
    void Reset(int port);
    void ResetAll();
    bool IsMapped(int port) const;  // differs from the default
    void LoadFromEnvironment();

private:
    mutable std::mutex mutex_;
    std::array<std::optional<std::string>, kPorts> paths_{};
};

}  // namespace q318::link
