#pragma once

// How long this process has run, as the system counts it from the process's creation (so the
// dynamic loader's and static initialisers' time is in it): PosixProcessClock.cpp,
// Win32ProcessClock.cpp.
namespace q318::io {

// Milliseconds since the process started; a negative value when the system does not say.
double MsSinceProcessStart();

}  // namespace q318::io
