/*
 * Computes SHA-256 through Windows CNG. State opens the algorithm provider and one hash object,
 * Update feeds the data in pieces, and Finish writes the digest. The one-shot Sha256 is a stream
 * used once, and a failed step leaves ok false for every later call.
 */
#include "io/Sha256.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>

namespace q318::io {

struct Sha256Stream::State {
    BCRYPT_ALG_HANDLE alg = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool ok = false;
    State()
    {
        // The hash is created only when the provider opened, and the destructor frees each handle
        // only when it was set.
        ok = BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) &&
             BCRYPT_SUCCESS(::BCryptCreateHash(alg, &hash, nullptr, 0, nullptr, 0, 0));
    }
    ~State()
    {
        if (hash)
            ::BCryptDestroyHash(hash);
        if (alg)
            ::BCryptCloseAlgorithmProvider(alg, 0);
    }
};

Sha256Stream::Sha256Stream() : state_(std::make_unique<State>()) {}
Sha256Stream::~Sha256Stream() = default;

bool Sha256Stream::Update(std::span<const std::uint8_t> bytes)
{
    // BCryptHashData takes at most 4 GiB a call.
    std::size_t done = 0;
    while (state_->ok && done < bytes.size()) {
        // Pieces of at most 1 GiB, so a 3 GiB span is hashed in three calls.
        const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        state_->ok = BCRYPT_SUCCESS(::BCryptHashData(state_->hash, const_cast<PUCHAR>(bytes.data() + done), chunk, 0));
        done += chunk;
    }
    return state_->ok;
}

bool Sha256Stream::Finish(Sha256Digest& digest)
{
    state_->ok = state_->ok &&
                 BCRYPT_SUCCESS(::BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
    return state_->ok;
}

bool Sha256(std::span<const std::uint8_t> bytes, Sha256Digest& digest)
{
    Sha256Stream stream;
    return stream.Update(bytes) && stream.Finish(digest);
}

}  // namespace q318::io
