/*
 * Issues bearer tokens and user ids from libsodium's random source and turns a presented token
 * into the key it is stored under. Generate and Hash must agree on size and base64 variant, since
 * Hash decodes the text back to the 32 bytes and digests those, not the characters.
 */
#include "server/Token.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace tovira::server {

namespace {

constexpr size_t TokenBytes = 32;
constexpr size_t TokenTextLength = 43;  // 256 bits in base64 without padding

// A negative result is the failure; a repeated call returns 1 and passes.
void EnsureSodium() {
    // sodium_init is safe to call from several threads and more than once.
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium could not be initialised (no random source)");
    }
}

// sodium_bin2hex also writes a terminating NUL, hence the extra byte that is popped: 16 bytes need
// a 33-byte buffer and give 32 lower-case digits, the form IsUserId accepts.
std::string Hex(const unsigned char* bytes, size_t count) {
    std::string text(count * 2 + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), bytes, count);
    text.pop_back();
    return text;
}

}  // namespace

std::string Token::Generate() {
    EnsureSodium();
    std::array<unsigned char, TokenBytes> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    std::string text(sodium_base64_ENCODED_LEN(TokenBytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(),
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    // The encoded length macro counts the NUL, so the buffer is 44 long and is cut to 43.
    text.resize(TokenTextLength);
    sodium_memzero(bytes.data(), bytes.size());
    return text;
}

std::optional<std::string> Token::Hash(const std::string& token) {
    if (token.size() != TokenTextLength) {
        return std::nullopt;
    }
    EnsureSodium();
    std::array<unsigned char, TokenBytes> bytes{};
    size_t length = 0;
    const char* end = nullptr;
    // Given an `end` pointer, the decoder stops at a foreign character without failing, so the
    // text counts as a token only if decoding reached its last character and filled all 32 bytes.
    if (sodium_base642bin(bytes.data(), bytes.size(), token.data(), token.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
        length != TokenBytes || end != token.data() + token.size()) {
        return std::nullopt;
    }
    // The token holds 256 random bits, so one pass of a cryptographic hash is enough: there is
    // nothing to guess that a slow password hash would protect.
    std::array<unsigned char, crypto_generichash_BYTES> digest{};
    crypto_generichash(digest.data(), digest.size(), bytes.data(), bytes.size(), nullptr, 0);
    sodium_memzero(bytes.data(), bytes.size());
    return Hex(digest.data(), digest.size());
}

std::string Token::GenerateUserId() {
    EnsureSodium();
    std::array<unsigned char, 16> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    return Hex(bytes.data(), bytes.size());
}

bool Token::IsUserId(const std::string& text) {
    if (text.size() != 32) {
        return false;
    }
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

}  // namespace tovira::server
