/*
 * Checks how a device's configuration image decodes into a ConfigRecord, how upload replies
 * carrying that image are checked, and the rounding helpers the decoder relies on. Image starts as
 * a zeroed buffer of kImageMinSize bytes, writes 16-bit values and single bytes at fixed offsets,
 * and decodes into a copy of a given record. Fields the image does not set therefore keep their
 * earlier values. Reply wraps an image in the reply layout with its CRC, and each test then
 * damages one part. Some tests go through BuildDownloadFrame, so encoding and decoding must agree.
 */
#include <gtest/gtest.h>

#include <array>

#include "link/ConfigRecord.h"
#include "link/Protocol.h"

using namespace q318;

using namespace link;

namespace {

struct Image {
    std::array<byte, kImageMinSize> b{};
    // Stores v as two bytes through PutInt16, low byte first: 2500 is 0x09C4, and the upload test
    // reads 0xC4 back at offset 2. It returns the image so writes can be chained.
    Image& Put(int at, int v)
    {
        PutInt16(&b[at], v);
        return *this;
    }
    Image& Set(int at, int v)
    {
        b[at] = static_cast<byte>(v);
        return *this;
    }
    // The record is taken by value and decoded in place, so any field the image does not touch
    // comes back exactly as passed in.
    ConfigRecord Decode(ConfigRecord r = {}) const
    {
        DecodeConfiguration(b, r);
        return r;
    }
};

// A reply as the device sends it: 'r', N, unused, image, CRC at N.
std::array<byte, kUploadReplySize> Reply(const Image& image, std::size_t n = 3 + kImageMinSize)
{
    std::array<byte, kUploadReplySize> reply{};
    reply[0] = 'r';
    reply[1] = static_cast<byte>(n);
    // Copying stops before index n, so a smaller n cuts the image short instead of letting image
    // bytes spill past the CRC position.
    for (std::size_t i = 0; i < image.b.size() && 3 + i < n; ++i)
        reply[3 + i] = image.b[i];
    // The CRC covers bytes 0 to n-1, the 'r' and N included. With the default n of 3 +
    // kImageMinSize it sits right after the image.
    reply[n] = Crc8Of(std::span(reply).first(n));
    return reply;
}

}  // namespace

TEST(DecodeConfiguration, MilliVoltLimitsRoundToTheHundredth)
{
    // Range bit clear: counts 3703 and hundredths 70 are 99.9999 mV, shown as 100.
    const auto r = Image().Put(2, 3703).Set(10, 70).Set(28, 0x00).Decode();
    EXPECT_FLOAT_EQ(r.InputHigh, 100.0f);
    EXPECT_EQ(r.MeasuredVariable, 0);
    EXPECT_EQ(r.ReadBackVariable, 0);
}

TEST(DecodeConfiguration, VoltLimits)
{
    // Setting 0x40 at 28 selects the other range. The numbers fit the 40 scale of the last test:
    // 2500 × 40 / 10000 = 10, and -1250 gives -5.
    const auto r = Image().Put(2, 2500).Put(0, -1250).Set(28, 0x40).Decode();
    EXPECT_FLOAT_EQ(r.InputHigh, 10.0f);
    EXPECT_FLOAT_EQ(r.InputLow, -5.0f);
}

TEST(DecodeConfiguration, NegativeHundredthsAreSigned)
{
    // -3.333 V goes out as -833 counts and -25 hundredths (0xE7); read unsigned the lower
    // limit would come back 2.3 counts too high.
    ConfigRecord w;
    ApplyDocumentDefaults(w);
    w.InputLow = -3.33f;
    w.InputHigh = 5.0f;
    const auto frame = BuildDownloadFrame(DownloadSnapshot(w), w.DeviceType, w.CharacteristicTable);
    Image img;
    // Moves each field from its download-frame offset to the offset the decoder reads: lower limit
    // 0–1, upper limit 2–3, both hundredths bytes 10–11, input configuration 28.
    img.b[0] = frame[11];
    img.b[1] = frame[12];
    img.b[2] = frame[9];
    img.b[3] = frame[10];
    img.b[10] = frame[19];
    img.b[11] = frame[20];
    img.b[28] = frame[8];
    const auto r = img.Decode();
    EXPECT_FLOAT_EQ(r.InputLow, -3.33f);
    EXPECT_FLOAT_EQ(r.InputHigh, 5.0f);
}

TEST(DecodeConfiguration, FullScaleByInputCodeAndRange)
{
    struct Case {
        byte inputConfig;
        byte sensorConfig;
        int counts;
        float expected;
        int measured;
    } cases[] = {
        {0x41, 0, 10000, 99.94f, 1}, {0x01, 0, 10000, 10.88f, 1}, {0x45, 0, 10000, 4500.0f, 2},
        {0x05, 0, 10000, 675.0f, 2}, {0x02, 4, 5000, 686.0f, 3},  {0x03, 17, 10000, 850.0f, 4},
    };
    // Each case sets the input configuration at 28, and the sensor number at 27 for temperature
    // codes. It checks the upper limit scaled from the counts at offset 2 and the variable number
    // derived from the code.
    for (const auto& c : cases) {
        const auto r = Image().Put(2, c.counts).Set(27, c.sensorConfig).Set(28, c.inputConfig).Decode();
        EXPECT_FLOAT_EQ(r.InputHigh, c.expected) << int(c.inputConfig);
        EXPECT_EQ(r.MeasuredVariable, c.measured) << int(c.inputConfig);
    }
}

TEST(DecodeConfiguration, CodesWithoutFullScaleKeepLimitsAndVariable)
{
    ConfigRecord before;
    before.InputLow = 1;
    before.InputHigh = 2;
    before.MeasuredVariable = 3;
    // Codes 4, 6 and 7 give no full scale, so limits and variable must come back as they were
    // before, not zeroed.
    for (byte code : {byte{4}, byte{6}, byte{7}}) {
        const auto r = Image().Put(2, 5000).Set(28, code).Decode(before);
        EXPECT_EQ(r.InputHigh, 2.0f);
        EXPECT_EQ(r.InputLow, 1.0f);
        EXPECT_EQ(r.MeasuredVariable, 3);
    }
    // A temperature input naming no known sensor has no full scale either.
    const auto r = Image().Put(2, 5000).Set(27, 30).Set(28, 0x02).Decode(before);
    EXPECT_EQ(r.InputHigh, 2.0f);
}

TEST(DecodeConfiguration, LeadResistance)
{
    struct Case {
        int raw;
        int connection;
        float expected;
    } cases[] = {{-2731, 3, 0.0f}, {650, 2, 0.0f}, {650, 3, 65.0f}, {600, 2, 60.0f}, {123, 4, 12.3f}};
    for (const auto& c : cases) {
        // The raw value goes at offset 22 and the connection number into bits 5 and up of byte 27,
        // with input code 0x05. Expected values are the raw tenths (123 → 12.3, 600 → 60.0), apart
        // from the 0 cases: -2731, and 650 with connection 2.
        const auto r = Image().Put(22, c.raw).Set(27, c.connection << 5).Set(28, 0x05).Decode();
        EXPECT_FLOAT_EQ(r.LeadResistance, c.expected) << c.raw << " " << c.connection;
    }
}

TEST(DecodeConfiguration, Q318LeavesOutputOneAtZero)
{
    ConfigRecord before;
    before.Out1Max = 20;
    before.MaxTap = 25;
    // Values are present at 34 and 40, yet with only 0x20 at 24 the first output's fields come
    // back zero, overriding the incoming 20 and 25.
    const auto r = Image().Set(24, 0x20).Put(34, 5000).Set(40, 0xFF).Decode(before);
    EXPECT_EQ(r.Out1Max, 0.0f);
    EXPECT_EQ(r.MaxTap, 0);
    EXPECT_EQ(r.Out1StartupValue, 0.0f);
}

TEST(DecodeConfiguration, KvtOutputsAndTrip)
{
    // Worked values: 2000 and 10000 counts times 20 / 10000 give 4 and 20. 6667 counts of 15 give
    // 10.0005, rounded to 10.0. Hysteresis 50 reads as hundredths (0.5); the delays 10 and 25 read
    // as tenths.
    const auto r = Image()
                       .Set(24, 0x02 | 0x20)  // output 1 voltage (bit 7 clear): 15 V full scale
                       .Put(32, 0)
                       .Put(34, 6667)
                       .Put(36, 1050)
                       .Put(38, -500)
                       .Set(40, 152)
                       .Put(4, 2000)
                       .Put(6, 10000)
                       .Put(8, 3333)
                       .Put(14, 5000)
                       .Put(16, 50)
                       .Put(18, 10)
                       .Put(20, 25)
                       .Set(25, 9)
                       .Decode();
    EXPECT_FLOAT_EQ(r.Out1Max, 10.0f);
    EXPECT_FLOAT_EQ(r.Out1StartupValue, 10.5f);
    EXPECT_FLOAT_EQ(r.Out1OpenCircuitValue, -5.0f);
    EXPECT_EQ(r.MaxTap, 152);
    EXPECT_FLOAT_EQ(r.Out2Min, 4.0f);
    EXPECT_FLOAT_EQ(r.Out2Max, 20.0f);
    EXPECT_FLOAT_EQ(r.ReferenceTemperature, 23.33f);
    EXPECT_FLOAT_EQ(r.TripPoint, 50.0f);
    EXPECT_FLOAT_EQ(r.Hysteresis, 0.5f);
    EXPECT_FLOAT_EQ(r.EnergizingDelay, 1.0f);
    EXPECT_FLOAT_EQ(r.DeenergizingDelay, 2.5f);
    EXPECT_EQ(r.TripPointType, 9);
}

TEST(DecodeConfiguration, ResponseByteComesBackAsATimeThatWritesTheSameByte)
{
    // For variables 0 to 3 and bytes 0 to 59, turns each byte into a time and back through the
    // encoder. Frame byte 33 must equal the starting byte.
    for (int mv : {0, 1, 2, 3}) {
        for (int rb = 0; rb < 60; ++rb) {
            const float t = ResponseTimeForByte(static_cast<byte>(rb), mv);
            ConfigRecord r;
            ApplyDocumentDefaults(r);
            r.MeasuredVariable = mv;
            // Input codes match the variable as in FullScaleByInputCodeAndRange: 0x41 gives 1,
            // 0x45 gives 2, 0x02 gives 3.
            r.InputConfig = static_cast<byte>(mv == 0 ? 0x40 : mv == 1 ? 0x41 : mv == 2 ? 0x45 : 0x02);
            r.SensorConfig = 1;
            r.ResponseTime = t;
            const auto f = BuildDownloadFrame(r, r.DeviceType, r.CharacteristicTable);
            EXPECT_EQ(f[33], rb) << "variable " << mv << " time " << t;
        }
    }
    EXPECT_FLOAT_EQ(ResponseTimeForByte(4, 0), 0.7f);
}

TEST(UploadReply, AcceptsAWellFormedReply)
{
    Image img;
    img.Put(2, 2500).Set(28, 0x40);
    const auto reply = Reply(img);
    const auto image = CheckUploadReply(reply);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), kImageMinSize);
    EXPECT_EQ((*image)[2], 0xC4);
}

TEST(UploadReply, RefusesMalformedReplies)
{
    Image img;
    auto badCrc = Reply(img);
    // Byte 44 is the CRC of a default reply (3 + kImageMinSize), so flipping its low bit must fail
    // the check.
    badCrc[44] ^= 0x01;
    auto longN = Reply(img, 102);
    longN[1] = 103;  // CRC would lie beyond the reply
    auto shortImage = Reply(img, 3 + 40);  // one byte short of the values decoded
    const auto tooBig = Reply(img, 3 + 90);  // does not fit the 84-byte buffer

    EXPECT_FALSE(CheckUploadReply(badCrc));
    EXPECT_FALSE(CheckUploadReply(longN));
    EXPECT_FALSE(CheckUploadReply(shortImage));
    EXPECT_FALSE(CheckUploadReply(tooBig));
    // A larger second argument lifts the limit: N of 93 passes with 90, and N of 102 passes with
    // 99.
    EXPECT_TRUE(CheckUploadReply(tooBig, 90));
    EXPECT_TRUE(CheckUploadReply(Reply(img, 102), 99));
}

TEST(RoundHundredths, HalfGoesAwayFromZero)
{
    // 1.0051 and 1.0049 pin the midpoint; the negative pair shows the same rule mirrored below
    // zero.
    EXPECT_FLOAT_EQ(RoundHundredths(1.0051), 1.01f);
    EXPECT_FLOAT_EQ(RoundHundredths(1.0049), 1.0f);
    EXPECT_FLOAT_EQ(RoundHundredths(-1.256), -1.26f);
    EXPECT_FLOAT_EQ(RoundHundredths(-1.254), -1.25f);
    // -2.01 mA is -1005 counts of 20 mA; truncating toward zero would give -2.00.
    EXPECT_FLOAT_EQ(RoundHundredths(DecodeScaled(-1005, 20.0)), -2.01f);
    // 2500 counts with zero hundredths on a 40 scale: 2500 × 40 / 10000 = 10.
    EXPECT_FLOAT_EQ(DecodeCountsAndFraction(2500, 40.0, 0), 10.0f);
}
