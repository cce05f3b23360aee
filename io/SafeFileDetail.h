#pragma once
#include <string>

// Shared by the platform files of the safe file writer.
namespace q318::io {

// Short, so that it fits beside any legal target name; random, so that nobody can plant
// something at it in advance.
std::string TemporaryName();

}  // namespace q318::io
