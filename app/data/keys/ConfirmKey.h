#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

namespace orvel {
class SecureStore;
}

namespace orvel::data {

inline constexpr char kConfirmKeyStoreKey[] = "orvel_confirm_key_p256";

// The installation's P-256 key pair: a proof binding it to a user and device when it is registered,
// and deterministic signatures (RFC 6979, SHA-256, DER, no low-s normalisation) over confirmations.
class ConfirmKey {
public:
    // The key of a stored scalar (hexadecimal, either case, leading zeros optional); none unless
    // 0 < d < n.
    static std::optional<ConfirmKey> fromHex(const QString& hex);
    // A new uniformly random key from a generator seeded with 32 bytes of the system's secure source.
    static ConfirmKey generate();

    // d in lower-case hexadecimal without leading zeros, as it is stored.
    QString scalarHex() const;
    // The uncompressed public point: 0x04, X, Y (65 bytes).
    QByteArray publicPoint() const;
    // The DER SubjectPublicKeyInfo as base64url without padding (122 characters).
    QString publicKeySpki() const;
    // (r, s) of the deterministic ECDSA signature of the text's UTF-8 bytes, 32 bytes each.
    std::pair<QByteArray, QByteArray> signRaw(const QString& text) const;
    // The DER signature of the text, base64url without padding.
    QString signDeterministic(const QString& text) const;

private:
    explicit ConfirmKey(std::shared_ptr<const void> key) : key_(std::move(key)) {}
    // The crypto module's key.
    std::shared_ptr<const void> key_;
};

QString base64UrlNoPadding(const QByteArray& bytes);

// DER INTEGER of a non-negative big-endian magnitude (leading zeros dropped, 0x00 added before a set
// top bit).
QByteArray derInteger(const QByteArray& magnitude);
// DER SEQUENCE of INTEGER(r), INTEGER(s).
QByteArray derSignature(const QByteArray& r, const QByteArray& s);

// "orvel-devkey:v1:" + user id + ":" + device id + ":" + public-key text.
QString deviceKeyProof(const QString& userId, const QString& deviceId, const QString& publicKeyText);
// The signature text of "orvel-confirm:v1:" + confirm id.
QString signConfirmation(const ConfirmKey& key, const QString& confirmId);

struct LoadedConfirmKey {
    bool isNew = false;
    ConfirmKey key;
};

// Reads the stored key; a missing or damaged one is replaced by a new key, stored before it is returned.
// A failing secure store propagates (a read error never replaces the stored key).
QCoro::Task<LoadedConfirmKey> loadOrCreateConfirmKey(SecureStore& store);

}  // namespace orvel::data
