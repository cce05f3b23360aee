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
