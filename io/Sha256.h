#pragma once
#include <array>
#include <cstdint>
#include <span>

// SHA-256 from the system's own cryptography: OpenSSL on Linux (PosixSha256.cpp), CNG/BCrypt
// on Windows (Win32Sha256.cpp).
namespace q318::io {

using Sha256Digest = std::array<std::uint8_t, 32>;

// False only when the system's library fails.
bool Sha256(std::span<const std::uint8_t> bytes, Sha256Digest& digest);

}  // namespace q318::io
