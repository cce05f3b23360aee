#pragma once
// Byte vectors written the way frames are quoted: Hex("52 07 08 10 2D 10 2E 91").
#include <string>
#include <sstream>
#include <vector>

#include "link/ConfigRecord.h"

namespace testsupport {

// Blank-separated hexadecimal bytes.
inline std::vector<comm::byte> Hex(const std::string& text)
{
    std::istringstream in(text);
    std::vector<comm::byte> out;
    std::string tok;
    while (in >> tok)
        out.push_back(static_cast<comm::byte>(std::stoi(tok, nullptr, 16)));
    return out;
}

// Any range of bytes (array, span, frame) as a vector, so gtest compares and prints it.
template <typename C>
std::vector<comm::byte> Bytes(const C& c)
{
    return std::vector<comm::byte>(c.begin(), c.end());
}

}  // namespace testsupport
