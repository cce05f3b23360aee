// termios backend: real ports, USB adapters and pseudo-terminals.
#include "link/SerialPort.h"

#include "link/Messages.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace q318::link {
namespace {

using Clock = std::chrono::steady_clock;

std::int64_t MsBetween(Clock::time_point from, Clock::time_point to)
{
    // Truncates to whole milliseconds.
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

speed_t SpeedFor(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    // B0 marks an unsupported rate; Open checks for it and refuses the port.
    default: return B0;
    }
}

}  // namespace

// Joining the port's group gives access only when the group may read and write it, the group
// is not root's own, and the user is not in it already.
static bool GroupMembershipWouldHelp(const struct stat& st)
{
    if ((st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP) || st.st_gid == 0)
        return false;
    if (::getegid() == st.st_gid)
        return false;
    // With a size of 0, getgroups returns only the count of supplementary groups; the second call
    // fills the vector, and the loop uses what it actually got.
    const int n = ::getgroups(0, nullptr);
    if (n > 0) {
        std::vector<gid_t> groups(static_cast<std::size_t>(n));
        const int got = ::getgroups(n, groups.data());
        for (int i = 0; i < got; ++i)
            if (groups[static_cast<std::size_t>(i)] == st.st_gid)
                return false;
    }
    return true;
}

std::string OpenFailureReason(const std::string& device, int err)
{
    switch (err) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
        return msg::PortDoesNotExist(device);
    case EACCES:
    case EPERM: {
        struct stat st {};
        // When the device cannot be stat'ed there is no owning group to name, so the usual group
        // is suggested.
        if (::stat(device.c_str(), &st) != 0)
            return msg::PortPermissionDenied(device, msg::kUsualPortGroup);
        const struct group* g = ::getgrgid(st.st_gid);
        // A group with no entry in the group database is named by its number.
        const std::string name = g ? g->gr_name : std::to_string(st.st_gid);
        if (GroupMembershipWouldHelp(st))
            return msg::PortPermissionDenied(device, name);
        return msg::PortGroupWouldNotHelp(device, name);
    }
    case EBUSY:
    case EWOULDBLOCK:
        return msg::PortInUse(device);
    default:
        return msg::PortSystemError(device, std::strerror(err));
    }
}

namespace {

// One termios descriptor, opened exclusively and in raw non-blocking mode; Read and Write do their
// own waiting with poll and deadlines.
class PosixSerialPort final : public SerialPort {
public:
    ~PosixSerialPort() override { Close(); }

    OpenResult Open(const std::string& device, int baud, int parity, int stopBits) override
    {
        // Closing first lets one object be reopened on another device without leaking the old
        // descriptor.
        Close();
        // O_NONBLOCK keeps open from waiting on modem lines and makes read and write return
        // EAGAIN, which the poll loops below handle.
        const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return {Result::CannotOpen, OpenFailureReason(device, errno)};
        // No sharing: a second opener, in this or another program, is refused.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            // flock reports a held lock as EWOULDBLOCK; mapping it to EBUSY gives the "in use"
            // text.
            return {Result::CannotOpen, OpenFailureReason(device, err == EWOULDBLOCK ? EBUSY : err)};
        }
        // Stored before the remaining set-up steps so that each failure path's Close releases the
        // descriptor and its lock.
        fd_ = fd;
        termios tio{};
        if (::tcgetattr(fd, &tio) != 0) {
            Close();
            return {Result::CannotSetUp, msg::NotASerialPort(device)};
        }
        ::ioctl(fd, TIOCEXCL);
        const speed_t speed = SpeedFor(baud);
        if (speed == B0) {
            Close();
            return {Result::CannotSetUp, msg::kUnsupportedBaud};
        }
        ::cfmakeraw(&tio);
        // After cfmakeraw the line is set to 8 data bits, receiver on, modem control ignored, no
        // hardware flow control. Parity 1 is odd, 2 is even, anything else is none; stop bits 2
        // gives two, anything else one.
        tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
        tio.c_cflag |= CS8 | CREAD | CLOCAL;
        if (parity == 1)
            tio.c_cflag |= PARENB | PARODD;
        else if (parity == 2)
            tio.c_cflag |= PARENB;
        if (stopBits == 2)
            tio.c_cflag |= CSTOPB;
        tio.c_iflag &= ~(IXON | IXOFF | IXANY);
        // VMIN and VTIME at 0 make read return at once with whatever has arrived; Read does the
        // waiting with poll.
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        ::cfsetispeed(&tio, speed);
        ::cfsetospeed(&tio, speed);
        if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
            const int err = errno;
            Close();
            return {Result::CannotSetUp, msg::PortSystemError(device, std::strerror(err))};
        }
        // DTR on while open; RTS only while sending. Pseudo-terminals have no modem lines.
        int bits = TIOCM_DTR;
        ::ioctl(fd, TIOCMBIS, &bits);
        bits = TIOCM_RTS;
        ::ioctl(fd, TIOCMBIC, &bits);
        ::tcflush(fd, TCIOFLUSH);
        // Input and output are flushed just before this, so bytes left from an earlier session are
        // not read as a reply.
        return {};
    }

    void Close() override
    {
        if (fd_ >= 0) {
            // The exclusive flag outlives this descriptor while anyone else holds the
            // terminal (a simulator does), so give it back before closing.
            ::ioctl(fd_, TIOCNXCL);
            ::close(fd_);
            // Resetting to -1 makes Close idempotent; the destructor, Open and the failure paths
            // all call it.
            fd_ = -1;
        }
    }

    bool IsOpen() const override { return fd_ >= 0; }

    void DiscardInput() override
    {
        if (fd_ >= 0)
            ::tcflush(fd_, TCIFLUSH);
    }

    std::size_t Write(const std::uint8_t* data, std::size_t n) override
    {
        if (fd_ < 0)
            return 0;
        // RTS is raised for the whole transmission and dropped after tcdrain, once the last byte
        // has left the line.
        int rts = TIOCM_RTS;
        ::ioctl(fd_, TIOCMBIS, &rts);
        std::size_t done = 0;
        // A stuck output (flow control, unplugged adapter) must not hang the caller.
        const auto deadline = Clock::now() + std::chrono::milliseconds(1000 + 10 * n);
        while (done < n) {
            const ssize_t w = ::write(fd_, data + done, n - done);
            if (w > 0) {
                done += static_cast<std::size_t>(w);
                continue;
            }
            // EAGAIN, EINTR or a zero-byte write mean "try again": wait with poll until the port
            // is writable or the deadline passes. Any other error ends the loop.
            if (w < 0 && errno != EAGAIN && errno != EINTR)
                break;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                break;
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, static_cast<int>(left));
        }
        ::tcdrain(fd_);
        ::ioctl(fd_, TIOCMBIC, &rts);
        // May be less than n when the deadline passed or write failed; the caller has to compare
        // it with n.
        return done;
    }

    std::size_t Read(std::uint8_t* data, std::size_t n) override
    {
        if (fd_ < 0 || n == 0)
            return 0;
        const auto start = Clock::now();
        auto lastByte = start;
        std::size_t got = 0;
        while (true) {
            const auto now = Clock::now();
            // ReadWaitLeftMs decides how much longer to wait from the bytes wanted and got, the
            // total elapsed time and the time since the last byte; the loop ends when it returns 0
            // or less.
            const std::int64_t left = ReadWaitLeftMs(n, got, MsBetween(start, now), MsBetween(lastByte, now));
            if (left <= 0)
                break;
            pollfd p{fd_, POLLIN, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(left));
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            // A poll timeout goes back to the top so that the remaining wait is worked out again
            // rather than ending the read at once.
            if (ready == 0)
                continue;
            if (p.revents & (POLLERR | POLLNVAL))
                break;
            const ssize_t r = ::read(fd_, data + got, n - got);
            if (r > 0) {
                got += static_cast<std::size_t>(r);
                lastByte = Clock::now();
            } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
                // Hang-up: the other end went away; nothing more will come.
                break;
            }
        }
        // Fewer than n bytes come back on timeout, error or hang-up; zero means nothing arrived.
        return got;
    }

private:
    int fd_ = -1;
};

}  // namespace

std::unique_ptr<SerialPort> MakeSystemSerialPort()
{
    return std::make_unique<PosixSerialPort>();
}

std::string SystemComPath(int port)
{
    // Port 1 is /dev/ttyS0 and port 3 is /dev/ttyS2.
    return "/dev/ttyS" + std::to_string(port - 1);
}

int HighestComNumber()
{
    // ParseDeviceName rejects COM names above this number, so this backend accepts COM1..COM4
    // only.
    return 4;
}

}  // namespace q318::link
