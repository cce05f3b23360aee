/*
 * Computes SHA-256 through OpenSSL's EVP interface, either in one call or as a stream whose State
 * holds one digest context. The stream's ok flag latches false at the first failed call, so every
 * later Update or Finish returns false.
 */
#include "io/Sha256.h"

#include <openssl/evp.h>

namespace q318::io {

bool Sha256(std::span<const std::uint8_t> bytes, Sha256Digest& digest)
{
    unsigned int len = 0;
    // A digest length other than 32 bytes also counts as failure.
    return EVP_Digest(bytes.data(), bytes.size(), digest.data(), &len, EVP_sha256(), nullptr) == 1 &&
           len == digest.size();
}

struct Sha256Stream::State {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Declared after ctx, so it is initialised after it and can test the new context.
    bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1;
    ~State() { EVP_MD_CTX_free(ctx); }
};

Sha256Stream::Sha256Stream() : state_(std::make_unique<State>()) {}
Sha256Stream::~Sha256Stream() = default;

bool Sha256Stream::Update(std::span<const std::uint8_t> bytes)
{
    state_->ok = state_->ok && EVP_DigestUpdate(state_->ctx, bytes.data(), bytes.size()) == 1;
    return state_->ok;
}

bool Sha256Stream::Finish(Sha256Digest& digest)
{
    unsigned int len = 0;
    state_->ok = state_->ok && EVP_DigestFinal_ex(state_->ctx, digest.data(), &len) == 1 && len == digest.size();
    return state_->ok;
}

}  // namespace q318::io
