// POSIX: open/fsync/rename, with the folder flushed after the rename.
#include "io/SafeFile.h"

#include "io/SafeFileDetail.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace q318::io {

namespace {

// The system's text for an errno value, for the messages below.
std::string Reason(int err)
{
    return std::strerror(err);
}

// Examples: "a/b.q318" gives "a", "b.q318" gives ".", "/b.q318" gives "/".
std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string Join(const std::string& folder, const std::string& name)
{
    // Root is special so that "/" and "x" give "/x", not "//x".
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// What a path is when it is not a regular file, for messages.
std::string Kind(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a pipe (FIFO)";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

// Follows symbolic links to the file a save must replace. A dangling link gives the path it
// points to, which the save then creates, as editors do.
std::string ResolveTarget(const std::string& path, std::string& error)
{
    std::string p = path;
    // At most 40 links are followed; a longer chain, or a loop, ends with the ELOOP error below.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return p;
        // A link's st_size is the length of its target; when it reports 0, 255 is assumed. The
        // buffer is one byte longer than that.
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(p.c_str(), target.data(), target.size());
        if (n < 0) {
            error = "cannot follow the link " + p + ": " + Reason(errno);
            return {};
        }
        target.resize(static_cast<std::size_t>(n));
        // A relative target is taken from the link's own folder: the link /d/f pointing to "../g"
        // gives "/d/../g".
        p = (!target.empty() && target[0] == '/') ? target : Join(FolderOf(p), target);
    }
    error = "cannot follow the link " + path + ": " + Reason(ELOOP);
    return {};
}

// Checks what stands at the resolved target: nothing, or a regular file.
std::string CheckTarget(const std::string& path, struct stat& st, bool& exists)
{
    exists = false;
    // stat follows links. A missing target is not an error: `exists` stays false and the save
    // creates it.
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return {};
        return "cannot examine " + path + ": " + Reason(errno);
    }
    exists = true;
    if (!S_ISREG(st.st_mode))
        return path + " is " + Kind(st.st_mode) + ", not a file that can be replaced.";
    return {};
}

// Creates a new file exclusively beside `finalPath`; -1 with `error` set when it cannot.
int CreateTemporary(const std::string& finalPath, std::string& temp, std::string& error)
{
    const std::string folder = FolderOf(finalPath);
    // Up to 100 names are tried. EEXIST or EINTR calls TemporaryName again; any other error stops
    // at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = Join(folder, TemporaryName());
        // O_EXCL and O_NOFOLLOW never open an existing file or a link standing at that name. The
        // file is made beside the target so the later rename stays within one file system.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0)
            return fd;
        if (errno == EEXIST || errno == EINTR)
            continue;
        const int err = errno;
        temp.clear();
        error = (err == ENOENT ? "the folder " + folder + " does not exist"
                               : "cannot create a file in " + folder + ": " + Reason(err));
        return -1;
    }
    temp.clear();
    error = "cannot create a file in " + folder + ": no free temporary name";
    return -1;
}

// Writes all of `bytes` to a descriptor; false with errno set when it could not.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write that returns 0 for a non-empty buffer is turned into EIO, so the loop cannot
        // spin forever.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {}

AtomicFile::~AtomicFile()
{
    // A file that is never committed leaves the old file as it was and removes its temporary.
    Abandon();
}

// Can be called more than once: the descriptor and the temporary name are reset after use.
void AtomicFile::Abandon()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    temp_.clear();
}

// Marks the object failed, so later Write and Commit calls report the abandonment instead of "not
// open".
std::string AtomicFile::Fail(const std::string& reason)
{
    Abandon();
    failed_ = true;
    return reason;
}

// Must succeed before Write and Commit. The order is: resolve links, check the target, create the
// temporary, then copy the old file's owner and mode onto it.
std::string AtomicFile::Open()
{
    if (path_.empty())
        return Fail("no file name was given");
    std::string error;
    final_ = ResolveTarget(path_, error);
    if (!error.empty())
        return Fail(error);
    struct stat st {};
    bool exists = false;
    if (error = CheckTarget(final_, st, exists); !error.empty())
        return Fail(error);
    fd_ = CreateTemporary(final_, temp_, error);
    if (fd_ < 0)
        return Fail(error);
    if (exists) {
        // The replacement keeps what the old file was: its owner where we may set it (only
        // root may give a file away), and its permission bits.
        if (::fchown(fd_, st.st_uid, st.st_gid) != 0) {
            // When the owner cannot be set, only the group is tried. That result is ignored, and
            // the owner stays the saving user.
            [[maybe_unused]] const int ignored = ::fchown(fd_, static_cast<uid_t>(-1), st.st_gid);
        }
        // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
        if (::fchmod(fd_, st.st_mode & 07777) != 0)
            return Fail("cannot set the permissions of " + temp_ + ": " + Reason(errno));
    }
    failed_ = false;
    return {};
}

std::string AtomicFile::Write(std::span<const std::uint8_t> bytes)
{
    if (fd_ < 0)
        return failed_ ? "the file was abandoned after an earlier failure" : "the file is not open";
    if (!WriteAll(fd_, bytes))
        return Fail("writing " + final_ + " failed: " + Reason(errno));
    return {};
}

std::string AtomicFile::Commit()
{
    if (fd_ < 0)
        return failed_ ? "the file was abandoned after an earlier failure" : "the file is not open";
    // Flushing before the rename means the name never points at content that is not yet on the
    // disk.
    if (::fsync(fd_) != 0)
        return Fail("writing " + final_ + " failed: " + Reason(errno));
    const int fd = fd_;
    // Reset before close, so that a failing close is not closed a second time by Abandon.
    fd_ = -1;
    if (::close(fd) != 0)
        return Fail("writing " + final_ + " failed: " + Reason(errno));
    if (::rename(temp_.c_str(), final_.c_str()) != 0)
        return Fail("cannot replace " + final_ + ": " + Reason(errno));
    // The temporary now carries the final name; clearing it keeps Abandon from unlinking that
    // name.
    temp_.clear();
    // The rename lasts only once the folder is on the disk too.
    const std::string folder = FolderOf(final_);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // When the folder cannot be opened, the save counts as done without the folder flush.
    if (dir >= 0) {
        // EINVAL and ENOTSUP mean the folder cannot be flushed at all, so they count as success.
        // errno is saved before close can change it.
        const bool synced = ::fsync(dir) == 0 || errno == EINVAL || errno == ENOTSUP;
        const int err = errno;
        ::close(dir);
        if (!synced) {
            failed_ = true;
            return final_ + " was written, but its folder could not be flushed to the disk: " + Reason(err);
        }
    }
    return {};
}

// Runs Open's checks and creates and removes a temporary to show the folder takes new files; the
// existing file is never touched.
std::string CheckWritable(const std::string& path)
{
    if (path.empty())
        return "no file name was given";
    std::string error;
    const std::string finalPath = ResolveTarget(path, error);
    if (!error.empty())
        return error;
    struct stat st {};
    bool exists = false;
    if (error = CheckTarget(finalPath, st, exists); !error.empty())
        return error;
    std::string temp;
    const int fd = CreateTemporary(finalPath, temp, error);
    if (fd < 0)
        return error;
    ::close(fd);
    ::unlink(temp.c_str());
    return {};
}

// Keeps at most limit+1 bytes, so a caller sees a file that is too large as out.size() > limit.
std::string ReadRegularFile(const std::string& path, std::vector<std::uint8_t>& out, std::size_t limit)
{
    out.clear();
    // Never blocks: a FIFO without a writer opens at once and is then refused by its kind.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        struct stat st {};
        // ENXIO is described by the path's kind when stat can tell it.
        if (err == ENXIO && ::stat(path.c_str(), &st) == 0)
            return path + " is " + Kind(st.st_mode) + ", not a file.";
        return "cannot open " + path + ": " + Reason(err);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return "cannot read " + path + ": " + Reason(err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return path + " is " + Kind(st.st_mode) + ", not a file.";
    }
    std::uint8_t buf[4096];
    // Reading stops once past the limit. With limit 100 and a 5000-byte file, one 4096-byte read
    // ends the loop and the data is cut to 101 bytes.
    while (out.size() <= limit) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            // On a read error the partial content is dropped.
            out.clear();
            return "cannot read " + path + ": " + Reason(err);
        }
        if (n == 0)
            break;
        out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    if (out.size() > limit + 1)
        out.resize(limit + 1);
    return {};
}

std::string AppendDurably(const std::string& path, std::span<const std::uint8_t> bytes)
{
    // Created with mode 0600 when missing; O_APPEND puts each write at the end.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return path + ": " + Reason(errno);
    std::string error;
    // A single write with no retry: a short write is reported, and each complete append is flushed
    // with fsync.
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0)
        error = path + ": " + Reason(errno);
    else if (static_cast<std::size_t>(n) != bytes.size())
        error = path + ": the line was cut short (disk full?)";
    else if (::fsync(fd) != 0)
        error = path + ": " + Reason(errno);
    ::close(fd);
    return error;
}

}  // namespace q318::io
