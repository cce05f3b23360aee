// The system's SHA-256 (OpenSSL on Linux, CNG on Windows) against the FIPS 180 examples.
#include <gtest/gtest.h>

#include <string>

#include "document/DeviceLog.h"
#include "io/Sha256.h"

using namespace q318;

namespace {

// Hashes the text's bytes through the document layer's hex helper; the span views the string's
// characters as link::byte, and the expected digests show the result is lowercase hex.
std::string Hex(const std::string& text)
{
    return document::Sha256Hex({reinterpret_cast<const link::byte*>(text.data()), text.size()});
}

}  // namespace

TEST(Sha256, KnownAnswers)
{
    const struct {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // Only the input length goes into a failure message, so the million-byte case does not flood
    // the test output.
    for (const auto& c : cases)
        EXPECT_EQ(Hex(c.text), c.digest) << c.text.size() << " bytes";
}

// A file hashed line by line must give the digest of the whole file, however it is cut.
TEST(Sha256, PiecesGiveTheDigestOfTheWhole)
{
    const std::string text = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    io::Sha256Digest whole{};
    ASSERT_TRUE(io::Sha256({bytes, text.size()}, whole));
    // The first and last raw bytes match the hex digest of the same message in KnownAnswers, tying
    // the byte form to the text form.
    EXPECT_EQ(whole[0], 0x24);
    EXPECT_EQ(whole[31], 0xc1);
    // Cuts at 0 and at the full size make one Update empty, which must leave the state unchanged.
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{17}, text.size()}) {
        // Each cut gets a new stream so nothing from an earlier cut's hash carries over.
        io::Sha256Stream stream;
        ASSERT_TRUE(stream.Update({bytes, cut}));
        ASSERT_TRUE(stream.Update({bytes + cut, text.size() - cut}));
        io::Sha256Digest digest{};
        ASSERT_TRUE(stream.Finish(digest));
        EXPECT_EQ(digest, whole) << "cut at " << cut;
    }
}
