/*
 * Creates a uniquely named folder under the system temp directory and removes it, with its
 * contents, on destruction, ignoring errors. File builds paths inside it, and the static Read and
 * Write move whole files as raw bytes. Copying is deleted so that one owner removes the folder.
 */
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace testsupport {

// A private folder removed with the fixture.
class TempDir {
public:
    TempDir()
    {
        std::random_device rd;
        // Two random_device draws make a name clash unlikely. A clashing existing folder would be
        // reused, not reported.
        path_ = std::filesystem::temp_directory_path() / ("q318test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }

    static std::vector<unsigned char> Read(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        // A missing file gives an empty vector, since the failed stream yields no bytes.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void Write(const std::string& file, const std::vector<unsigned char>& bytes)
    {
        // trunc discards any earlier content.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

private:
    std::filesystem::path path_;
};

}  // namespace testsupport
