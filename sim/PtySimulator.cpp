/*
 * Runs a Device behind a pseudo-terminal so that a host can open it like a serial port. Start
 * opens the master, keeps its own descriptor of the terminal side, sets raw 2400 baud and packet
 * mode, creates a wake pipe and an optional symlink and log, then starts Run on a thread. Run
 * polls the master and the wake pipe, feeds data to the device and queues the replies with due
 * times. It drops partial requests when the host flushes or goes quiet, and writes queued bytes
 * once they are due. Stop sets stop_, wakes the poll through the pipe, joins the thread and calls
 * CloseAll. lifeMutex_ serialises Start, Stop and the path accessors, and Run takes deviceMutex_
 * around every device_ call.
 */
#include "sim/PtySimulator.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace q318::sim {

namespace {

using SteadyClock = std::chrono::steady_clock;

std::string Errno(const char* what)
{
    // errno is read when this is called, so it must come straight after the failing call; the fail
    // lambda gets the text before it calls CloseAll.
    return std::string(what) + ": " + std::strerror(errno);
}

// Queued bytes that must not be written before due; Run keeps due times non-decreasing, so the
// front is always the next to go.
struct Outgoing {
    SteadyClock::time_point due;
    std::vector<byte> bytes;
};

// Returns a poll timeout: 0 for a time already past, otherwise ms + 1 capped at INT_MAX; for
// example, 3 ms left gives 4.
int MsUntil(SteadyClock::time_point t)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t - SteadyClock::now()).count();
    if (ms <= 0)
        return 0;
    // Round up so the wake-up is not a hair early and spins once more.
    return static_cast<int>(std::min<long long>(ms + 1, INT_MAX));
}

}  // namespace

PtySimulator::PtySimulator(SimulatorOptions options)
    : options_(std::move(options)), device_(options_.device), pace_(options_.pace)
{
}

PtySimulator::~PtySimulator()
{
    Stop();
}

bool PtySimulator::Start(std::string* error)
{
    std::lock_guard life(lifeMutex_);
    // A second Start while the thread runs succeeds without doing anything.
    if (thread_.joinable())
        return true;
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        // Everything opened so far is closed on any failure, so Start can be tried again.
        CloseAll();
        return false;
    };

    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0)
        return fail(Errno("posix_openpt"));
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        return fail(Errno("grantpt/unlockpt"));
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0)
        return fail(Errno("ptsname"));
    slavePath_ = name;
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

    // Our own descriptor of the terminal: while it is open the terminal never hangs up,
    // whatever the host does with its own.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0)
        return fail(Errno(name));
    termios tio{};
    if (::tcgetattr(slave_, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B2400);
        ::cfsetospeed(&tio, B2400);
        ::tcsetattr(slave_, TCSANOW, &tio);
    }
    // Packet mode tells us when the host flushes the port, which it does on every open.
    int on = 1;
    ::ioctl(master_, TIOCPKT, &on);

    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        return fail(Errno("pipe"));

    if (!options_.linkPath.empty()) {
        struct stat st {};
        // lstat examines the name itself rather than its target, so an existing link, dangling or
        // not, is replaced, while a file or directory of that name is refused.
        if (::lstat(options_.linkPath.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode))
                return fail(options_.linkPath + " exists and is not a symbolic link");
            ::unlink(options_.linkPath.c_str());
        }
        if (::symlink(slavePath_.c_str(), options_.linkPath.c_str()) != 0)
            return fail(Errno(options_.linkPath.c_str()));
        linkMade_ = true;
    }

    if (options_.logPath == "-") {
        // stderr is not owned, so CloseAll leaves it open.
        log_ = stderr;
    } else if (!options_.logPath.empty()) {
        log_ = std::fopen(options_.logPath.c_str(), "a");
        if (!log_)
            return fail(Errno(options_.logPath.c_str()));
        ownsLog_ = true;
    }

    // stop_ is reset here so that a Start after Stop runs the loop again.
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void PtySimulator::Stop()
{
    std::lock_guard life(lifeMutex_);
    if (thread_.joinable()) {
        stop_ = true;
        const byte b = 1;
        // One byte in the wake pipe is enough to end Run's poll; the write's result is ignored.
        [[maybe_unused]] const ssize_t w = ::write(wake_[1], &b, 1);
        thread_.join();
    }
    // This runs even when no thread was started, and also from the destructor; CloseAll tolerates
    // descriptors that are already -1.
    CloseAll();
}

void PtySimulator::CloseAll()
{
    if (linkMade_) {
        // Only our own link: someone may have pointed the name elsewhere meanwhile.
        char target[PATH_MAX];
        // readlink does not add a terminator, so only the n bytes returned are compared.
        const ssize_t n = ::readlink(options_.linkPath.c_str(), target, sizeof target - 1);
        if (n >= 0 && std::string(target, static_cast<std::size_t>(n)) == slavePath_)
            ::unlink(options_.linkPath.c_str());
        linkMade_ = false;
    }
    // Each descriptor is reset to -1, so repeated calls close nothing twice.
    for (int* fd : {&master_, &slave_, &wake_[0], &wake_[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    if (log_ && ownsLog_)
        std::fclose(log_);
    log_ = nullptr;
    ownsLog_ = false;
}

bool PtySimulator::IsRunning() const
{
    std::lock_guard life(lifeMutex_);
    return thread_.joinable();
}

std::string PtySimulator::DevicePath() const
{
    std::lock_guard life(lifeMutex_);
    return slavePath_;
}

std::string PtySimulator::LinkPath() const
{
    std::lock_guard life(lifeMutex_);
    return linkMade_ ? options_.linkPath : std::string();
}

// Writes one line of local time with milliseconds, a direction, the bytes in hex and an optional
// note; each line is flushed at once. Without a log this does nothing.
void PtySimulator::Log(const char* direction, const std::vector<byte>& bytes, const std::string& note)
{
    std::lock_guard lock(logMutex_);
    if (!log_)
        return;
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    ::localtime_r(&t, &tm);
    std::fprintf(log_, "%02d:%02d:%02d.%03lld %s", tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<long long>(ms),
                 direction);
    for (byte b : bytes)
        std::fprintf(log_, " %02X", b);
    if (!note.empty())
        std::fprintf(log_, "  (%s)", note.c_str());
    std::fputc('\n', log_);
    std::fflush(log_);
}

// lastByte times the gap since the last data byte, and lastDue makes sure no reply is due before
// the one queued ahead of it.
void PtySimulator::Run()
{
    std::deque<Outgoing> out;
    SteadyClock::time_point lastByte = SteadyClock::now();
    SteadyClock::time_point lastDue = SteadyClock::now();
    std::vector<byte> buf(4096);

    while (!stop_) {
        const auto now = SteadyClock::now();
        // With nothing queued and no partial request, poll waits without limit until input or the
        // wake pipe.
        int timeout = -1;
        if (!out.empty())
            timeout = MsUntil(out.front().due);
        bool partial;
        {
            std::lock_guard lock(deviceMutex_);
            partial = device_.HasPartial();
        }
        if (partial) {
            const int gap = MsUntil(lastByte + std::chrono::milliseconds(kInterByteGapMs));
            timeout = timeout < 0 ? gap : std::min(timeout, gap);
        }
        // POLLOUT is asked for only once the front entry is due, and poll then waits without limit
        // for writability or input.
        const bool wantWrite = !out.empty() && out.front().due <= now;
        pollfd fds[2] = {{wake_[0], POLLIN, 0}, {master_, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0}};
        const int ready = ::poll(fds, 2, wantWrite ? -1 : timeout);
        // EINTR just goes round the loop again; any other poll error ends the thread.
        if (ready < 0 && errno != EINTR)
            break;
        if (stop_)
            break;

        if (fds[1].revents & POLLIN) {
            const ssize_t n = ::read(master_, buf.data(), buf.size());
            // In packet mode every read starts with a status byte. TIOCPKT_DATA means data
            // follows; anything else is a control packet, and n > 1 is a read carrying at least
            // one data byte.
            if (n > 0 && buf[0] != TIOCPKT_DATA) {
                // A control packet: the host flushed its side, i.e. it (re)opened the port.
                if (buf[0] & (TIOCPKT_FLUSHREAD | TIOCPKT_FLUSHWRITE)) {
                    ++flushes_;
                    std::lock_guard lock(deviceMutex_);
                    if (device_.HasPartial())
                        Log("drop", {}, "host reopened inside a request");
                    device_.DropPartial();
                }
            } else if (n > 1) {
                lastByte = SteadyClock::now();
                std::vector<Exchange> done;
                std::size_t droppedBefore, droppedAfter;
                {
                    std::lock_guard lock(deviceMutex_);
                    droppedBefore = device_.BytesDropped();
                    done = device_.Feed(std::span<const byte>(buf.data() + 1, static_cast<std::size_t>(n - 1)));
                    droppedAfter = device_.BytesDropped();
                }
                // Comparing the counter before and after logs only the bytes dropped while
                // resyncing in this read.
                if (droppedAfter != droppedBefore)
                    Log("drop", {}, std::to_string(droppedAfter - droppedBefore) + " bytes that start no request");
                for (auto& ex : done) {
                    Log("rx", ex.request);
                    if (ex.reply.empty()) {
                        Log("tx", {}, "no reply");
                        continue;
                    }
                    Log("tx", ex.reply, ex.delayMs > 0 ? "after " + std::to_string(ex.delayMs) + " ms" : std::string());
                    // Example: if the previous reply is due at t+30 and a reply with no delay
                    // completes at t+5, it becomes due at t+30, right behind the first.
                    auto due = std::max(SteadyClock::now() + std::chrono::milliseconds(ex.delayMs), lastDue);
                    if (pace_) {
                        // One byte per character time, the first after its own time on the wire.
                        for (byte b : ex.reply) {
                            // Each byte is due kByteMs after the previous one, so a reply of three
                            // bytes ends three character times after its start.
                            due += std::chrono::microseconds(static_cast<long long>(kByteMs * 1000));
                            out.push_back({due, {b}});
                        }
                    } else {
                        out.push_back({due, std::move(ex.reply)});
                    }
                    lastDue = due;
                }
            }
        } else if (fds[1].revents & (POLLHUP | POLLERR)) {
            // Cannot happen while we hold the terminal open; do not spin if it does.
            ::poll(fds, 1, 50);
        }

        // partial was sampled before poll, so a request that started in this read is not timed
        // out; lastByte was also just reset for it.
        if (partial && SteadyClock::now() - lastByte >= std::chrono::milliseconds(kInterByteGapMs)) {
            std::lock_guard lock(deviceMutex_);
            if (device_.HasPartial()) {
                Log("drop", {}, "request left incomplete");
                device_.DropPartial();
            }
        }

        while (!out.empty() && out.front().due <= SteadyClock::now()) {
            auto& front = out.front();
            // A short write keeps the unwritten rest at the front and stops until the next poll.
            const ssize_t w = ::write(master_, front.bytes.data(), front.bytes.size());
            if (w < 0) {
                // EAGAIN or EINTR leaves the entry in place to try again after the next poll.
                if (errno == EAGAIN || errno == EINTR)
                    break;
                out.pop_front();  // the terminal refuses; the reply is lost like on a wire
                continue;
            }
            front.bytes.erase(front.bytes.begin(), front.bytes.begin() + w);
            if (!front.bytes.empty())
                break;
            out.pop_front();
        }
    }
}

}  // namespace q318::sim
