/*
 * Exercises saving and opening the .velt configuration file through the document and the
 * StoreConfiguration and ParseConfiguration functions. A save must write a fixed 199-byte layout
 * with each value at a set offset, fold the device type into the flag bits and remember the path.
 * An open must refuse any damaged, missing or folder path with a single message box and leave the
 * record and the dialog copies as they were. New with its save question, the file dialogs'
 * extension rules and the callback that reports each file used are covered too. Each test works in
 * its own temporary folder, with a prompter that records boxes and plays queued answers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>

#include "document/ConfigFile.h"
#include "document/Q318conDoc.h"
#include "support/FakeClock.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

using namespace q318;

using namespace link;
using testsupport::TempDir;

namespace {

// Reads a 4-byte int at any byte offset in host byte order; memcpy keeps the read correct at
// unaligned offsets such as 87 and 91.
int IntAt(const std::vector<unsigned char>& f, std::size_t at)
{
    std::int32_t v;
    std::memcpy(&v, &f[at], 4);
    return v;
}

float FloatAt(const std::vector<unsigned char>& f, std::size_t at)
{
    float v;
    std::memcpy(&v, &f[at], 4);
    return v;
}

// Each test gets a fresh folder and a document built on a scripted prompter and a fake clock, with
// no serial line given.
class DocumentFile : public ::testing::Test {
protected:
    TempDir dir;
    ui::ScriptedPrompter prompter;
    ui::FakeClock clock;
    document::CQ318conDoc document{prompter, clock};
};

}  // namespace

TEST_F(DocumentFile, FreshDocumentSavesTheKnownLayout)
{
    const std::string path = dir.File("fresh.velt");
    ASSERT_EQ(document.SaveDocumentFile(path), document::Outcome::Done);
    const auto f = TempDir::Read(path);
    // A fresh document gives 199 bytes: mark 55 first, the default upper limit 5 at offset 8, the
    // flag, output 2 type and input bytes at 36 to 38, table mark 33 at 87, and the table's first
    // and 27th entries after it.
    ASSERT_EQ(f.size(), 199u);
    EXPECT_EQ(IntAt(f, 0), 55);
    EXPECT_EQ(FloatAt(f, 8), 5.0f);
    EXPECT_EQ(f[36], 0x20);
    EXPECT_EQ(f[37], 20);
    EXPECT_EQ(f[38], 0x40);
    EXPECT_EQ(IntAt(f, 87), 33);
    EXPECT_EQ(IntAt(f, 91), -1000);
    EXPECT_EQ(IntAt(f, 91 + 4 * 26), 12000);
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(document.PathName, path);
}

TEST_F(DocumentFile, OffsetsOfEveryValue)
{
    // Each value set to something distinct and looked for at its offset in the file.
    struct FloatAtOffset {
        // Pointers to members let one loop set each value and another find it. Offsets such as 58
        // and 75 are not multiples of 4, so the file layout has no padding.
        float ConfigRecord::*member;
        std::size_t at;
        float value;
    } floats[] = {
        {&ConfigRecord::InputLow, 4, 1.5f},          {&ConfigRecord::Out2Min, 12, 4},
        {&ConfigRecord::Out2Max, 16, 19},            {&ConfigRecord::ReferenceTemperature, 20, 23},
        {&ConfigRecord::Out2StartupValue, 32, 7},    {&ConfigRecord::ResponseTime, 40, 2.5f},
        {&ConfigRecord::LeadResistance, 48, 12},     {&ConfigRecord::Out2OpenCircuitValue, 52, 110},
        {&ConfigRecord::TripPoint, 58, 60},          {&ConfigRecord::Hysteresis, 62, 2},
        {&ConfigRecord::EnergizingDelay, 66, 3},     {&ConfigRecord::DeenergizingDelay, 70, 4},
        {&ConfigRecord::Out1Min, 75, 1},             {&ConfigRecord::Out1Max, 79, 10},
        {&ConfigRecord::Out1OpenCircuitValue, 83, -5},
    };
    struct IntAtOffset {
        int ConfigRecord::*member;
        std::size_t at;
        int value;
    } ints[] = {{&ConfigRecord::SpareWord, 24, 0}, {&ConfigRecord::MeasuredVariableCopy, 28, 3},
                {&ConfigRecord::SensorMaxTemp, 44, 850}};
    struct ByteAtOffset {
        byte ConfigRecord::*member;
        std::size_t at;
        byte value;
    } bytes[] = {{&ConfigRecord::Out2Type, 37, 15},   {&ConfigRecord::SensorConfig, 39, 0x41},
                 {&ConfigRecord::AlarmConfig, 56, 5}, {&ConfigRecord::TripPointType, 57, 9},
                 {&ConfigRecord::MaxTap, 74, 152}};

    ConfigRecord& r = document.Record;
    for (const auto& c : floats)
        r.*c.member = c.value;
    for (const auto& c : ints)
        r.*c.member = c.value;
    for (const auto& c : bytes)
        r.*c.member = c.value;
    // StoreConfiguration builds the bytes in memory, so the offsets are checked without a save to
    // disk.
    const auto f = document::StoreConfiguration(r);
    ASSERT_EQ(f.size(), document::kFileSize);
    const std::vector<unsigned char> v(f.begin(), f.end());
    for (const auto& c : floats)
        EXPECT_EQ(FloatAt(v, c.at), c.value) << "offset " << c.at;
    for (const auto& c : ints)
        EXPECT_EQ(IntAt(v, c.at), c.value) << "offset " << c.at;
    for (const auto& c : bytes)
        EXPECT_EQ(v[c.at], c.value) << "offset " << c.at;
}

TEST_F(DocumentFile, SaveThenOpenRestoresTheRecord)
{
    ConfigRecord& r = document.Record;
    // The record names the KVT in DeviceType while its flag byte carries no device bits yet, so
    // only the save can put them there.
    r.DeviceType = kKvt;
    r.InputHigh = 25000;
    r.InputConfig = 0x45;
    r.Out2Flags = 0x20;  // output 1 voltage
    r.Out1Type = 20;
    for (int i = 0; i < kTableSize; ++i)
        r.CharacteristicTable[i] = 7 * i * i - 300;
    const std::string path = dir.File("kvt.velt");
    ASSERT_EQ(document.SaveDocumentFile(path), document::Outcome::Done);
    EXPECT_EQ(r.Out2Flags & 0x03, 0x02);  // the save wrote the device bits into the record

    ui::ScriptedPrompter p2;
    document::CQ318conDoc other(p2, clock);
    // An open fills the record and also the copies held by the device-selection and parameter
    // dialogs, so all three must agree afterwards.
    ASSERT_EQ(other.OpenDocumentFile(path), document::Outcome::Done);
    EXPECT_EQ(other.Record.DeviceType, kKvt);
    EXPECT_EQ(other.DeviceSelct.DeviceType, kKvt);
    EXPECT_EQ(other.ConfigPar.DeviceType, kKvt);
    EXPECT_EQ(other.Record.InputHigh, 25000.0f);
    // MeasuredVariable comes back as 2 for input code 5 in 0x45.
    EXPECT_EQ(other.Record.MeasuredVariable, 2);
    EXPECT_EQ(other.Record.CharacteristicTable, r.CharacteristicTable);
    EXPECT_EQ(other.ConfigPar.CharacteristicTable, r.CharacteristicTable);
    EXPECT_EQ(other.ConfigPar.InputHigh, 25000.0f);
    // Output 1 of a KVT follows bit 7: clear means a 15 V voltage output.
    EXPECT_EQ(other.Record.Out1Type, 15);
    EXPECT_TRUE(p2.Boxes().empty());
}

TEST_F(DocumentFile, DeviceTypeComesFromTheFlagBits)
{
    // Each device type maps to its own pair of bits in byte 36. An open reads the type back from
    // those bits even after the record's type was reset to the Q318.
    for (auto [type, bits] : {std::pair{kHx40b, 0x01}, {kQ318, 0x00}, {kKvt, 0x02}}) {
        document.Record.DeviceType = type;
        const std::string path = dir.File("t.velt");
        ASSERT_EQ(document.SaveDocumentFile(path), document::Outcome::Done);
        EXPECT_EQ(TempDir::Read(path)[36] & 0x03, bits);
        document.Record.DeviceType = kQ318;
        ASSERT_EQ(document.OpenDocumentFile(path), document::Outcome::Done);
        EXPECT_EQ(document.Record.DeviceType, type);
    }
}

TEST_F(DocumentFile, InputCodeFourKeepsTheMeasuredVariable)
{
    // Input code 4 names no variable, so the open keeps whatever MeasuredVariable the record
    // already holds, here 3.
    document.Record.InputConfig = 0x44;
    const std::string path = dir.File("code4.velt");
    ASSERT_EQ(document.SaveDocumentFile(path), document::Outcome::Done);
    document.Record.MeasuredVariable = 3;
    ASSERT_EQ(document.OpenDocumentFile(path), document::Outcome::Done);
    EXPECT_EQ(document.Record.MeasuredVariable, 3);
}

// Each row damages a valid file in one way and gives the text the refusal box must begin with.
struct BadFile {
    const char* name;
    std::function<void(std::vector<unsigned char>&)> damage;
    const char* text;  // the box's text
};

void PrintTo(const BadFile& c, std::ostream* os)
{
    *os << c.name;
}

class DocumentBadFile : public DocumentFile, public ::testing::WithParamInterface<BadFile> {};

TEST_P(DocumentBadFile, IsRefusedAndChangesNothing)
{
    // The file on disk holds a different record (upper limit 77, KVT bits), so a partly applied
    // load would be seen.
    ConfigRecord other;
    ApplyDocumentDefaults(other);
    other.InputHigh = 77;
    other.Out2Flags = 0x22;
    auto bytes = document::StoreConfiguration(other);
    std::vector<unsigned char> file(bytes.begin(), bytes.end());
    GetParam().damage(file);
    const std::string path = dir.File("bad.velt");
    TempDir::Write(path, file);

    // Distinct values in the record and in the parameter copy make any change made by the failed
    // open visible.
    document.Record.TripPoint = 12.5f;
    document.ConfigPar.InputHigh = 9.0f;
    const ConfigRecord before = document.Record;
    EXPECT_EQ(document.OpenDocumentFile(path), document::Outcome::FileFailed);
    EXPECT_EQ(document.Record, before);
    EXPECT_EQ(document.ConfigPar.InputHigh, 9.0f);
    EXPECT_EQ(document.DeviceSelct.DeviceType, kQ318);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    // rfind at position 0 checks that the text starts with the row's prefix, since the path
    // follows it.
    EXPECT_EQ(prompter.Boxes()[0].text.rfind(GetParam().text, 0), 0u) << prompter.Boxes()[0].text;
}

// A mark of 54 fails the format check. The other rows fail on size, or on an all-ones exponent in
// the upper bytes of the lower limit at offset 4, which makes that float not a number.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentBadFile,
    ::testing::Values(
        BadFile{"WrongMark", [](auto& f) { f[0] = 54; }, "Not a Valid *.velt format"},
        BadFile{"Empty", [](auto& f) { f.clear(); }, "Cannot open the configuration file "},
        BadFile{"Short", [](auto& f) { f.resize(150); }, "Cannot open the configuration file "},
        BadFile{"OneByteShort", [](auto& f) { f.pop_back(); }, "Cannot open the configuration file "},
        BadFile{"Long", [](auto& f) { f.push_back(0); }, "Cannot open the configuration file "},
        BadFile{"NotANumber", [](auto& f) { f[7] = 0x7F; f[6] = 0xC0; }, "Cannot open the configuration file "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocumentFile, BadFileBoxNamesThePathAndTheReason)
{
    const std::string path = dir.File("short.velt");
    // Six bytes with a valid mark: the box names the path, and its detail compares the count read
    // with the 199 expected.
    TempDir::Write(path, {55, 0, 0, 0, 1, 2});
    document.OpenDocumentFile(path);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, "Cannot open the configuration file " + path + ".");
    EXPECT_NE(prompter.Boxes()[0].detail.find("6 of its 199 bytes"), std::string::npos);
}

TEST_F(DocumentFile, TableMarkIsNotExamined)
{
    auto bytes = document::StoreConfiguration(document.Record);
    // Byte 87 holds the table mark 33. A parse with 34 there still succeeds and reads the table
    // that follows it.
    bytes[87] = 34;
    ConfigRecord r;
    EXPECT_EQ(document::ParseConfiguration(bytes, r).status, document::LoadStatus::Ok);
    EXPECT_EQ(r.CharacteristicTable[0], -1000);
}

TEST_F(DocumentFile, MissingFileAndFolderAreRefused)
{
    // A missing file and a folder name each fail with one box.
    EXPECT_EQ(document.OpenDocumentFile(dir.File("nothing.velt")), document::Outcome::FileFailed);
    EXPECT_EQ(document.OpenDocumentFile(dir.Path().string()), document::Outcome::FileFailed);
    EXPECT_EQ(prompter.Boxes().size(), 2u);
}

TEST_F(DocumentFile, FailedSaveKeepsTheOldFile)
{
    const std::string path = dir.File("keep.velt");
    ASSERT_EQ(document.SaveDocumentFile(path), document::Outcome::Done);
    const auto before = TempDir::Read(path);

    // A folder that refuses new files: the temporary file cannot be created.
    if (::geteuid() != 0) {
        ::chmod(dir.Path().c_str(), 0500);
        // Mode 0500 leaves the folder readable but not writable, so the save's temporary file
        // cannot be made and the old file stays. The check is skipped as root, whose writes ignore
        // the mode.
        document.Record.InputHigh = 99;
        EXPECT_EQ(document.SaveDocumentFile(path), document::Outcome::FileFailed);
        ::chmod(dir.Path().c_str(), 0700);
        EXPECT_EQ(TempDir::Read(path), before);
    }
    // Saving over a folder fails without touching it.
    const std::string folder = dir.File("folder.velt");
    std::filesystem::create_directory(folder);
    EXPECT_EQ(document.SaveDocumentFile(folder), document::Outcome::FileFailed);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // A failed save leaves PathName at the last good path.
    EXPECT_EQ(document.PathName, path);
    // No temporary files are left behind.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        files += e.is_regular_file() ? 1 : 0;
    // Only keep.velt is counted; the folder itself is not a regular file.
    EXPECT_EQ(files, 1);
}

TEST_F(DocumentFile, NewAnsweredCancelOnlyResetsTheDevice)
{
    // Answering Cancel to the save question stops New, but the device type in the record and in
    // the device copy still goes back to the Q318. The limits stay.
    document.Record.DeviceType = kKvt;
    document.DeviceSelct.DeviceType = kKvt;
    document.Record.InputHigh = 300;
    prompter.QueueAnswer(ui::Answer::Cancel);
    EXPECT_EQ(document.OnNewFile(), document::Outcome::Cancelled);
    EXPECT_EQ(document.Record.DeviceType, kQ318);
    EXPECT_EQ(document.DeviceSelct.DeviceType, kQ318);
    EXPECT_EQ(document.Record.InputHigh, 300.0f);
    EXPECT_EQ(prompter.Boxes()[0].text, "Do you want to save current configuration ?");
    EXPECT_EQ(prompter.Boxes()[0].buttons, ui::Buttons::YesNoCancel);
}

TEST_F(DocumentFile, NewKeepsOutputOneAndTaps)
{
    // Answering No runs New without saving. The input limits return to the default 5, while output
    // 1 and the taps keep their values, and the view is refreshed once.
    document.Record.Out1Max = 10;
    document.Record.MaxTap = 152;
    document.Record.Out1Type = 15;
    document.Record.InputHigh = 300;
    prompter.QueueAnswer(ui::Answer::No);
    EXPECT_EQ(document.OnNewFile(), document::Outcome::Done);
    EXPECT_EQ(document.Record.InputHigh, 5.0f);
    EXPECT_EQ(document.Record.Out1Max, 10.0f);
    EXPECT_EQ(document.Record.MaxTap, 152);
    EXPECT_EQ(document.Record.Out1Type, 15);
    EXPECT_EQ(prompter.Refreshes(), 1);
}

TEST_F(DocumentFile, NewAnsweredYesSavesFirstEvenWhenTheSaveIsCancelled)
{
    document.Record.InputHigh = 300;
    prompter.QueueAnswer(ui::Answer::Yes);
    // Answering Yes opens a save dialog, which takes the queued path. The file then holds the old
    // limit 300, and the record holds the default 5.
    const std::string path = dir.File("before-new.velt");
    prompter.QueueSavePath(path);
    EXPECT_EQ(document.OnNewFile(), document::Outcome::Done);
    ConfigRecord saved;
    std::vector<link::byte> bytes;
    document::ReadWholeFile(path, bytes, 1000);
    ASSERT_EQ(document::ParseConfiguration(bytes, saved).status, document::LoadStatus::Ok);
    EXPECT_EQ(saved.InputHigh, 300.0f);
    EXPECT_EQ(document.Record.InputHigh, 5.0f);

    prompter.QueueAnswer(ui::Answer::Yes);  // and the save dialog is cancelled
    document.Record.InputHigh = 301;
    // New goes ahead anyway: the result is Done and the limit is back at 5.
    EXPECT_EQ(document.OnNewFile(), document::Outcome::Done);
    EXPECT_EQ(document.Record.InputHigh, 5.0f);
}

TEST_F(DocumentFile, FileDialogsUseTheVeltRules)
{
    // No paths are queued, so both dialogs are cancelled. Only their settings are checked: the
    // open dialog has no filter, while the save dialog filters on *.velt and asks before
    // overwriting.
    document.OnOpenFile();
    document.OnSaveFile();
    const auto dialogs = prompter.FileDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].defaultExtension, "velt");
    EXPECT_EQ(dialogs[0].filter, "");
    EXPECT_EQ(dialogs[1].defaultExtension, "velt");
    EXPECT_EQ(dialogs[1].filter, "*.velt");
    EXPECT_TRUE(dialogs[1].promptOverwrite);
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(prompter.Refreshes(), 0);  // a cancelled open changes and refreshes nothing
}

TEST_F(DocumentFile, HostHearsOfEveryFileOpenedOrSaved)
{
    std::vector<std::string> heard;
    // Only successful opens and saves call OnFileUsed. The failed open and the save over the
    // folder add nothing, which leaves the good path twice.
    document.OnFileUsed = [&](const std::string& path) { heard.push_back(path); };
    const std::string good = dir.File("good.velt");
    const std::string bad = dir.File("bad.velt");
    TempDir::Write(bad, {54, 0, 0, 0});
    ASSERT_EQ(document.SaveDocumentFile(good), document::Outcome::Done);
    ASSERT_EQ(document.OpenDocumentFile(good), document::Outcome::Done);
    EXPECT_EQ(document.OpenDocumentFile(bad), document::Outcome::FileFailed);
    EXPECT_EQ(document.SaveDocumentFile(dir.Path().string()), document::Outcome::FileFailed);
    EXPECT_EQ(heard, (std::vector<std::string>{good, good}));
}
