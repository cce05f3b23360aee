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
    struct stat st {};
    ASSERT_EQ(::stat(port.c_str(), &st), 0);
    const group* owner = ::getgrgid(st.st_gid);
    ASSERT_NE(owner, nullptr);

    struct Case {
        int err;
        std::string says;
    } cases[] = {
        {ENOENT, port + " does not exist."},
        {EBUSY, port + " is in use by another program."},
        {EACCES, "Permission denied on " + port + ". Add your user to the group that owns the port (" +
                     owner->gr_name + ") and log in again."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(link::OpenFailureReason(port, c.err), c.says) << c.err;
    // A device that is gone cannot name its group.
    EXPECT_NE(link::OpenFailureReason(dir.File("gone"), EACCES).find("(usually dialout)"), std::string::npos);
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
