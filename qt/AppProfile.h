#pragma once
#include <memory>
#include <string>
#include <vector>

#include <QString>

class QSettings;

namespace q318::link {
class PortTable;
}

namespace q318::qt {

// The application's profile: the recent-file list and the device path behind each COM port.
// Kept under the organisation "Local AppWizard-Generated Applications", application "Q318con".
class AppProfile {
public:
    static constexpr int kRecentFiles = 4;
    static constexpr const char* kOrganization = "Local AppWizard-Generated Applications";
    static constexpr const char* kApplication = "Q318con";

    AppProfile();
    // An INI file instead of the user's profile (tests, portable installs).
    explicit AppProfile(const QString& iniFile);
    ~AppProfile();
    AppProfile(const AppProfile&) = delete;
    AppProfile& operator=(const AppProfile&) = delete;

    // Newest first, absolute paths.
    std::vector<std::string> RecentFiles() const;
    // Puts the file at the top; an entry already listed moves up; the oldest falls off.
    void AddRecentFile(const std::string& path);
    void RemoveRecentFile(const std::string& path);
    // Drops entries whose file no longer exists; returns how many went.
    int RemoveMissingRecentFiles();

    // Device path stored for COMn (1..4); empty when none is stored.
    std::string PortPath(int port) const;
    // Stores the path for COMn; an empty path removes the mapping.
    void SetPortPath(int port, const std::string& path);
    // Stored mappings into the table (ports without one keep their entry).
    void LoadPorts(link::PortTable& table) const;
    // The table's mappings into the profile; ports on their default path are removed.
    void SavePorts(const link::PortTable& table);

    // Configuration > Verify after Write; off until the person turns it on.
    bool VerifyAfterWrite() const;
    void SetVerifyAfterWrite(bool on);

    void Sync();

private:
    void WriteRecentFiles(const std::vector<std::string>& files);

    std::unique_ptr<QSettings> settings_;
};

}  // namespace q318::qt
