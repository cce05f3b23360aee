// Every test process keeps its device log in a folder of its own, so that device commands
// under test never write into the person's real log.
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {

struct PrivateLocalAppData {
    std::filesystem::path dir;
    PrivateLocalAppData()
    {
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() / ("q318state-" + std::to_string(rd()) + std::to_string(rd()));
        std::error_code ec;
        if (std::filesystem::create_directory(dir, ec)) {
            _wputenv_s(L"LOCALAPPDATA", dir.wstring().c_str());
            _wputenv_s(L"Q318_DEVICE_LOG", L"");
        } else {
            dir.clear();
        }
    }
    ~PrivateLocalAppData()
    {
        std::error_code ec;
        if (!dir.empty())
            std::filesystem::remove_all(dir, ec);
    }
} g_stateHome;

}  // namespace
