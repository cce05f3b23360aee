/*
 * Converts between UTF-8 and UTF-16 with the Windows code-page calls, and turns error codes into
 * the system's text.
 */
#include "io/WideText.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace q318::io {

std::wstring Widen(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    // The first call, given no output buffer, only measures the needed length; the second fills a
    // string of exactly that size. Input that cannot be converted gives 0 and an empty result.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0)
        return {};
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string Narrow(const std::wstring& utf16)
{
    if (utf16.empty())
        return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                                        nullptr, nullptr);
    if (n <= 0)
        return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::string SystemErrorText(unsigned long code)
{
    wchar_t* text = nullptr;
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                         FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                     reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out = n && text ? Narrow(std::wstring(text, n)) : std::string();
    if (text)
        ::LocalFree(text);
    // Strips trailing line breaks, spaces and periods, so Message.\r\n becomes Message.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    // A code with no text, for example 12345, gives "system error 12345".
    if (out.empty())
        out = "system error " + std::to_string(code);
    return out;
}

}  // namespace q318::io
