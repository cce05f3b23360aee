#pragma once
// Link results by name in test failure messages.
#include <ostream>

#include "link/Result.h"

namespace q318::link {
inline void PrintTo(Result r, std::ostream* os)
{
    *os << Describe(r);
}
}  // namespace q318::link
