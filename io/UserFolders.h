#pragma once
#include <string>

// Where this program keeps its own state, and who and where it runs, by platform:
// PosixUserFolders.cpp and Win32UserFolders.cpp. (The window's settings go through Qt, which
// already uses each system's own place.)
namespace q318::io {

// The program's state folder, not created here: $XDG_STATE_HOME/q318con (an absolute
// XDG_STATE_HOME only), else ~/.local/state/q318con on Linux; %LOCALAPPDATA%\q318con on
// Windows. "./q318con" when the system names no such place.
std::string StateFolder();
// A file in that folder.
std::string StateFile(const std::string& name);

// The user's login name and the computer's name, for records of who did what where; the
// user's number, or an empty name, when the system does not say.
std::string UserName();
std::string HostName();

}  // namespace q318::io
