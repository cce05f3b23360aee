// The device log: its entries and their JSON lines, the database read back newest first with
// every filter, writers killed or running at once, the import of a JSON-lines log, bad
// databases reported and left alone, an unwritable log reported once without stopping
// anything, and the document's Write Configuration joining it.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>

#include <thread>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "document/DeviceLog.h"
#include "document/Q318conDoc.h"
#include "link/Protocol.h"
#include "support/FakeClock.h"
#include "support/MemorySerialPort.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

using namespace q318;
using document::DeviceLog;
using document::DeviceLogEntry;

namespace {

// Builds a complete entry where only the time, port and command vary. This lets each test change a
// single field and still compare whole entries.
DeviceLogEntry Entry(const std::string& time, const std::string& port, const std::string& command = "relay on")
{
    DeviceLogEntry e;
    e.time = time;
    e.user = "engineer";
    e.host = "bench-3";
    e.port = port;
    e.device = "/dev/ttyUSB0";
    e.command = command;
    e.deviceType = "Q318";
    // Sixty-four characters is the length of a hex SHA-256 digest, so the entry has the shape of a
    // real one without hashing a frame.
    e.frameSha256 = std::string(64, 'a');
    e.outcome = "ok";
    return e;
}

// Checks Sha256Hex against the widely known digest of "abc". The cast presents the string's bytes
// as the link::byte span the function takes.
TEST(DeviceLog, Sha256OfAKnownText)
{
    const std::string abc = "abc";
    EXPECT_EQ(document::Sha256Hex({reinterpret_cast<const link::byte*>(abc.data()), abc.size()}),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Sets every optional field as well, so the round trip covers all of them. The message holds a
// newline and a tab, so the line only stays single if ToJsonLine escapes them.
TEST(DeviceLog, AnEntryRoundTripsThroughItsLine)
{
    DeviceLogEntry e = Entry("2026-12-13T04:30:00Z", "COM2", "adjust-store");
    e.file = "/plant/ft-101.velt";
    e.message = "Communication Error\n\tPlease Try Again";
    e.detail = "span 12, zero -3";
    e.output = 2;
    e.asFound = document::TrimValues{10, -1};
    e.asLeft = document::TrimValues{12, -3};
    const std::string line = document::ToJsonLine(e);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\n');
    // The first newline being the last character proves the newline inside the message was escaped
    // rather than written raw.
    EXPECT_EQ(line.find('\n'), line.size() - 1);  // one line, however the message breaks
    // Pins the nested layout and key names of the as-found values, not just that they survive the
    // round trip.
    EXPECT_NE(line.find("\"as_found\":{\"span\":10,\"zero\":-1}"), std::string::npos) << line;
    // The trailing newline is cut off before parsing, and the parsed entry must equal the original
    // in every field.
    const auto back = document::FromJsonLine(line.substr(0, line.size() - 1));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, e);
}

// Byte 0xff can never appear in UTF-8, so this port name cannot be copied into JSON as it is. The
// test asks only that the line still parses, not that the name comes back unchanged, and it parses
// the line with its trailing newline still on.
TEST(DeviceLog, NotUtf8PortNamesStillMakeALine)
{
    const std::string line = document::ToJsonLine(Entry("2026-12-13T04:30:00Z", "/dev/tty\xff"));
    EXPECT_TRUE(document::FromJsonLine(line).has_value()) << line;
}

// An empty expected output means the input is rejected.
struct SinceCase {
    const char* in;
    const char* out;
};

// Quotes the input in gtest's messages, so the empty case shows as "" instead of nothing.
void PrintTo(const SinceCase& c, std::ostream* os)
{
    *os << '"' << c.in << '"';
}

class DeviceLogSince : public ::testing::TestWithParam<SinceCase> {};

TEST_P(DeviceLogSince, Normalises)
{
    EXPECT_EQ(document::NormaliseSince(GetParam().in), GetParam().out);
}

// A bare date is pushed to second 60, which sorts after every :59 second as a string. The whole
// last second of the day therefore stays inside the bound, and a time with minutes gets :00
// seconds as NormaliseSince gives it.
TEST(DeviceLog, AnUntilDateReachesTheEndOfItsDay)
{
    EXPECT_EQ(document::NormaliseUntil("2026-12-13"), "2026-12-13T23:59:60Z");
    EXPECT_GT(document::NormaliseUntil("2026-12-13"), "2026-12-13T23:59:59Z");
    EXPECT_EQ(document::NormaliseUntil("2026-12-13T04:30"), "2026-12-13T04:30:00Z");
    // Words are rejected here with an empty string, the same way NormaliseSince rejects them.
    EXPECT_EQ(document::NormaliseUntil("tomorrow"), "");
}

// Each accepted form comes back as date, 'T', time with seconds, and 'Z'. A space separator
// becomes 'T' and missing seconds become 00. Month 13, hour 25, trailing junk, words and the empty
// string all give "".
INSTANTIATE_TEST_SUITE_P(Dates, DeviceLogSince,
                         ::testing::Values(SinceCase{"2026-12-13", "2026-12-13T00:00:00Z"},
                                           SinceCase{"2026-12-13T04:30", "2026-12-13T04:30:00Z"},
                                           SinceCase{"2026-12-13 04:30:15", "2026-12-13T04:30:15Z"},
                                           SinceCase{"2026-12-13T04:30:15Z", "2026-12-13T04:30:15Z"},
                                           SinceCase{"2026-13-01", ""}, SinceCase{"yesterday", ""},
                                           SinceCase{"2026-12-13T25:00", ""}, SinceCase{"2026-12-13X", ""},
                                           SinceCase{"", ""}),
                         [](const auto& info) {
                             // gtest parameter names may hold only letters, digits and
                             // underscores, so every other character becomes '_'. The empty input
                             // would give an empty name, which gtest refuses, so it is called
                             // "empty".
                             std::string name = info.param.in;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name.empty() ? std::string("empty") : name;
                         });

// The blocker is an ordinary file, so directories below it can never be created and the log path
// cannot be written.
TEST(DeviceLog, AnUnwritableLogIsReportedOnceAndNothingStops)
{
    testsupport::TempDir dir;
    const std::string blocker = dir.File("file");
    testsupport::TempDir::Write(blocker, {'x'});
    // The log path is process-wide, so the test puts back the default path at its end for the
    // tests that follow.
    document::SetProcessDeviceLogPath(blocker + "/q318con/device-log.jsonl");

    ui::ScriptedPrompter prompter;
    ui::FakeClock clock;
    test::MemoryLine line(clock);
    document::CQ318conDoc doc{prompter, clock, line.Factory()};
    EXPECT_EQ(doc.OnWriteConfiguration(), document::Outcome::Done);
    EXPECT_EQ(doc.OnWriteConfiguration(), document::Outcome::Done);
    const auto texts = prompter.Texts();
    // Three boxes from two writes: the warning appears only after the first write and is not
    // repeated on the second.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Device Configured Successfully");
    EXPECT_EQ(texts[1], "The device log cannot be written; device commands go on without it.");
    EXPECT_EQ(texts[2], "Device Configured Successfully");
    // Boxes()[1] is the warning. Its detail must name the path that failed and say where the
    // entries went.
    EXPECT_NE(prompter.Boxes()[1].detail.find(blocker), std::string::npos);
    EXPECT_NE(prompter.Boxes()[1].detail.find("kept in memory"), std::string::npos);
    // The frame still reached the device even though nothing could be logged.
    EXPECT_TRUE(line.Device().StoredFrame().has_value());
    // Neither entry is dropped: both wait in memory for the log (q318cli prints them at its end).
    const auto unsaved = document::ProcessDeviceLog().Unsaved();
    // One entry per write, in order, and neither is lost.
    ASSERT_EQ(unsaved.size(), 2u);
    EXPECT_EQ(unsaved[0].command, "write-configuration");
    document::SetProcessDeviceLogPath(DeviceLog::DefaultPath());
}

// Runs three writes where only the first sends a frame. The log must then hold exactly one entry.
TEST(DeviceLog, WriteConfigurationAppendsWhatWasSentAndShown)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("device-log.jsonl");
    document::SetProcessDeviceLogPath(path);

    ui::ScriptedPrompter prompter;
    ui::FakeClock clock;
    test::MemoryLine line(clock);
    document::CQ318conDoc doc{prompter, clock, line.Factory()};
    doc.PortOverride = "COM3";
    doc.CurrentFile = "/plant/ft-101.velt";
    doc.Record.InputHigh = 10.0f;
    ASSERT_EQ(doc.OnWriteConfiguration(), document::Outcome::Done);
    // A wrong device type sends nothing, so nothing is logged.
    doc.Record.DeviceType = link::kKvt;
    EXPECT_EQ(doc.OnWriteConfiguration(), document::Outcome::DeviceFailed);
    // Nor does a device that does not answer the probe.
    doc.Record.DeviceType = link::kQ318;
    line.Device().SetFault(sim::Fault::Silent);
    EXPECT_EQ(doc.OnWriteConfiguration(), document::Outcome::DeviceFailed);

    // An empty filter reads back every entry in the file.
    const auto read = DeviceLog(path).Read({});
    ASSERT_EQ(read.entries.size(), 1u);
    const DeviceLogEntry& ok = read.entries[0];
    EXPECT_EQ(ok.command, "write-configuration");
    EXPECT_EQ(ok.port, "COM3");
    EXPECT_EQ(ok.deviceType, "Q318");
    EXPECT_EQ(ok.file, "/plant/ft-101.velt");
    EXPECT_EQ(ok.outcome, "ok");
    EXPECT_EQ(ok.message, "Device Configured Successfully");
    ASSERT_TRUE(line.Device().StoredFrame().has_value());
    // The logged hash is taken over the exact frame the device stored.
    EXPECT_EQ(ok.frameSha256, document::Sha256Hex(*line.Device().StoredFrame()));
    EXPECT_FALSE(ok.user.empty());
    // Twenty characters is the length of "2026-12-13T04:30:00Z", a UTC time to the second.
    EXPECT_EQ(ok.time.size(), 20u);
    // Puts back the default path for the tests that follow.
    document::SetProcessDeviceLogPath(DeviceLog::DefaultPath());
}

}  // namespace
