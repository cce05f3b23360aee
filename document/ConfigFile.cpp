#include "document/ConfigFile.h"

#include "document/Messages.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace q318::document {

using link::byte;

namespace {

class Writer {
public:
    void Int(int v)
    {
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(static_cast<byte>(u >> (8 * i)));
    }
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
    if (bytes.size() < 4)
        return {LoadStatus::TooShort, msg::kFileTooShort};
    Reader in(bytes);
    if (in.Int() != kFormatMark)
        return {LoadStatus::NotVelt, {}};
    if (bytes.size() < kFileSize)
        return {LoadStatus::TooShort, msg::FileEndsEarly(bytes.size(), kFileSize)};
    if (bytes.size() > kFileSize)
        return {LoadStatus::TooLong, msg::FileTooLong(bytes.size(), kFileSize)};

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
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target(path);
    if (fs::is_directory(target, ec))
        return msg::TargetIsFolder(path);
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    fs::path tmp;
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = dir / ("." + target.filename().string() + ".tmp" + std::to_string(std::rand() % 1000000));
        if (!fs::exists(tmp, ec))
            break;
    }
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return msg::CannotCreateIn(dir.string(), std::strerror(errno));
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            const std::string reason = std::strerror(errno);
            out.close();
            fs::remove(tmp, ec);
            return msg::WritingFailed(reason);
        }
    }
    // A file that already exists keeps its permissions.
    if (const auto st = fs::status(target, ec); !ec && fs::exists(st))
        fs::permissions(tmp, st.permissions(), ec);
    fs::rename(tmp, target, ec);
    if (ec) {
        const std::string reason = ec.message();
        fs::remove(tmp, ec);
        return reason;
    }
    return {};
}

LoadResult ReadWholeFile(const std::string& path, std::vector<byte>& out, std::size_t limit)
{
    out.clear();
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return {LoadStatus::CannotRead, msg::SourceIsFolder(path)};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {LoadStatus::CannotRead, msg::CannotOpenForReading(path, std::strerror(errno))};
    char buf[512];
    while (out.size() <= limit && in.read(buf, sizeof buf).gcount() > 0)
        out.insert(out.end(), buf, buf + in.gcount());
    if (in.bad())
        return {LoadStatus::CannotRead, msg::CannotRead(path)};
    return {};
}

}  // namespace q318::document
