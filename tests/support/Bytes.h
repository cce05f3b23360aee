#pragma once
// Byte vectors written the way frames are quoted: Hex("52 07 08 10 2D 10 2E 91").
#include <string>
#include <sstream>
#include <vector>

#include "link/ConfigRecord.h"

using namespace q318;

namespace testsupport {

// Blank-separated hexadecimal bytes.
inline std::vector<link::byte> Hex(const std::string& text)
{
    std::istringstream in(text);
    std::vector<link::byte> out;
    std::string tok;
    while (in >> tok)
        out.push_back(static_cast<link::byte>(std::stoi(tok, nullptr, 16)));
    return out;
}

// Any range of bytes (array, span, frame) as a vector, so gtest compares and prints it.
template <typename C>
std::vector<link::byte> Bytes(const C& c)
{
    return std::vector<link::byte>(c.begin(), c.end());
}

}  // namespace testsupport
