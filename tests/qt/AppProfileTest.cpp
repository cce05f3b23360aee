/*
 * Checks that AppProfile keeps the recent-file list, the port paths and the verify-after-write
 * switch in a settings file and gives them back to a later instance on the same file. Each test
 * builds a profile on an INI file inside its own temporary folder, changes it, and mostly calls
 * Sync before reopening, so what is checked is what reached the file. One test instead redirects
 * the native user-scope store into that folder to see the keys the default constructor writes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "link/PortTable.h"
#include "qt/AppProfile.h"

using namespace q318;

using qt::AppProfile;

namespace {

class AppProfileTest : public ::testing::Test {
protected:
    // QTemporaryDir removes its folder when the fixture is destroyed, so each test starts with an
    // empty profile.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
    void Touch(const char* name) const
    {
        QFile f(dir.filePath(name));
        // Opening for writing creates an empty file, which is enough for the file to count as
        // present.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString Ini() const { return dir.filePath("profile.ini"); }

    QTemporaryDir dir;
};

}  // namespace

TEST_F(AppProfileTest, RecentFilesKeepFourNewestFirstWithoutDuplicates)
{
    AppProfile settings(Ini());
    EXPECT_TRUE(settings.RecentFiles().empty());
    for (const char* name : {"a.velt", "b.velt", "c.velt", "d.velt", "e.velt"})
        settings.AddRecentFile(Path(name));
    // Five files were added but only four are kept, newest first, so a.velt has dropped off.
    EXPECT_EQ(settings.RecentFiles(),
              (std::vector<std::string>{Path("e.velt"), Path("d.velt"), Path("c.velt"), Path("b.velt")}));

    settings.AddRecentFile(Path("c.velt"));  // moves up, nothing falls off
    EXPECT_EQ(settings.RecentFiles(),
              (std::vector<std::string>{Path("c.velt"), Path("e.velt"), Path("d.velt"), Path("b.velt")}));

    // The same file named another way is the same entry.
    settings.AddRecentFile(dir.filePath("sub/../b.velt").toStdString());
    // sub/../b.velt resolves to the same file as b.velt, so b.velt moves to the front instead of
    // being added a second time.
    EXPECT_EQ(settings.RecentFiles(),
              (std::vector<std::string>{Path("b.velt"), Path("c.velt"), Path("e.velt"), Path("d.velt")}));

    settings.RemoveRecentFile(Path("e.velt"));
    EXPECT_EQ(settings.RecentFiles(), (std::vector<std::string>{Path("b.velt"), Path("c.velt"), Path("d.velt")}));

    // Another session on the same profile sees the list.
    settings.Sync();
    AppProfile again(Ini());
    EXPECT_EQ(again.RecentFiles(), settings.RecentFiles());
}

TEST_F(AppProfileTest, MissingRecentFilesAreDroppedOnRequest)
{
    AppProfile settings(Ini());
    Touch("kept.velt");
    Touch("alsokept.velt");
    for (const char* name : {"kept.velt", "gone.velt", "alsokept.velt", "vanished.velt"})
        settings.AddRecentFile(Path(name));
    EXPECT_EQ(settings.RecentFiles().size(), 4u);
    // gone.velt and vanished.velt were never created, so 2 are removed and the survivors keep
    // their newest-first order; a second call finds nothing left to remove.
    EXPECT_EQ(settings.RemoveMissingRecentFiles(), 2);
    EXPECT_EQ(settings.RecentFiles(), (std::vector<std::string>{Path("alsokept.velt"), Path("kept.velt")}));
    EXPECT_EQ(settings.RemoveMissingRecentFiles(), 0);
}

TEST_F(AppProfileTest, PortMappingRoundTrip)
{
    link::PortTable table;
    table.Set(1, "/tmp/q318sim-pty");
    table.Set(3, "/dev/ttyUSB0");
    table.Set(4, link::PortTable::DefaultPath(4));  // the default is no mapping
    {
        AppProfile settings(Ini());
        // Port 2 is written to the profile before SavePorts; because the table does not map port
        // 2, saving must delete that stale entry.
        settings.SetPortPath(2, "/dev/stale");
        settings.SavePorts(table);
        settings.Sync();
    }
    AppProfile settings(Ini());
    EXPECT_EQ(settings.PortPath(1), "/tmp/q318sim-pty");
    // Ports 2, 4 and 5 all read as empty: one removed, one set to its default path, one never set.
    EXPECT_EQ(settings.PortPath(2), "");  // unmapped in the table: removed from the profile
    EXPECT_EQ(settings.PortPath(3), "/dev/ttyUSB0");
    EXPECT_EQ(settings.PortPath(4), "");
    EXPECT_EQ(settings.PortPath(5), "");

    link::PortTable loaded;
    settings.LoadPorts(loaded);
    for (int port = 1; port <= link::PortTable::kPorts; ++port)
        EXPECT_EQ(loaded.PathFor(port), table.PathFor(port)) << port;
    EXPECT_FALSE(loaded.IsMapped(2));
}

TEST_F(AppProfileTest, ProfileLivesUnderTheApplicationsNames)
{
    // The native user-scope store is pointed at the temporary folder, so the default-constructed
    // profile writes there and not into the real user settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    {
        AppProfile settings;
        settings.AddRecentFile(Path("x.velt"));
        settings.SetPortPath(2, "/dev/ttyUSB1");
    }
    // The profile is read back through a separate QSettings under the organization and application
    // names, so the test checks the raw key layout, not the profile's own reader.
    QSettings raw(QSettings::NativeFormat, QSettings::UserScope, "Local AppWizard-Generated Applications", "Q318con");
    EXPECT_EQ(raw.value("Recent File List/File1").toString().toStdString(), Path("x.velt"));
    EXPECT_EQ(raw.value("Ports/COM2").toString(), "/dev/ttyUSB1");
}

TEST_F(AppProfileTest, VerifyAfterWriteIsOffUntilTurnedOnAndRemembered)
{
    {
        AppProfile settings(Ini());
        // A new profile reads false; after true has been synced, a reopened profile on the same
        // file reads true.
        EXPECT_FALSE(settings.VerifyAfterWrite());
        settings.SetVerifyAfterWrite(true);
        settings.Sync();
    }
    AppProfile again(Ini());
    EXPECT_TRUE(again.VerifyAfterWrite());
    again.SetVerifyAfterWrite(false);
    EXPECT_FALSE(again.VerifyAfterWrite());
}
