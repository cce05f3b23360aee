/*
 * Reads and writes the .velt configuration file. Writer and Reader handle little-endian ints, raw
 * float bits and single bytes. StoreConfiguration and ParseConfiguration walk the record's members
 * in one fixed order that both must keep in step. Parsing checks the format mark and exact size
 * first, reads into a copy, and commits only when every float is finite. Atomic saving and
 * whole-file reading are handed to io.
 */
#include "document/ConfigFile.h"

#include <cmath>
#include <cstring>

#include "document/Messages.h"
#include "io/SafeFile.h"

namespace q318::document {

using link::byte;

namespace {

class Writer {
public:
    // Low byte first: 0x01020304 is written as 04 03 02 01.
    void Int(int v)
    {
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(static_cast<byte>(u >> (8 * i)));
    }
    // The float's IEEE bits are copied unchanged into an int, so the value is stored exactly.
    void Float(float v)
    {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        Int(static_cast<int>(u));
    }
    void Byte(byte v) { bytes_.push_back(v); }
    std::vector<byte> Take() { return std::move(bytes_); }

private:
    std::vector<byte> bytes_;
};

// Does no bounds checks; ParseConfiguration makes sure the size is exactly kFileSize before
// reading past the mark.
class Reader {
public:
    explicit Reader(std::span<const byte> bytes) : bytes_(bytes) {}
    int Int()
    {
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= static_cast<std::uint32_t>(bytes_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return static_cast<int>(u);
    }
    float Float()
    {
        const auto u = static_cast<std::uint32_t>(Int());
        float v;
        std::memcpy(&v, &u, 4);
        // A bad value is only noted, so reading goes on to the end and the caller checks Finite
        // once.
        if (!std::isfinite(v))
            finite_ = false;
        return v;
    }
    byte Byte() { return bytes_[pos_++]; }
    bool Finite() const { return finite_; }

private:
    std::span<const byte> bytes_;
    std::size_t pos_ = 0;
    bool finite_ = true;
};

}  // namespace

std::vector<byte> StoreConfiguration(const link::ConfigRecord& r)
{
    Writer w;
    w.Int(kFormatMark);
    w.Float(r.InputLow);
    w.Float(r.InputHigh);
    w.Float(r.Out2Min);
    w.Float(r.Out2Max);
    w.Float(r.ReferenceTemperature);
    w.Int(r.SpareWord);
    w.Int(r.MeasuredVariableCopy);
    w.Float(r.Out2StartupValue);
    w.Byte(r.Out2Flags);
    w.Byte(r.Out2Type);
    w.Byte(r.InputConfig);
    w.Byte(r.SensorConfig);
    w.Float(r.ResponseTime);
    w.Int(r.SensorMaxTemp);
    w.Float(r.LeadResistance);
    w.Float(r.Out2OpenCircuitValue);
    w.Byte(r.AlarmConfig);
    w.Byte(r.TripPointType);
    w.Float(r.TripPoint);
    w.Float(r.Hysteresis);
    w.Float(r.EnergizingDelay);
    w.Float(r.DeenergizingDelay);
    w.Byte(r.MaxTap);
    w.Float(r.Out1Min);
    w.Float(r.Out1Max);
    w.Float(r.Out1OpenCircuitValue);
    w.Int(kTableMark);
    for (int v : r.CharacteristicTable)
        w.Int(v);
    return w.Take();
}

LoadResult ParseConfiguration(std::span<const byte> bytes, link::ConfigRecord& into)
{
    // Fewer than four bytes cannot even hold the mark.
    if (bytes.size() < 4)
        return {LoadStatus::TooShort, msg::kFileTooShort};
    Reader in(bytes);
    // The mark is checked before the size, so a file of another kind gets the NotVelt box rather
    // than a size message.
    if (in.Int() != kFormatMark)
        return {LoadStatus::NotVelt, {}};
    if (bytes.size() < kFileSize)
        return {LoadStatus::TooShort, msg::FileEndsEarly(bytes.size(), kFileSize)};
    if (bytes.size() > kFileSize)
        // Only the start of a long file may have been read: its length is at least this.
        return {LoadStatus::TooLong, msg::FileTooLong(bytes.size(), kFileSize)};

    // Reading into a copy keeps `into` untouched on failure and leaves the members the file lacks
    // as they were.
    link::ConfigRecord r = into;
    r.InputLow = in.Float();
    r.InputHigh = in.Float();
    r.Out2Min = in.Float();
    r.Out2Max = in.Float();
    r.ReferenceTemperature = in.Float();
    r.SpareWord = in.Int();
    r.MeasuredVariableCopy = in.Int();
    r.Out2StartupValue = in.Float();
    r.Out2Flags = in.Byte();
    r.Out2Type = in.Byte();
    r.InputConfig = in.Byte();
    r.SensorConfig = in.Byte();
    r.ResponseTime = in.Float();
    r.SensorMaxTemp = in.Int();
    r.LeadResistance = in.Float();
    r.Out2OpenCircuitValue = in.Float();
    r.AlarmConfig = in.Byte();
    r.TripPointType = in.Byte();
    r.TripPoint = in.Float();
    r.Hysteresis = in.Float();
    r.EnergizingDelay = in.Float();
    r.DeenergizingDelay = in.Float();
    r.MaxTap = in.Byte();
    r.Out1Min = in.Float();
    r.Out1Max = in.Float();
    r.Out1OpenCircuitValue = in.Float();
    in.Int();  // the table mark is not examined
    for (int& v : r.CharacteristicTable)
        v = in.Int();
    if (!in.Finite())
        return {LoadStatus::BadNumber, msg::kFileNotANumber};
    into = r;
    return {};
}

std::string WriteFileAtomically(const std::string& path, std::span<const byte> bytes)
{
    return io::WriteFileAtomically(path, bytes);
}

LoadResult ReadWholeFile(const std::string& path, std::vector<byte>& out, std::size_t limit)
{
    // Any reason from io becomes CannotRead, with the reason as the message.
    if (std::string error = io::ReadRegularFile(path, out, limit); !error.empty())
        return {LoadStatus::CannotRead, error};
    return {};
}

}  // namespace q318::document
