/*
 * Keeps the recent-file list, the device path stored for each COM port and the verify-after-write
 * switch in QSettings, either the user's native profile or a given INI file. The recent list lives
 * under numbered keys File1..File4, newest first. Every change to the list reads it whole, edits
 * it in memory and writes it back through WriteRecentFiles. Port paths live under the Ports group,
 * one key per COM name, and exist only while a path is stored. Sync pushes pending changes to
 * storage.
 */
#include "qt/AppProfile.h"

#include <algorithm>

#include <QFileInfo>
#include <QSettings>

#include "link/PortTable.h"

namespace q318::qt {

namespace {

const QString kRecentGroup = QStringLiteral("Recent File List");
const QString kPortGroup = QStringLiteral("Ports");

QString RecentKey(int n)
{
    // n = 2 gives "Recent File List/File2"; slots run 1..kRecentFiles.
    return kRecentGroup + QStringLiteral("/File") + QString::number(n);
}

QString PortKey(int port)
{
    // The key is the port's name from PortTable::ComName under the Ports group.
    return kPortGroup + QLatin1Char('/') + QString::fromStdString(link::PortTable::ComName(port));
}

std::string Absolute(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
}

}  // namespace

AppProfile::AppProfile()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, kOrganization,
                                            kApplication))
{
}

AppProfile::AppProfile(const QString& iniFile) : settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

AppProfile::~AppProfile() = default;

std::vector<std::string> AppProfile::RecentFiles() const
{
    std::vector<std::string> files;
    // An empty or missing slot is skipped, not treated as the end, so entries after a gap still
    // load.
    for (int n = 1; n <= kRecentFiles; ++n) {
        const QString value = settings_->value(RecentKey(n)).toString();
        if (!value.isEmpty())
            files.push_back(value.toStdString());
    }
    return files;
}

void AppProfile::WriteRecentFiles(const std::vector<std::string>& files)
{
    // Every slot is either written or removed, so a list that shrank leaves no stale FileN behind.
    for (int n = 1; n <= kRecentFiles; ++n) {
        if (n <= static_cast<int>(files.size()))
            settings_->setValue(RecentKey(n), QString::fromStdString(files[n - 1]));
        else
            settings_->remove(RecentKey(n));
    }
}

void AppProfile::AddRecentFile(const std::string& path)
{
    if (path.empty())
        return;
    const std::string full = Absolute(path);
    std::vector<std::string> files = RecentFiles();
    // Erasing first keeps each path once: adding c to [a, b, c, d] gives [c, a, b, d].
    std::erase(files, full);
    files.insert(files.begin(), full);
    // Adding e to a full [a, b, c, d] gives [e, a, b, c, d], cut to [e, a, b, c].
    if (files.size() > kRecentFiles)
        files.resize(kRecentFiles);
    WriteRecentFiles(files);
}

void AppProfile::RemoveRecentFile(const std::string& path)
{
    std::vector<std::string> files = RecentFiles();
    const auto before = files.size();
    // The path is matched both as given and in absolute form, so a caller may pass either; an
    // empty path is matched only as given.
    std::erase(files, path);
    if (!path.empty())
        std::erase(files, Absolute(path));
    // The settings are rewritten only when an entry actually went.
    if (files.size() != before)
        WriteRecentFiles(files);
}

int AppProfile::RemoveMissingRecentFiles()
{
    std::vector<std::string> files = RecentFiles();
    // isFile is false both for a missing path and for one that is now a directory.
    const auto removed = std::erase_if(
        files, [](const std::string& f) { return !QFileInfo(QString::fromStdString(f)).isFile(); });
    if (removed)
        WriteRecentFiles(files);
    return static_cast<int>(removed);
}

std::string AppProfile::PortPath(int port) const
{
    // Ports outside 1..kPorts read as having no stored path, without touching the settings.
    if (port < 1 || port > link::PortTable::kPorts)
        return {};
    return settings_->value(PortKey(port)).toString().toStdString();
}

void AppProfile::SetPortPath(int port, const std::string& path)
{
    if (port < 1 || port > link::PortTable::kPorts)
        return;
    // Removing the key rather than storing an empty string keeps the group holding only real
    // mappings.
    if (path.empty())
        settings_->remove(PortKey(port));
    else
        settings_->setValue(PortKey(port), QString::fromStdString(path));
}

void AppProfile::LoadPorts(link::PortTable& table) const
{
    // Only stored, non-empty paths are set, so other ports keep whatever the table already had.
    for (int port = 1; port <= link::PortTable::kPorts; ++port)
        if (const std::string path = PortPath(port); !path.empty())
            table.Set(port, path);
}

void AppProfile::SavePorts(const link::PortTable& table)
{
    // An unmapped port passes an empty path, which deletes its key.
    for (int port = 1; port <= link::PortTable::kPorts; ++port)
        SetPortPath(port, table.IsMapped(port) ? table.PathFor(port) : std::string{});
}

bool AppProfile::VerifyAfterWrite() const
{
    // A missing key reads as false.
    return settings_->value(QStringLiteral("Settings/VerifyAfterWrite"), false).toBool();
}

void AppProfile::SetVerifyAfterWrite(bool on)
{
    settings_->setValue(QStringLiteral("Settings/VerifyAfterWrite"), on);
}

void AppProfile::Sync()
{
    settings_->sync();
}

}  // namespace q318::qt
