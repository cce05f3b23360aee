/*
 * Finds the state folder from XDG_STATE_HOME or HOME, and the user's and computer's names from the
 * environment, the password database or the system.
 */
#include "io/UserFolders.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace q318::io {

std::string StateFolder()
{
    std::string state;
    // A relative XDG_STATE_HOME is ignored and HOME is tried instead.
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg == '/')
        state = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        state = std::string(home) + "/.local/state";
    else
        state = ".";
    return state + "/q318con";
}

std::string StateFile(const std::string& name)
{
    return StateFolder() + "/" + name;
}

std::string UserName()
{
    for (const char* var : {"USER", "LOGNAME", "USERNAME"})
        if (const char* v = std::getenv(var); v && *v)
            return v;
    passwd pw{};
    passwd* found = nullptr;
    char buf[1024];
    if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return std::to_string(::getuid());
}

std::string HostName()
{
    char buf[256] = {};
    // One byte short of the zeroed buffer, so the name always ends in a zero even when cut short.
    if (::gethostname(buf, sizeof buf - 1) != 0)
        return {};
    return buf;
}

}  // namespace q318::io
