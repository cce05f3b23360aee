#include "link/Protocol.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

namespace q318::link {

namespace {
constexpr std::array<byte, 5> kSignature{0x08, 0x10, 0x2D, 0x10, 0x2E};

struct InputScale {
    double fs;
    bool rangeBit;
    bool millivolts;  // limits and table entries are in mV in the frame
    float m;
    double rb;
};

// Full scale, range bit, limit multiplier and response byte by measured variable.
// The response byte: the response time in the device's filter steps, which depend on
// the measured variable.
std::int64_t ResponseByte(double rt, int measuredVariable)
{
    switch (measuredVariable) {
    case 0: return TruncWide(rt * 30 / 4.592);
    case 1: return TruncWide(rt * 10 / 4.592);
    default: return TruncWide(rt * 10 / 7.143);
    }
}

// |trunc(x)| > limit, without taking the magnitude of the most negative integer.
bool BeyondCounts(float x, int limit)
{
    const std::int64_t t = TruncWide(x);
    return t > limit || t < -limit;
}

InputScale ChooseInputScale(const ConfigRecord& s, float h, float l)
{
    const double rt = s.ResponseTime;
    const double rb = static_cast<double>(ResponseByte(rt, s.MeasuredVariable));
    switch (s.MeasuredVariable) {
    case 0:
        // A record whose range bit is clear already holds millivolts (what a read-back of a
        // low-range device brings), so it goes out on the millivolt row as it stands.
        if (!RangeFlag(s))
            return {270.0, false, true, 100.0f, rb};
        if (BeyondCounts(100.0f * h, 30) || BeyondCounts(100.0f * l, 30))
            return {40.0, true, false, 100.0f, rb};
        return {270.0, false, true, 100.0f, rb};
    case 1:
        if (BeyondCounts(10.0f * h, 120) || BeyondCounts(10.0f * l, 120))
            return {99.94, true, false, 100.0f, rb};
        return {10.88, false, false, 100.0f, rb};
    case 2:
        if (h > 740.0f)
            return {4500.0, true, false, 10.0f, rb};
        return {675.0, false, false, 10.0f, rb};
    case 3:
    case 4:
        return {static_cast<double>(SensorFullScale(SensorCode(s))), false, false, 10.0f,
                rb};
    default:
        // No full scale: the limits go out as 0 rather than as a division by zero.
        return {0.0, false, false, 10.0f, rb};
    }
}
}  // namespace

byte Crc8(int crc, int b)
{
    auto c = static_cast<byte>(crc ^ b);
    for (int i = 0; i < 8; ++i)
        c = (c & 1) ? static_cast<byte>((c >> 1) ^ 0x8C) : static_cast<byte>(c >> 1);
    return c;
}

byte Crc8Of(std::span<const byte> bytes)
{
    byte crc = 0;
    for (byte b : bytes)
        crc = Crc8(crc, b);
    return crc;
}

std::array<byte, kVersionRequestSize> VersionRequest()
{
    std::array<byte, kVersionRequestSize> f{'R', 0x07, 0x08, 0x10, 0x2D, 0x10, 0x2E, 0};
    f[7] = Crc8Of(std::span(f).first(7));
    return f;
}

std::array<byte, kUploadRequestSize> UploadRequest()
{
    return {'R', 0x04, 'C', 0x00, 0x00};
}

int Trunc(double v)
{
    if (!std::isfinite(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

std::int64_t TruncWide(double v)
{
    if (std::isnan(v))
        return 0;
    // 2^63 is exact in a double; everything from there on is beyond the range.
    constexpr double kEnd = 9223372036854775808.0;
    if (v >= kEnd)
        return std::numeric_limits<std::int64_t>::max();
    if (v <= -kEnd)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

float ToFloat(double v)
{
    // Half a unit in the last place above the largest float: from there on the value rounds
    // to infinity.
    constexpr double kRoundsToInfinity = static_cast<double>(FLT_MAX) + 0x1p103;
    if (v >= kRoundsToInfinity)
        return std::numeric_limits<float>::infinity();
    if (v <= -kRoundsToInfinity)
        return -std::numeric_limits<float>::infinity();
    if (std::isnan(v))
        return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(std::clamp(v, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

void PutInt16(byte* at, std::int64_t value)
{
    const auto u = static_cast<std::uint64_t>(value);
    at[0] = static_cast<byte>(u & 0xFF);
    at[1] = static_cast<byte>((u >> 8) & 0xFF);
}

int GetInt16(const byte* at)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(at[0] | (at[1] << 8)));
}

std::int64_t EncodeTruncated(double v, double fs)
{
    if (fs == 0)
        return 0;
    return TruncWide(v * 10000 / fs);
}

std::int64_t EncodeRounded(double v, double fs)
{
    if (fs == 0)
        return 0;
    const float y = ToFloat(v * 10000 / fs);
    const std::int64_t r = TruncWide(y);
    // From 2^23 on a float has no fraction left to round (and 100 * r could overflow).
    if (!(std::abs(y) < 0x1p23f))
        return r;
    return (TruncWide(100.0 * y) - 100 * r >= 50) ? r + 1 : r;
}

int EncodeFraction(double fullScale, double v)
{
    const double t = std::isfinite(fullScale) ? std::trunc(fullScale) : 0.0;
    if (t == 0)
        return 0;
    const double x = v * 10000 / t;
    if (!std::isfinite(x))
        return 0;
    // The fraction is taken exactly, whatever the size of x.
    return static_cast<int>(TruncWide((x - std::trunc(x)) * 100));
}

float ResponseTimeForByte(byte rb, int measuredVariable)
{
    // The smallest tenth of a second that the download turns into this same byte, so that a
    // configuration read back and written again leaves the device as it was. Every step of
    // the byte is wider than a tenth, so one always exists.
    for (int tenths = 0; tenths <= 10 * 256; ++tenths) {
        const std::int64_t b = ResponseByte(tenths / 10.0f, measuredVariable);
        if (b == rb)
            return tenths / 10.0f;
        if (b > rb)
            break;
    }
    return rb;
}

double DecodeScaled(int counts, double fs)
{
    return counts * fs / 10000;
}

// Both decoders round half away from zero. Negative values are rounded the same way as
// positive ones: truncating them would bring -3.33 back as -3.32.
float RoundHundredths(double x)
{
    int r = Trunc(100 * x);
    const int rest = Trunc(10000 * x) - 100 * r;
    if (rest >= 50)
        ++r;
    else if (rest <= -50)
        --r;
    return static_cast<float>(r / 100.0);
}

float DecodeCountsAndFraction(int counts, double fs, int hundredths)
{
    const float x = static_cast<float>(fs) * (static_cast<float>(counts) + hundredths / 100.0f) / 10000.0f;
    int r = Trunc(100.0f * x);
    const int rest = Trunc(1000.0f * x) - 10 * r;
    if (rest >= 5)
        ++r;
    else if (rest <= -5)
        --r;
    return static_cast<float>(r / 100.0);
}

ConfigRecord DownloadSnapshot(const ConfigRecord& record)
{
    ConfigRecord s = record;
    s.Out2Flags = WithDeviceBits(record.Out2Flags, record.DeviceType);
    if (record.DeviceType == kHx40b || record.DeviceType == kKvt) {
        s.InputLow = record.InputLow / 5;
        s.InputHigh = record.InputHigh / 5;
    }
    return s;
}

DownloadFrame DownloadFrameFor(const ConfigRecord& record, std::optional<int>* sensorMaxTemp)
{
    return BuildDownloadFrame(DownloadSnapshot(record), record.DeviceType, record.CharacteristicTable, sensorMaxTemp);
}

DownloadFrame BuildDownloadFrame(const ConfigRecord& s, int deviceType,
                                 const std::array<int, kTableSize>& table, std::optional<int>* sensorMaxTemp)
{
    DownloadFrame f{};
    float h = s.InputHigh;
    float l = s.InputLow;
    const InputScale in = ChooseInputScale(s, h, l);
    if (in.millivolts && RangeFlag(s)) {
        h *= 1000;
        l *= 1000;
    }
    if (sensorMaxTemp) {
        sensorMaxTemp->reset();
        if (s.MeasuredVariable == 3 || s.MeasuredVariable == 4) {
            if (const int fs = SensorFullScale(SensorCode(s)); fs != 0)
                *sensorMaxTemp = fs;
        }
    }
    byte a = s.InputConfig;
    if (s.MeasuredVariable >= 0 && s.MeasuredVariable <= 4)
        a = input_config::kRangeFlag.Switch(a, in.rangeBit);

    const bool kvt = deviceType == kKvt;
    const int n = kvt ? 102 : 93;
    f[0] = 'D';
    f[1] = static_cast<byte>(n);
    for (std::size_t i = 0; i < kSignature.size(); ++i)
        f[2 + i] = kSignature[i];
    f[7] = s.SensorConfig;
    f[8] = a;
    PutInt16(&f[9], EncodeTruncated(h, in.fs));
    PutInt16(&f[11], EncodeTruncated(l, in.fs));
    PutInt16(&f[13], EncodeRounded(s.Out2Min, s.Out2Type));
    PutInt16(&f[15], EncodeRounded(s.Out2Max, s.Out2Type));
    PutInt16(&f[17], EncodeRounded(s.ReferenceTemperature, 70.0));
    PutInt16(&f[19], EncodeFraction(in.fs, h) + 256 * EncodeFraction(in.fs, l));
    f[21] = s.Out2Flags;
    PutInt16(&f[22], TruncWide(s.Out2StartupValue * 100.0f));
    f[24] = s.TripPointType;
    PutInt16(&f[25], TruncWide(s.TripPoint * 100.0f));
    PutInt16(&f[27], TruncWide(s.Hysteresis * 100.0f));
    PutInt16(&f[29], TruncWide(s.EnergizingDelay * 10.0f));
    PutInt16(&f[31], TruncWide(s.DeenergizingDelay * 10.0f));
    f[33] = static_cast<byte>(static_cast<std::uint64_t>(TruncWide(in.rb)) & 0xFF);
    PutInt16(&f[34], TruncWide(s.LeadResistance * 10.0f));
    PutInt16(&f[36], -1000);
    PutInt16(&f[38], -500);
    for (int i = 0; i < 20; ++i) {
        const double x = in.millivolts ? static_cast<double>(table[i]) : table[i] / 1000.0;
        const float num = ToFloat((x - l) * 10000);
        // A range of no width has no positions in it: the points go out as 0.
        PutInt16(&f[40 + 2 * i], h == l ? 0 : TruncWide(num / (h - l)));
    }
    PutInt16(&f[80], 10000);
    PutInt16(&f[82], 10500);
    PutInt16(&f[84], 11000);
    f[86] = s.AlarmConfig;
    PutInt16(&f[87], TruncWide(s.Out2OpenCircuitValue * 100.0f));
    PutInt16(&f[89], TruncWide(in.m * h));
    PutInt16(&f[91], TruncWide(in.m * l));
    if (kvt) {
        f[93] = s.MaxTap;
        PutInt16(&f[94], EncodeRounded(s.Out1Min, s.Out1Type));
        PutInt16(&f[96], EncodeRounded(s.Out1Max, s.Out1Type));
        PutInt16(&f[98], TruncWide(s.Out1StartupValue * 100.0f));
        PutInt16(&f[100], TruncWide(s.Out1OpenCircuitValue * 100.0f));
    }
    f[n] = Crc8Of(std::span(f).first(n));
    return f;
}

std::optional<std::span<const byte>> CheckUploadReply(std::span<const byte, kUploadReplySize> reply,
                                                      std::size_t capacity)
{
    const std::size_t n = reply[1];
    if (n >= kUploadReplySize || n < 3 + kImageMinSize || n - 3 > capacity)
        return std::nullopt;
    if (Crc8Of(reply.first(n)) != reply[n])
        return std::nullopt;
    return reply.subspan(3, n - 3);
}

Result ClassifyReply(byte lead, std::size_t received, ReplyRule rule)
{
    if (lead == rule.ack && rule.ack != 0)
        return received >= rule.needed ? Result::Ok : Result::CorruptReply;
    if (lead == 'F')
        return Result::Refused;
    if (lead == rule.calibration && rule.calibration != 0)
        return Result::CalibrationMode;
    if (lead == 0 || lead == 0x20)
        return Result::NoReply;
    return Result::UnexpectedReply;
}

UploadVerdict ClassifyUploadReply(std::span<const byte, kUploadReplySize> reply, std::size_t capacity)
{
    // The reply's own length byte and CRC stand in for the count of bytes received.
    const Result lead = ClassifyReply(reply[0], reply.size(), kUploadRule);
    if (lead != Result::Ok)
        return {lead, {}, 0};
    const auto image = CheckUploadReply(reply, capacity);
    if (!image)
        return {Result::CorruptReply, {}, 0};
    // The tap byte (image byte 40) is 0xFF on a Q318; an HX-40B is never told apart.
    return {Result::Ok, *image, (*image)[40] == 0xFF ? kQ318 : kKvt};
}

void DecodeConfiguration(std::span<const byte> image, ConfigRecord& r)
{
    const byte* b = image.data();
    auto v = [b](int at) { return GetInt16(b + at); };

    r.Out2StartupValue = v(12) / 100.0f;
    r.ReferenceTemperature = RoundHundredths(DecodeScaled(v(8), 70.0));
    r.Out2Flags = b[24];
    r.TripPointType = b[25];
    r.SensorConfig = b[27];
    r.InputConfig = b[28];
    r.AlarmConfig = b[29];
    r.Out2OpenCircuitValue = v(30) / 100.0f;

    const bool high = RangeFlag(r);
    double fs = 0;
    switch (InputCode(r)) {
    case 0: fs = high ? 40.0 : 270.0; break;
    case 1: fs = high ? 99.94 : 10.88; break;
    case 2:
    case 3: fs = SensorFullScale(SensorCode(r)); break;
    case 5: fs = high ? 4500.0 : 675.0; break;
    default: break;
    }
    if (const int mv = MeasuredVariableForInputCode(InputCode(r)); mv >= 0) {
        r.MeasuredVariable = mv;
        r.ReadBackVariable = mv;
    }
    // Without a full scale the limits cannot be decoded; they keep their values.
    if (fs != 0) {
        // The hundredths bytes are signed: negative limits carry negative hundredths.
        r.InputHigh = DecodeCountsAndFraction(v(2), fs, static_cast<std::int8_t>(b[10]));
        r.InputLow = DecodeCountsAndFraction(v(0), fs, static_cast<std::int8_t>(b[11]));
    }

    r.ResponseTime = ResponseTimeForByte(b[26], r.MeasuredVariable);

    const double fs2 = Out2Current(r) ? 20.0 : 15.0;
    r.Out2Min = RoundHundredths(DecodeScaled(v(4), fs2));
    r.Out2Max = RoundHundredths(DecodeScaled(v(6), fs2));
    if (out2_flags::kKvtBit.IsSet(r.Out2Flags)) {
        const double fs1 = Out1Current(r) ? 20.0 : 15.0;
        r.Out1Min = RoundHundredths(DecodeScaled(v(32), fs1));
        r.Out1Max = RoundHundredths(DecodeScaled(v(34), fs1));
        r.MaxTap = b[40];
        r.Out1StartupValue = v(36) / 100.0f;
        r.Out1OpenCircuitValue = v(38) / 100.0f;
    } else {
        r.Out1Min = 0;
        r.Out1Max = 0;
        r.MaxTap = 0;
        r.Out1StartupValue = 0;
        r.Out1OpenCircuitValue = 0;
    }

    const int lead = v(22) == -2731 ? 0 : v(22);
    r.Hysteresis = v(16) / 100.0f;
    r.TripPoint = v(14) / 100.0f;
    r.EnergizingDelay = v(18) / 10.0f;
    r.DeenergizingDelay = v(20) / 10.0f;
    r.LeadResistance = lead / 10.0f;
    if (ConnectionCode(r) == 2 && r.LeadResistance > 60.0f)
        r.LeadResistance = 0;
}

ServiceFrame MakeServiceFrame(byte letter, const std::array<byte, 7>& params)
{
    ServiceFrame f{};
    f[0] = letter;
    f[1] = 9;
    for (std::size_t i = 0; i < params.size(); ++i)
        f[2 + i] = params[i];
    f[9] = Crc8Of(std::span(f).first(9));
    return f;
}

std::int64_t OutputCounts(float value, int current)
{
    // Saturated before the scaling so that k * 10000 stays within 64 bits.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max() / 10000;
    const std::int64_t k = std::clamp(TruncWide(value * 100.0f), -kMax, kMax);
    return current ? k * 10000 / 2000 : k * 10000 / 1500;
}

ServiceFrame SimulateOutputFrame(float value, int current, byte channel)
{
    const auto counts = static_cast<std::uint64_t>(OutputCounts(value, current));
    return MakeServiceFrame('S', {channel, 0x02, 0x03, 0x04, static_cast<byte>(counts & 0xFF),
                                  static_cast<byte>((counts >> 8) & 0xFF), static_cast<byte>(current ? 1 : 0)});
}

ServiceFrame EndSimulationFrame()
{
    return MakeServiceFrame('s', {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07});
}

ServiceFrame SetRelayFrame(byte on)
{
    return MakeServiceFrame('L', {0x01, 0x02, on, 0, 0, 0, 0});
}

ServiceFrame AdjustSpanZeroFrame(int span, int zero, byte store, byte channel)
{
    return MakeServiceFrame('G', {0x01, channel, static_cast<byte>(span & 0xFF), static_cast<byte>((span >> 8) & 0xFF),
                                  static_cast<byte>(zero & 0xFF), static_cast<byte>((zero >> 8) & 0xFF), store});
}

}  // namespace q318::link
