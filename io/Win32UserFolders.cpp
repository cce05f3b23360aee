/*
 * Finds the state folder under LOCALAPPDATA, and the user's and computer's names through Windows
 * calls, falling back to the environment.
 */
#include "io/UserFolders.h"

#include "io/WideText.h"

#include <iterator>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace q318::io {

namespace {

std::string Environment(const wchar_t* name)
{
    wchar_t buf[32768];
    const DWORD n = ::GetEnvironmentVariableW(name, buf, static_cast<DWORD>(std::size(buf)));
    // 0 means unset or empty. A result at or above the buffer size is the size the value would
    // need, so an oversized value also counts as unset.
    if (n == 0 || n >= std::size(buf))
        return {};
    return Narrow(std::wstring(buf, n));
}

}  // namespace

std::string StateFolder()
{
    std::string folder = Environment(L"LOCALAPPDATA");
    if (folder.empty())
        folder = ".";
    folder += "\\q318con";
    return folder;
}

std::string StateFile(const std::string& name)
{
    std::string path = StateFolder();
    path += '\\';
    path += name;
    return path;
}

std::string UserName()
{
    wchar_t buf[257];
    DWORD n = static_cast<DWORD>(std::size(buf));
    // n includes the terminating zero, so n > 1 means a non-empty name, and n - 1 is its length.
    if (::GetUserNameW(buf, &n) && n > 1)
        return Narrow(std::wstring(buf, n - 1));
    return Environment(L"USERNAME");
}

std::string HostName()
{
    wchar_t buf[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD n = static_cast<DWORD>(std::size(buf));
    if (::GetComputerNameW(buf, &n))
        return Narrow(std::wstring(buf, n));
    return {};
}

}  // namespace q318::io
