#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

// The one way this program writes and reads files. A save either leaves the whole new file or
// the previous file in place, never a mixture, an empty file or a file elsewhere; a read never
// blocks on something that is not a regular file.
//
// One file per platform: PosixSafeFile.cpp (open/fsync/rename, the folder flushed after) and
// Win32SafeFile.cpp (wide-character CreateFileW, FlushFileBuffers, MoveFileExW with replace and
// write-through). File names are UTF-8 on every platform.
namespace q318::io {

// Writes a file the way an editor saves:
//   - the data goes to a new temporary file in the target's folder, created exclusively under
//     an unpredictable short name (so any legal target name can be saved, and nothing planted
//     at a guessed name can redirect the data);
//   - every write and the close are checked, the data is flushed to the disk, the file is
//     renamed over the target and the folder is flushed;
//   - a target that is a symbolic link is resolved: the file it points to is replaced and the
//     link stays;
//   - an existing target keeps its permission bits (and, where allowed, its owner);
//   - a target that exists but is not a regular file (a folder, a FIFO, a device) is refused.
// Any failure removes the temporary file, keeps the old target and is reported.
class AtomicFile {
public:
    explicit AtomicFile(std::string path);
    ~AtomicFile();  // abandons an uncommitted file
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Each returns an empty string on success, else the reason for the person.
    std::string Open();
    std::string Write(std::span<const std::uint8_t> bytes);
    std::string Commit();
    void Abandon();

    // The file that will be replaced (the target with its links resolved); set by Open.
    const std::string& FinalPath() const { return final_; }
    // The temporary file while one is open.
    const std::string& TemporaryPath() const { return temp_; }

private:
    std::string Fail(const std::string& reason);

    std::string path_;
    std::string final_;
    std::string temp_;
    std::intptr_t fd_ = -1;  // a descriptor on POSIX, a HANDLE on Windows; -1 when none
    bool failed_ = false;
};

// Open + Write + Commit. Empty on success, else the reason.
std::string WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

// Checks, before any long work, that `path` could be saved: the target is not something other
// than a regular file, and a file can really be created in its folder (a probe file is made
// and removed at once). Empty when it can, else the reason.
std::string CheckWritable(const std::string& path);

// Reads at most `limit` + 1 bytes of a regular file (one more than `limit` shows the file is
// longer). Anything that is not a regular file is refused at once, without waiting for a
// writer. Empty on success, else the reason.
std::string ReadRegularFile(const std::string& path, std::vector<std::uint8_t>& out, std::size_t limit);

// Appends `bytes` to `path` (created when missing, readable by its owner only) in one write and
// flushes it to the disk before returning. Empty on success, else the reason.
std::string AppendDurably(const std::string& path, std::span<const std::uint8_t> bytes);

// Our file names are UTF-8 everywhere; std::filesystem would read a narrow string in the
// Windows ANSI code page, so names cross into it and back only through these two.
std::filesystem::path FsPath(const std::string& utf8);
std::string Utf8(const std::filesystem::path& path);

}  // namespace q318::io
