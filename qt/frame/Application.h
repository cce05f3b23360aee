#pragma once

namespace q318::qt::frame {

// The whole program: start-up as the application object describes it, the main window, the
// event loop. Returns the process's exit status.
int RunApplication(int argc, char** argv);

// Milliseconds since the process started (Linux: from the kernel's start time, 10 ms
// steps), or since the first call where that cannot be read.
double MsSinceProcessStart();

}  // namespace q318::qt::frame
