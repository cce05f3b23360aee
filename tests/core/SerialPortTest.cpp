#include <gtest/gtest.h>

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>

#include "link/SerialPort.h"
#include "support/TempDir.h"

using namespace q318;

TEST(OpenFailureReason, SaysWhatThePersonCanDo)
{
    testsupport::TempDir dir;
    const std::string port = dir.File("ttyUSB9");
    testsupport::TempDir::Write(port, {});

    struct Case {
        int err;
        std::string says;
    } cases[] = {
        {ENOENT, port + " does not exist."},
        {EBUSY, port + " is in use by another program."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(link::OpenFailureReason(port, c.err), c.says) << c.err;
    // A device that is gone cannot name its group.
    EXPECT_NE(link::OpenFailureReason(dir.File("gone"), EACCES).find("(usually dialout)"), std::string::npos);
}

// The group is named as the way in only when joining it gives access: the group may read and
// write the port, it is not root's group, and the user is not in it already.
TEST(OpenFailureReason, NamesAGroupOnlyWhenJoiningItHelps)
{
    testsupport::TempDir dir;
    const std::string port = dir.File("ttyUSB9");
    testsupport::TempDir::Write(port, {});
    struct stat st {};
    ASSERT_EQ(::stat(port.c_str(), &st), 0);
    const group* own = ::getgrgid(st.st_gid);
    ASSERT_NE(own, nullptr);
    const std::string ownName = own->gr_name;
    const std::string noHelp = ") would not help; ask the administrator for access to the port.";

    // The user's own group, or a port its group may not write: joining changes nothing.
    ::chmod(port.c_str(), 0660);
    EXPECT_EQ(link::OpenFailureReason(port, EACCES), "Permission denied on " + port + ". Joining its group (" + ownName + noHelp);
    ::chmod(port.c_str(), 0600);
    EXPECT_EQ(link::OpenFailureReason(port, EPERM), "Permission denied on " + port + ". Joining its group (" + ownName + noHelp);

    // A port of another group that may use it (only root can set that up here).
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another group needs root";
    const group* dialout = ::getgrnam("dialout");
    const gid_t other = dialout ? dialout->gr_gid : 20;
    const std::string otherName = dialout ? "dialout" : (::getgrgid(20) ? ::getgrgid(20)->gr_name : "20");
    ASSERT_EQ(::chown(port.c_str(), 0, other), 0);
    ::chmod(port.c_str(), 0660);
    EXPECT_EQ(link::OpenFailureReason(port, EACCES), "Permission denied on " + port +
                                                         ". Add your user to the group that owns the port (" +
                                                         otherName + ") and log in again.");
    // Root's own group is never advice.
    ASSERT_EQ(::chown(port.c_str(), 0, 0), 0);
    EXPECT_NE(link::OpenFailureReason(port, EACCES).find(noHelp), std::string::npos);
}

// The one read time-out rule that the termios backend and the tests' in-memory line share.
TEST(ReadTimeoutRule, TotalPerByteAndIntervalAfterTheFirstByte)
{
    using link::ReadWaitLeftMs;
    EXPECT_EQ(link::ReadTotalTimeoutMs(6), 700);
    EXPECT_EQ(link::ReadTotalTimeoutMs(103), 10400);
    struct Case {
        std::size_t wanted, got;
        std::int64_t sinceStart, sinceLast, left;
    } cases[] = {
        {6, 0, 0, 0, 700},       // nothing yet: the whole total
        {6, 0, 650, 650, 50},    // no interval rule before the first byte
        {6, 0, 700, 700, 0},     // the total has run out
        {6, 0, 900, 900, 0},
        {6, 3, 200, 0, 100},     // a byte just came: 100 ms for the next
        {6, 3, 200, 60, 40},
        {6, 3, 200, 100, 0},     // the pause ends the read
        {6, 5, 650, 0, 50},      // the total still bounds the interval
        {6, 6, 10, 0, 0},        // complete
        {103, 0, 150, 150, 10250},
        {103, 22, 30, 30, 70},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadWaitLeftMs(c.wanted, c.got, c.sinceStart, c.sinceLast), c.left)
            << c.wanted << " " << c.got << " " << c.sinceStart << " " << c.sinceLast;
}
