// The Windows backends: the safe file writer with wide file names, the state folder, the
// serial port's refusals. Built and run in the Windows test suite only (under wine here).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/DeviceLog.h"
#include "io/SafeFile.h"
#include "io/UserFolders.h"
#include "io/WideText.h"
#include "link/PortTable.h"
#include "link/SerialPort.h"
#include "support/TempDir.h"

using namespace q318;
namespace fs = std::filesystem;

namespace {

// Copies the characters byte for byte into the vector that the file functions take.
std::vector<std::uint8_t> Bytes(const std::string& s)
{
    return {s.begin(), s.end()};
}

// Opens by fs::path, so the wide name reaches the system directly rather than through the narrow
// name the writer was given.
std::string ReadWide(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Nothing but the expected files: no temporary left behind.
std::vector<std::wstring> Names(const fs::path& dir)
{
    // Sorted so the comparison does not depend on directory iteration order.
    std::vector<std::wstring> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().wstring());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(Win32SafeFile, ReplacesWholeFilesUnderUtf8Names)
{
    testsupport::TempDir dir;
    // "Prüfung Ω.velt": a name the ANSI code page cannot hold.
    const std::wstring wideName = L"Pr\u00fcfung \u03a9.velt";
    // The writer gets the narrowed string, and the check reads back through the wide path, so both
    // names must resolve to the same file.
    const std::string target = io::Narrow((dir.Path() / wideName).wstring());

    // An empty string means success; any failure is returned as a message.
    EXPECT_EQ(io::WriteFileAtomically(target, Bytes("first")), "");
    EXPECT_EQ(ReadWide(dir.Path() / wideName), "first");
    EXPECT_EQ(io::WriteFileAtomically(target, Bytes("second, longer")), "");
    EXPECT_EQ(ReadWide(dir.Path() / wideName), "second, longer");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::wstring>{wideName});

    std::vector<std::uint8_t> back;
    EXPECT_EQ(io::ReadRegularFile(target, back, 100), "");
    EXPECT_EQ(back, Bytes("second, longer"));
    EXPECT_EQ(io::ReadRegularFile(target, back, 3), "");
    EXPECT_EQ(back.size(), 4u);  // one past the limit shows the file is longer
}

TEST(Win32SafeFile, AFailedSaveKeepsTheOldFileAndLeavesNothingBehind)
{
    testsupport::TempDir dir;
    const std::string target = dir.File("a.velt");
    ASSERT_EQ(io::WriteFileAtomically(target, Bytes("old")), "");

    {
        // The temporary file exists once Open succeeds; destroying the object without committing
        // must remove it and leave the target's old contents.
        io::AtomicFile abandoned(target);
        ASSERT_EQ(abandoned.Open(), "");
        EXPECT_TRUE(fs::exists(io::Widen(abandoned.TemporaryPath())));
        EXPECT_EQ(abandoned.Write(Bytes("half")), "");
    }  // never committed
    EXPECT_EQ(ReadWide(target), "old");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::wstring>{L"a.velt"});

    fs::create_directory(dir.Path() / "folder");
    const std::string folder = dir.File("folder");
    // A folder at the target path is refused with the same message by both the writer and
    // CheckWritable.
    EXPECT_EQ(io::WriteFileAtomically(folder, Bytes("x")), folder + " is a folder, not a file that can be replaced.");
    EXPECT_EQ(io::CheckWritable(folder), folder + " is a folder, not a file that can be replaced.");

    const std::string nowhere = dir.File("missing") + "\\a.velt";
    // A missing parent folder is reported by the folder's name, and neither refusal leaves a
    // temporary file behind.
    EXPECT_EQ(io::WriteFileAtomically(nowhere, Bytes("x")), "the folder " + dir.File("missing") + " does not exist");
    EXPECT_EQ(io::CheckWritable(target), "");
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::wstring>{L"a.velt", L"folder"}));
}

TEST(Win32SafeFile, ReadsOnlyDiskFiles)
{
    testsupport::TempDir dir;
    std::vector<std::uint8_t> out;
    // A folder and the NUL device are both refused with their own messages. A missing file's
    // message starts with "cannot open <path>: ", followed by system text, and out stays empty on
    // every refusal.
    EXPECT_EQ(io::ReadRegularFile(dir.Path().string(), out, 10), dir.Path().string() + " is a folder, not a file.");
    EXPECT_EQ(io::ReadRegularFile("NUL", out, 10), "NUL is a device, not a file.");
    EXPECT_NE(io::ReadRegularFile(dir.File("none.velt"), out, 10).find("cannot open " + dir.File("none.velt") + ": "),
              std::string::npos);
    EXPECT_TRUE(out.empty());
}

TEST(Win32SafeFile, AppendsWholeEntries)
{
    testsupport::TempDir dir;
    const std::string log = dir.File("log.jsonl");
    // Each append lands after the previous one, in call order; appending under folders that do not
    // exist returns a non-empty message.
    EXPECT_EQ(io::AppendDurably(log, Bytes("one\n")), "");
    EXPECT_EQ(io::AppendDurably(log, Bytes("two\n")), "");
    EXPECT_EQ(ReadWide(log), "one\ntwo\n");
    EXPECT_NE(io::AppendDurably(dir.File("no\\such\\log"), Bytes("x")), "");
}

TEST(Win32StateFolder, IsUnderLocalAppData)
{
    // The test support points LOCALAPPDATA at a private folder.
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    ASSERT_NE(local, nullptr);
    // The state folder and the device log's default path are both built from LOCALAPPDATA plus
    // "\q318con".
    EXPECT_EQ(io::StateFolder(), io::Narrow(local) + "\\q318con");
    EXPECT_EQ(document::DeviceLog::DefaultPath(), io::Narrow(local) + "\\q318con\\device-log.sqlite");
    EXPECT_FALSE(io::UserName().empty());
}

// The device log's database in a folder the ANSI code page cannot name (a user called
// Jörg Ωmega): entries go in, come back filtered, and an old JSON-lines log beside it is imported.
TEST(Win32DeviceLog, KeepsEntriesInAFolderNamedOutsideAnsi)
{
    testsupport::TempDir dir;
    const fs::path folder = dir.Path() / L"J\u00f6rg \u03a9mega" / L"q318con";
    const std::string db = io::Narrow((folder / L"device-log.sqlite").wstring());
    fs::create_directories(folder);

    auto entry = [](const std::string& time, const std::string& port) {
        document::DeviceLogEntry e;
        e.time = time;
        e.port = port;
        e.command = "write-configuration";
        e.file = "C:\\Pr\xc3\xbc" "fung.velt";
        e.outcome = "ok";
        return e;
    };
    {
        // The JSON-lines log is written before the DeviceLog is constructed, so constructing it
        // imports that entry and renames the old file with ".imported".
        std::ofstream old(folder / L"device-log.jsonl", std::ios::binary);
        old << document::ToJsonLine(entry("2026-12-01T10:00:00Z", "COM3"));
    }
    document::DeviceLog log(db);
    EXPECT_EQ(log.Append(entry("2026-12-02T10:00:00Z", "COM5")), "");
    EXPECT_EQ(log.Append(entry("2026-12-03T10:00:00Z", "COM12")), "");

    std::string error;
    // An empty filter returns all three entries, the imported one included, with the newest first
    // (COM12). The UTF-8 bytes of the file name come back unchanged.
    const auto all = log.Read({}, &error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(all.entries.size(), 3u);
    EXPECT_EQ(all.entries.front().port, "COM12");
    EXPECT_EQ(all.entries.back().file, "C:\\Pr\xc3\xbc" "fung.velt");

    document::LogFilter onePort;
    onePort.port = "COM5";
    std::size_t count = 0;
    EXPECT_EQ(log.Count(onePort, count), "");
    EXPECT_EQ(count, 1u);

    EXPECT_TRUE(fs::exists(folder / L"device-log.sqlite"));
    EXPECT_TRUE(fs::exists(folder / L"device-log.jsonl.imported"));
    EXPECT_FALSE(fs::exists(folder / L"device-log.jsonl"));
}

TEST(Win32SerialPort, ComNamesAndRefusals)
{
    // Port names map to the "\\.\COMn" device form. Parsing ignores letter case and accepts
    // numbers up to 256 but not 257.
    EXPECT_EQ(link::PortTable::DefaultPath(1), "\\\\.\\COM1");
    EXPECT_EQ(link::PortTable::Global().Resolve("COM12"), "\\\\.\\COM12");
    EXPECT_EQ(link::PortTable::ParseDeviceName("com12"), "COM12");
    EXPECT_EQ(link::PortTable::ParseDeviceName("COM256"), "COM256");
    EXPECT_EQ(link::PortTable::ParseDeviceName("COM257"), std::nullopt);

    const struct {
        int err;
        std::string reason;
    } cases[] = {
        {2 /* ERROR_FILE_NOT_FOUND */, "\\\\.\\COM9 does not exist."},
        {3 /* ERROR_PATH_NOT_FOUND */, "\\\\.\\COM9 does not exist."},
        {5 /* ERROR_ACCESS_DENIED */, "\\\\.\\COM9 is in use by another program."},
        {32 /* ERROR_SHARING_VIOLATION */, "\\\\.\\COM9 is in use by another program."},
    };
    // File-not-found and path-not-found read "does not exist", while access-denied and
    // sharing-violation read "in use by another program".
    for (const auto& c : cases)
        EXPECT_EQ(link::OpenFailureReason("\\\\.\\COM9", c.err), c.reason) << c.err;
    // Anything else: the system's own words after the port's name.
    const std::string other = link::OpenFailureReason("\\\\.\\COM9", 1167 /* ERROR_DEVICE_NOT_CONNECTED */);
    EXPECT_EQ(other.rfind("\\\\.\\COM9: ", 0), 0u) << other;
    EXPECT_GT(other.size(), std::string("\\\\.\\COM9: ").size());

    // No COM port of that number: refused before any byte is sent.
    auto port = link::MakeSystemSerialPort();
    // A port number with no device gives CannotOpen, and the reason uses the name as the caller
    // gave it, not the resolved device path.
    const link::OpenResult r = port->Open("COM199", 2400, 0, 0);
    EXPECT_EQ(r.status, link::Result::CannotOpen);
    EXPECT_EQ(r.reason, "COM199 does not exist.");
    EXPECT_FALSE(port->IsOpen());
    // A file is no serial port.
    testsupport::TempDir dir;
    ASSERT_EQ(io::WriteFileAtomically(dir.File("f"), Bytes("x")), "");
    // Opening a regular file succeeds, but setting it up as a port fails, so this gives
    // CannotSetUp rather than CannotOpen.
    const link::OpenResult notPort = port->Open(dir.File("f"), 2400, 0, 0);
    EXPECT_EQ(notPort.status, link::Result::CannotSetUp);
    EXPECT_EQ(notPort.reason, dir.File("f") + " is not a serial port.");
}
