#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

// SHA-256 from the system's own cryptography: OpenSSL on Linux (PosixSha256.cpp), CNG/BCrypt
// on Windows (Win32Sha256.cpp).
namespace q318::io {

using Sha256Digest = std::array<std::uint8_t, 32>;

// False only when the system's library fails.
bool Sha256(std::span<const std::uint8_t> bytes, Sha256Digest& digest);

// Lowercase hex, as sha256sum prints it.
inline std::string ToHex(const Sha256Digest& digest)
{
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t b : digest) {
        hex += digits[b >> 4];
        hex += digits[b & 0x0F];
    }
    return hex;
}

// The same digest over data that arrives in pieces (a file read line by line).
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    // False once the system's library has failed; every later call is then false too.
    bool Update(std::span<const std::uint8_t> bytes);
    bool Finish(Sha256Digest& digest);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace q318::io
