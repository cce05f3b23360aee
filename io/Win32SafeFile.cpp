// Windows: wide-character file names throughout, FlushFileBuffers, MoveFileExW with replace and
// write-through.
#include "io/SafeFile.h"

#include "io/SafeFileDetail.h"
#include "io/WideText.h"

#include <algorithm>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace q318::io {

namespace {

HANDLE AsHandle(std::intptr_t h)
{
    return reinterpret_cast<HANDLE>(h);
}

std::string Reason(DWORD err)
{
    return SystemErrorText(err);
}

// The folder part of a path, by either kind of slash; "." for a bare name.
std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    if (slash == std::string::npos)
        return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
    if (slash == 0 || (slash == 2 && path[1] == ':'))
        return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/' || folder.back() == ':'))
        return folder + name;
    return folder + "\\" + name;
}

bool IsMissing(DWORD err)
{
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND;
}

// Nothing there, or a regular file. A folder is refused by name; a device (NUL, COM1, a pipe)
// is refused once opened, by its file type.
std::string CheckTarget(const std::string& path, bool& exists)
{
    exists = false;
    const DWORD attributes = ::GetFileAttributesW(Widen(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD err = ::GetLastError();
        // A missing target is no error here; the folder is tested later, when the temporary file
        // is created.
        if (IsMissing(err))
            return {};
        return "cannot examine " + path + ": " + Reason(err);
    }
    exists = true;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return path + " is a folder, not a file that can be replaced.";
    // A read-only target is refused before any data is written.
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return "cannot replace " + path + ": it is read-only.";
    return {};
}

HANDLE CreateTemporary(const std::string& finalPath, std::string& temp, std::string& error)
{
    const std::string folder = FolderOf(finalPath);
    // Up to 100 fresh random names; only a name collision tries again, and any other error ends
    // the search at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = Join(folder, TemporaryName());
        // CREATE_NEW: exclusive, never an existing file; no sharing while it is being written.
        const HANDLE h = ::CreateFileW(Widen(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            return h;
        const DWORD err = ::GetLastError();
        if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS)
            continue;
        // Cleared so that Abandon has no file name to delete.
        temp.clear();
        error = IsMissing(err) ? "the folder " + folder + " does not exist"
                               : "cannot create a file in " + folder + ": " + Reason(err);
        return INVALID_HANDLE_VALUE;
    }
    temp.clear();
    error = "cannot create a file in " + folder + ": no free temporary name";
    return INVALID_HANDLE_VALUE;
}

bool WriteAll(HANDLE h, const std::uint8_t* data, std::size_t size, DWORD& err)
{
    std::size_t done = 0;
    while (done < size) {
        // WriteFile takes a DWORD count, so the data goes in pieces of at most 1 MiB; a 3.5 MiB
        // buffer takes four calls.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 20));
        DWORD written = 0;
        if (!::WriteFile(h, data + done, chunk, &written, nullptr)) {
            err = ::GetLastError();
            return false;
        }
        // A call that wrote nothing would loop forever, so it is reported as a write fault.
        if (written == 0) {
            err = ERROR_WRITE_FAULT;
            return false;
        }
        done += written;
    }
    return true;
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {}

AtomicFile::~AtomicFile()
{
    Abandon();
}

// Can run any number of times: the handle and the name are cleared, so a second call does nothing.
// Before Commit it deletes the temporary file; after a successful Commit temp_ is empty and the
// target stays.
void AtomicFile::Abandon()
{
    if (fd_ != -1)
        ::CloseHandle(AsHandle(fd_));
    fd_ = -1;
    if (!temp_.empty())
        ::DeleteFileW(Widen(temp_).c_str());
    temp_.clear();
}

// Every failure passes here, so the temporary file is gone, and failed_ lets a later Write or
// Commit say why nothing is open.
std::string AtomicFile::Fail(const std::string& reason)
{
    Abandon();
    failed_ = true;
    return reason;
}

std::string AtomicFile::Open()
{
    if (path_.empty())
        return Fail("no file name was given");
    final_ = path_;
    bool exists = false;
    if (std::string error = CheckTarget(final_, exists); !error.empty())
        return Fail(error);
    std::string error;
    const HANDLE h = CreateTemporary(final_, temp_, error);
    if (h == INVALID_HANDLE_VALUE)
        return Fail(error);
    fd_ = reinterpret_cast<std::intptr_t>(h);
    // A successful Open clears an earlier failure, so the same object can be opened again.
    failed_ = false;
    return {};
}

std::string AtomicFile::Write(std::span<const std::uint8_t> bytes)
{
    if (fd_ == -1)
        return failed_ ? "the file was abandoned after an earlier failure" : "the file is not open";
    DWORD err = 0;
    if (!WriteAll(AsHandle(fd_), bytes.data(), bytes.size(), err))
        return Fail("writing " + final_ + " failed: " + Reason(err));
    return {};
}

std::string AtomicFile::Commit()
{
    if (fd_ == -1)
        return failed_ ? "the file was abandoned after an earlier failure" : "the file is not open";
    // The data reaches the disk before the rename, so the target name never shows contents that
    // are still only in memory.
    if (!::FlushFileBuffers(AsHandle(fd_)))
        return Fail("writing " + final_ + " failed: " + Reason(::GetLastError()));
    const HANDLE h = AsHandle(fd_);
    // Cleared before closing: if CloseHandle fails, Fail's Abandon does not close the handle a
    // second time but still deletes the temporary file.
    fd_ = -1;
    if (!::CloseHandle(h))
        return Fail("writing " + final_ + " failed: " + Reason(::GetLastError()));
    // Write-through: the call returns once the new name is on the disk.
    if (!::MoveFileExW(Widen(temp_).c_str(), Widen(final_).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Fail("cannot replace " + final_ + ": " + Reason(::GetLastError()));
    // The temporary file has become the target; clearing its name leaves the destructor nothing to
    // delete.
    temp_.clear();
    return {};
}

std::string CheckWritable(const std::string& path)
{
    if (path.empty())
        return "no file name was given";
    bool exists = false;
    if (std::string error = CheckTarget(path, exists); !error.empty())
        return error;
    std::string temp;
    std::string error;
    // Creating and deleting a real file shows that the folder exists and accepts new files.
    const HANDLE h = CreateTemporary(path, temp, error);
    if (h == INVALID_HANDLE_VALUE)
        return error;
    ::CloseHandle(h);
    ::DeleteFileW(Widen(temp).c_str());
    return {};
}

std::string ReadRegularFile(const std::string& path, std::vector<std::uint8_t>& out, std::size_t limit)
{
    out.clear();
    const std::wstring wide = Widen(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    // A folder is refused by its attributes; a missing path falls through to CreateFileW, which
    // reports the error.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return path + " is a folder, not a file.";
    const HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return "cannot open " + path + ": " + Reason(::GetLastError());
    // A console, a pipe or a port would block or never end: only disk files are read.
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        return path + " is a device, not a file.";
    }
    std::uint8_t buf[4096];
    // Reading stops once more than limit bytes are held. Traced with limit 10: the first 4096-byte
    // read leaves 4096 bytes, the loop ends, and the resize keeps 11, one over the limit, which
    // tells the caller the file is longer.
    while (out.size() <= limit) {
        DWORD n = 0;
        if (!::ReadFile(h, buf, sizeof buf, &n, nullptr)) {
            const DWORD err = ::GetLastError();
            ::CloseHandle(h);
            // No partial data is returned with an error.
            out.clear();
            return "cannot read " + path + ": " + Reason(err);
        }
        if (n == 0)
            break;
        out.insert(out.end(), buf, buf + n);
    }
    ::CloseHandle(h);
    if (out.size() > limit + 1)
        out.resize(limit + 1);
    return {};
}

std::string AppendDurably(const std::string& path, std::span<const std::uint8_t> bytes)
{
    // FILE_APPEND_DATA without FILE_WRITE_DATA: every write lands at the end, as O_APPEND does.
    const HANDLE h = ::CreateFileW(Widen(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return path + ": " + Reason(::GetLastError());
    std::string error;
    DWORD written = 0;
    // The whole span goes in one WriteFile call; a short count is reported, not completed by a
    // further write.
    if (!::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
        error = path + ": " + Reason(::GetLastError());
    else if (written != bytes.size())
        error = path + ": the line was cut short (disk full?)";
    else if (!::FlushFileBuffers(h))
        error = path + ": " + Reason(::GetLastError());
    ::CloseHandle(h);
    return error;
}

}  // namespace q318::io
