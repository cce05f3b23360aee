#pragma once
#include <cstddef>
#include <string>

// The texts the document shows, exactly as the device family's users know them, and the
// explanations it adds where a file or a port lets it down.
namespace q318::document::msg {

inline constexpr const char* kAskSave = "Do you want to save current configuration ?";
inline constexpr const char* kWrongDevice =
    "Selected Device is not correct. Please select proper device and try again";
inline constexpr const char* kNotVeltFormat = "Not a Valid *.velt format";

// File dialogs.
inline constexpr const char* kFileExtension = "velt";
inline constexpr const char* kFileFilter = "*.velt";

inline std::string CannotOpenFile(const std::string& path)
{
    return "Cannot open the configuration file " + path + ".";
}
inline std::string CannotSaveFile(const std::string& path)
{
    return "Cannot save the configuration file " + path + ".";
}

// Progress while a device command works.
inline std::string WritingConfiguration(const std::string& port)
{
    return "Writing configuration on " + port + " ...";
}
inline std::string ReadingConfiguration(const std::string& port)
{
    return "Reading configuration from " + port + " ...";
}
inline std::string ReadingFirmwareVersion(const std::string& port)
{
    return "Reading firmware version from " + port + " ...";
}
// Before a service dialog opens; the dialog itself is no busy work.
inline std::string CheckingConnection(const std::string& port)
{
    return "Checking the connection on " + port + " ...";
}

// Why a file did not load or save.
inline constexpr const char* kFileTooShort = "The file is too short to be a configuration file.";
inline constexpr const char* kFileNotANumber = "The file holds a value that is not a number; nothing was loaded.";

inline std::string FileEndsEarly(std::size_t size, std::size_t expected)
{
    return "The file ends after " + std::to_string(size) + " of its " + std::to_string(expected) +
           " bytes; nothing was loaded.";
}
inline std::string FileTooLong(std::size_t atLeast, std::size_t expected)
{
    return "The file is longer than a configuration file (at least " + std::to_string(atLeast) +
           " bytes instead of " + std::to_string(expected) + "); nothing was loaded.";
}

}  // namespace q318::document::msg
