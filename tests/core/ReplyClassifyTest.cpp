// The classification every exchange makes of its reply, on golden reply bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "link/Protocol.h"
#include "support/Bytes.h"
#include "support/ResultPrint.h"

using namespace q318;
using namespace link;
using testsupport::Hex;

namespace {

// One golden reply for ClassifyReply: the hex text of the bytes that arrived, the rule of the
// command that sent the request, and the result expected.
struct LeadCase {
    const char* name;
    const char* reply;  // the bytes that arrived
    ReplyRule rule;
    Result expected;
};

// Makes gtest print a case by its name rather than its raw bytes in failure messages.
void PrintTo(const LeadCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplyLead : public ::testing::TestWithParam<LeadCase> {};

TEST_P(ReplyLead, IsClassifiedByItsFirstByteAndLength)
{
    const LeadCase& c = GetParam();
    const auto bytes = Hex(c.reply);
    // An empty reply has no first byte, so 0 stands in as the lead. The VersionSilent case shows
    // that a length of 0 then yields NoReply.
    const byte lead = bytes.empty() ? 0 : bytes[0];
    EXPECT_EQ(ClassifyReply(lead, bytes.size(), c.rule), c.expected);
}

// The cases tie each rule's accepted lead to a minimum length: the version rule needs all six
// bytes, while the check rule needs only the letter. A lead the rule does not list, even another
// command's acknowledgement or calibration letter, is UnexpectedReply rather than Refused. Blank
// and zero leads count as no reply.
const LeadCase kLeadCases[] = {
    {"VersionWhole", "52 00 00 03 02 00", kVersionRule, Result::Ok},
    {"VersionWithoutItsValues", "52 00 00", kVersionRule, Result::CorruptReply},
    {"CheckNeedsOnlyTheLetter", "52", kCheckRule, Result::Ok},
    {"VersionRefused", "46 00 00 00 00 00", kVersionRule, Result::Refused},
    {"VersionCalibration", "65 00 00 00 00 00", kVersionRule, Result::CalibrationMode},
    {"VersionSilent", "", kVersionRule, Result::NoReply},
    {"VersionBlank", "20 20 20 20 20 20", kCheckRule, Result::NoReply},
    {"CheckNoise", "A5 13 77", kCheckRule, Result::UnexpectedReply},
    {"DownloadAcknowledged", "44 00 00 00 00 00 00 00", kDownloadRule, Result::Ok},
    {"DownloadRefused", "46 00 00 00 00 00 00 00", kDownloadRule, Result::Refused},
    // The download knows no calibration letter.
    {"DownloadCalibrationLetter", "65 00 00 00 00 00 00 00", kDownloadRule, Result::UnexpectedReply},
    {"SimulateAcknowledged", "53 00 00 00 00 00", kSimulateRule, Result::Ok},
    {"EndAcknowledged", "73 00 00 00 00 00", kEndSimulationRule, Result::Ok},
    {"RelayAcknowledgedInLowerCase", "6C 00 00 00 00 00", kRelayRule, Result::Ok},
    {"RelayEchoIsNoAcknowledgement", "4C 00 00 00 00 00", kRelayRule, Result::UnexpectedReply},
    {"RelayCalibration", "69 00 00 00 00 00", kRelayRule, Result::CalibrationMode},
    {"AdjustWithReadBack", "67 0C FE F4 01 00", kAdjustRule, Result::Ok},
    {"AdjustCutBeforeTheZero", "67 0C FE F4", kAdjustRule, Result::CorruptReply},
    {"AdjustUpperCaseIsNotSuccess", "47 0C FE F4 01 00", kAdjustRule, Result::UnexpectedReply},
    {"AdjustZeroLead", "00 0C FE F4 01 00", kAdjustRule, Result::NoReply},
};

// The generator uses each case's name as the test's suffix, so names must stay unique and contain
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Golden, ReplyLead, ::testing::ValuesIn(kLeadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A Q318 image for 0..10 V (upper limit 2500 counts, RangeFlag set, tap byte FF) and the same
// for a KVT (Out2Flags bit 1, highest tap 10), each with N = 44 and its CRC.
constexpr const char* kQ318Reply =
    "72 2C 00 00 00 C4 09 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 40 "
    "00 00 00 00 00 00 00 00 00 00 00 FF 07";
constexpr const char* kKvtReply =
    "72 2C 00 00 00 C4 09 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 40 "
    "00 00 00 00 00 00 00 00 00 00 00 0A 12";

// Copies the bytes to the front of a zero-filled buffer of the fixed upload reply size; anything
// longer than the buffer is cut off.
std::array<byte, kUploadReplySize> UploadReply(const std::vector<byte>& bytes)
{
    std::array<byte, kUploadReplySize> reply{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), reply.size()), reply.begin());
    return reply;
}

// capacity is the image limit passed to ClassifyUploadReply. deviceType is compared only when
// expected is Ok.
struct UploadCase {
    const char* name;
    std::vector<byte> reply;
    std::size_t capacity;
    Result expected;
    int deviceType;  // when Ok
};

void PrintTo(const UploadCase& c, std::ostream* os)
{
    *os << c.name;
}

// Returns a copy of a golden reply with one byte replaced, to build single-byte faults; at must
// lie inside the decoded bytes.
std::vector<byte> With(const char* hex, std::size_t at, byte value)
{
    auto b = Hex(hex);
    b[at] = value;
    return b;
}

class UploadClassification : public ::testing::TestWithParam<UploadCase> {};

TEST_P(UploadClassification, SharedByUploadAndProbe)
{
    const UploadCase& c = GetParam();
    const auto reply = UploadReply(c.reply);
    const UploadVerdict v = ClassifyUploadReply(reply, c.capacity);
    EXPECT_EQ(v.result, c.expected);
    // On success the image must be a view into the reply that starts three bytes in, not a copy,
    // and must hold kImageMinSize bytes. Its bytes 2 and 28 are the golden replies' bytes 5 and
    // 31. On any other result the image must be empty.
    if (c.expected == Result::Ok) {
        EXPECT_EQ(v.deviceType, c.deviceType);
        ASSERT_EQ(v.image.size(), kImageMinSize);
        EXPECT_EQ(v.image.data(), reply.data() + 3);
        EXPECT_EQ(v.image[2], 0xC4);
        EXPECT_EQ(v.image[28], 0x40);
    } else {
        EXPECT_TRUE(v.image.empty());
    }
}

// Every case here uses kImageBufferSize, the upload's limit. Index 44 is the last of the golden
// reply's 45 bytes, so WrongCrc changes only the CRC.
const UploadCase kUploadCases[] = {
    {"Q318", Hex(kQ318Reply), kImageBufferSize, Result::Ok, kQ318},
    {"Kvt", Hex(kKvtReply), kImageBufferSize, Result::Ok, kKvt},
    {"WrongCrc", With(kQ318Reply, 44, 0x08), kImageBufferSize, Result::CorruptReply, 0},
    {"ChangedImageByte", With(kQ318Reply, 10, 0x01), kImageBufferSize, Result::CorruptReply, 0},
    {"CrcBeyondTheReply", With(kQ318Reply, 1, 103), kImageBufferSize, Result::CorruptReply, 0},
    {"ImageTooShortToDecode", With(kQ318Reply, 1, 43), kImageBufferSize, Result::CorruptReply, 0},
    {"Refused", Hex("46"), kImageBufferSize, Result::Refused, 0},
    {"Calibration", Hex("65"), kImageBufferSize, Result::CalibrationMode, 0},
    {"Silent", {}, kImageBufferSize, Result::NoReply, 0},
    {"Blank", Hex("20 20 20"), kImageBufferSize, Result::NoReply, 0},
    {"Noise", Hex("A5 2C 00 11"), kImageBufferSize, Result::UnexpectedReply, 0},
    // A version reply is not an upload reply, however sound it is.
    {"OtherCommandsLetter", With(kQ318Reply, 0, 'R'), kImageBufferSize, Result::UnexpectedReply, 0},
    // The service commands' calibration letter is not the upload's.
    {"ServiceCalibrationLetter", Hex("69"), kImageBufferSize, Result::UnexpectedReply, 0},
};

INSTANTIATE_TEST_SUITE_P(Golden, UploadClassification, ::testing::ValuesIn(kUploadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UploadClassificationCapacity, AnImageLargerThanTheBufferIsCorruptForTheUploadNotForTheProbe)
{
    // Image of 90 bytes (N = 93): the upload's 84-byte buffer cannot take it, the probe
    // reads the whole reply.
    std::vector<byte> bytes(94, 0);
    // A length byte of 93 puts the CRC at index 93 and the image at indexes 3 to 92, which is 90
    // bytes. Byte 43 is image byte 40, set like the golden Q318 image's FF. It is set before the
    // CRC over the first 93 bytes is computed, so the CRC matches.
    bytes[0] = 'r';
    bytes[1] = 93;
    bytes[3 + 40] = 0xFF;
    bytes[93] = Crc8Of(std::span(bytes).first(93));
    const auto reply = UploadReply(bytes);
    // The same reply is corrupt under the upload's buffer limit but sound when the limit is the
    // whole reply size, so the capacity alone decides the result.
    EXPECT_EQ(ClassifyUploadReply(reply, kImageBufferSize).result, Result::CorruptReply);
    const UploadVerdict probe = ClassifyUploadReply(reply, kUploadReplySize);
    EXPECT_EQ(probe.result, Result::Ok);
    EXPECT_EQ(probe.deviceType, kQ318);
    EXPECT_EQ(probe.image.size(), 90u);
}

TEST(ResultText, EveryResultHasItsOwnDescription)
{
    // The eight results are listed by hand, so a new Result member must be added here to be
    // checked.
    const Result all[] = {Result::Ok, Result::CannotOpen, Result::CannotSetUp, Result::NoReply,
                          Result::CorruptReply, Result::Refused, Result::CalibrationMode, Result::UnexpectedReply};
    std::vector<std::string> seen;
    for (Result r : all) {
        const std::string d = Describe(r);
        EXPECT_FALSE(d.empty());
        // Counting d among the descriptions already seen catches two results that share one text.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), d), 0) << d;
        seen.push_back(d);
    }
}

}  // namespace
