#include "io/Sha256.h"

#include <openssl/evp.h>

namespace q318::io {

bool Sha256(std::span<const std::uint8_t> bytes, Sha256Digest& digest)
{
    unsigned int len = 0;
    return EVP_Digest(bytes.data(), bytes.size(), digest.data(), &len, EVP_sha256(), nullptr) == 1 &&
           len == digest.size();
}

}  // namespace q318::io
