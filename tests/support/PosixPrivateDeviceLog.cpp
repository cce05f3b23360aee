// Every test process keeps its device log in a folder of its own, so that device commands
// under test never write into the person's real log (child programs inherit it too).
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

struct PrivateStateHome {
    std::string dir;
    PrivateStateHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "q318state-XXXXXX").string();
        if (::mkdtemp(pattern.data())) {
            dir = pattern;
            ::setenv("XDG_STATE_HOME", dir.c_str(), 1);
            ::unsetenv("Q318_DEVICE_LOG");
        }
    }
    ~PrivateStateHome()
    {
        std::error_code ec;
        if (!dir.empty())
            std::filesystem::remove_all(dir, ec);
    }
} g_stateHome;

}  // namespace
