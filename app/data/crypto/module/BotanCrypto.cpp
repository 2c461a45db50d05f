// The crypto module: SHA-256 and P-256 signatures over Botan, behind the plain table of CryptoModule.h.
#include <algorithm>
#include <botan/bigint.h>
#include <botan/chacha_rng.h>
#include <botan/ec_group.h>
#include <botan/ecdsa.h>
#include <botan/hash.h>
#include <botan/pubkey.h>
#include <botan/system_rng.h>
#include <cstring>
#include <memory>
#include <vector>

#include "data/crypto/CryptoModule.h"

namespace {

const Botan::EC_Group& p256() {
    // Built at the first use and shared by all keys, so the curve is looked up by name once.
    static const Botan::EC_Group group("secp256r1");
    return group;
}

// Signatures are deterministic and a given scalar needs no randomness: this generator only feeds
// Botan's side-channel blinding.
Botan::RandomNumberGenerator& systemRng() {
    static Botan::System_RNG rng;
    return rng;
}

using Key = Botan::ECDSA_PrivateKey;
// The pointer must be one that p256FromScalar or p256Generate returned; nothing checks its type.
const Key& keyOf(const void* key) { return *static_cast<const Key*>(key); }

void* sha256Create() noexcept {
    try {
        // Ownership passes to the caller, who gives the digest back through sha256Free. A failure
        // becomes null, since no exception may cross the C table.
        return Botan::HashFunction::create_or_throw("SHA-256").release();
    } catch (...) {
        return nullptr;
    }
}

void sha256Add(void* digest, const unsigned char* bytes, size_t count) noexcept {
    static_cast<Botan::HashFunction*>(digest)->update(bytes, count);
}

void sha256Finish(void* digest, unsigned char* out32) noexcept {
    static_cast<Botan::HashFunction*>(digest)->final(out32);
}

void sha256Free(void* digest) noexcept { delete static_cast<Botan::HashFunction*>(digest); }

void* p256FromScalar(const unsigned char* bigEndian, size_t count) noexcept {
    try {
        const Botan::BigInt d = Botan::BigInt::decode(bigEndian, count);
        // Zero has to be refused here: Botan's key constructor takes a zero scalar as a request to
        // generate a random key, so the caller would get a key it never gave.
        if (d.is_zero() || d >= p256().get_order()) return nullptr;
        return new Key(systemRng(), p256(), d);
    } catch (...) {
        return nullptr;
    }
}

void* p256Generate(const unsigned char* seed32) noexcept {
    try {
        // The generator draws on the seed alone, so the same 32 bytes give the same key. The
        // caller must supply exactly that many, and their randomness is the key's.
        Botan::ChaCha_RNG rng(Botan::secure_vector<uint8_t>(seed32, seed32 + 32));
        return new Key(rng, p256());
    } catch (...) {
        return nullptr;
    }
}

// The fixed length pads with zeros on the left: a scalar of 5 becomes 31 zero bytes and then 05.
void p256Scalar(const void* key, unsigned char* out32) noexcept { keyOf(key).private_value().binary_encode(out32, 32); }

void p256PublicPoint(const void* key, unsigned char* out65) noexcept {
    // An uncompressed point is the byte 04 followed by X and Y of 32 bytes each, 65 in all. The
    // copy is bounded by that size, whatever the encoder returns.
    const std::vector<uint8_t> point = keyOf(key).public_point().encode(Botan::PointGFp::UNCOMPRESSED);
    std::memset(out65, 0, 65);
    std::memcpy(out65, point.data(), std::min<size_t>(point.size(), 65));
}

int p256SignRaw(const void* key, const unsigned char* message, size_t count, unsigned char* out64) noexcept {
    try {
        // The signer hashes the message itself, so callers pass the message and not its digest.
        // IEEE_1363 gives r and s side by side at fixed width instead of a DER structure of
        // varying length.
        Botan::PK_Signer signer(keyOf(key), systemRng(), "EMSA1(SHA-256)", Botan::IEEE_1363);
        const std::vector<uint8_t> rs = signer.sign_message(message, count, systemRng());
        // The output is written after this check only, so a result of 0 leaves the caller's buffer
        // untouched.
        if (rs.size() != 64) return 0;
        std::memcpy(out64, rs.data(), 64);
        return 1;
    } catch (...) {
        return 0;
    }
}

void p256Free(const void* key) noexcept { delete static_cast<const Key*>(key); }

}  // namespace

// C linkage and default visibility keep the name plain and exported, so that the loader can
// resolve it by kCryptoModuleEntry.
extern "C" __attribute__((visibility("default"))) const OrvelCryptoFunctions* orvel_crypto_functions() {
    // The fields are filled by position, so the order must follow the struct. p256Scalar and
    // p256PublicPoint have the same type, and swapping them would still compile.
    static const OrvelCryptoFunctions functions{
        orvel::data::kCryptoModuleVersion,
        sha256Create,
        sha256Add,
        sha256Finish,
        sha256Free,
        p256FromScalar,
        p256Generate,
        p256Scalar,
        p256PublicPoint,
        p256SignRaw,
        p256Free,
    };
    return &functions;
}
