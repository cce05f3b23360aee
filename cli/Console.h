#pragma once
#include <string>
#include <vector>

// The console by platform, beside the interrupt scope: PosixConsole.cpp, Win32Console.cpp.
namespace q318::cli {

bool StdinIsTerminal();
bool StderrIsTerminal();

// The command line's arguments after the program name, in UTF-8. On Windows they come from
// the wide command line (the narrow argv loses what the code page cannot show), and the
// console is switched to UTF-8 output.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace q318::cli
