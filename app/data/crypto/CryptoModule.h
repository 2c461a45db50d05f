#pragma once

#include <cstddef>

// The crypto module (liborvel_crypto.so beside the program, over Botan), loaded at the first hash or
// signature so that the program starts without Botan. Its one entry point answers this table; no
// function lets an exception out.
extern "C" {

struct OrvelCryptoFunctions {
    int version;
    // SHA-256 fed in pieces; `sha256Finish` writes 32 bytes and starts the digest again empty.
    void* (*sha256Create)();
    void (*sha256Add)(void* digest, const unsigned char* bytes, size_t count);
    void (*sha256Finish)(void* digest, unsigned char* out32);
    void (*sha256Free)(void* digest);
    // P-256 keys: null from a scalar unless 0 < d < n, or on failure.
    void* (*p256FromScalar)(const unsigned char* bigEndian, size_t count);
    void* (*p256Generate)(const unsigned char* seed32);
    void (*p256Scalar)(const void* key, unsigned char* out32);
    void (*p256PublicPoint)(const void* key, unsigned char* out65);
    // r and s of the deterministic signature (RFC 6979, SHA-256), 32 bytes each; 0 on failure.
    int (*p256SignRaw)(const void* key, const unsigned char* message, size_t count, unsigned char* out64);
    void (*p256Free)(const void* key);
};

using OrvelCryptoEntryFn = const OrvelCryptoFunctions* (*)();
}

namespace orvel::data {
inline constexpr int kCryptoModuleVersion = 1;
inline constexpr char kCryptoModuleFile[] = "liborvel_crypto.so";
inline constexpr char kCryptoModuleEntry[] = "orvel_crypto_functions";
}  // namespace orvel::data
