#pragma once
#include <string>

// UTF-8 inside the program, UTF-16 at the Windows API: the conversions the Win32 backend files
// share. Only those files use them (the implementation is Windows-only).
namespace q318::io {

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);
// The system's own words for a GetLastError code, without the trailing line break.
std::string SystemErrorText(unsigned long code);

}  // namespace q318::io
