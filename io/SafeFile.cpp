#include "io/SafeFile.h"

#include "io/SafeFileDetail.h"

#include <random>

namespace q318::io {

// Short, so that it fits beside any legal target name; random, so that nobody can plant
// something at it in advance.
std::string TemporaryName()
{
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device rd;
    std::string name = ".q318-";
    for (int i = 0; i < 10; ++i)
        name += kChars[rd() % (sizeof kChars - 1)];
    return name + ".tmp";
}

std::string WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes)
{
    AtomicFile file(path);
    if (std::string error = file.Open(); !error.empty())
        return error;
    if (std::string error = file.Write(bytes); !error.empty())
        return error;
    return file.Commit();
}

std::filesystem::path FsPath(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8(const std::filesystem::path& path)
{
    const std::u8string s = path.u8string();
    return {s.begin(), s.end()};
}

}  // namespace q318::io
