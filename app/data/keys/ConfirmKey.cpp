#include "data/keys/ConfirmKey.h"

#include <QRandomGenerator>
#include <botan/chacha_rng.h>
#include <botan/ec_group.h>
#include <botan/ecdsa.h>
#include <botan/hex.h>
#include <botan/pubkey.h>
#include <botan/system_rng.h>

#include "core/storage/SecureStore.h"

namespace orvel::data {
namespace {

const Botan::EC_Group& p256() {
    static const Botan::EC_Group group("secp256r1");
    return group;
}

// The fixed DER prefix of an id-ecPublicKey key on prime256v1 (RFC 5480), before the 65-byte point.
const QByteArray& spkiPrefix() {
    static const QByteArray prefix = QByteArray::fromHex("3059301306072a8648ce3d020106082a8648ce3d030107034200");
    return prefix;
}

QByteArray toBytes(const std::vector<uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

bool isHexDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Signatures are deterministic and a given scalar needs no randomness: this generator only feeds
// Botan's side-channel blinding.
Botan::RandomNumberGenerator& systemRng() {
    static Botan::System_RNG rng;
    return rng;
}

}  // namespace

std::optional<ConfirmKey> ConfirmKey::fromHex(const QString& hex) {
    QString digits = hex.trimmed();
    if (digits.isEmpty() || digits.size() > 256) return std::nullopt;
    for (const QChar c : digits)
        if (!isHexDigit(c)) return std::nullopt;
    if (digits.size() % 2) digits.prepend(QLatin1Char('0'));
    const QByteArray bytes = QByteArray::fromHex(digits.toLatin1());
    const Botan::BigInt d = Botan::BigInt::decode(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
    if (d.is_zero() || d >= p256().get_order()) return std::nullopt;
    return ConfirmKey(std::make_shared<const Botan::ECDSA_PrivateKey>(systemRng(), p256(), d));
}

ConfirmKey ConfirmKey::generate() {
    Botan::secure_vector<uint8_t> seed(32);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(seed.data()),
                                         reinterpret_cast<quint32*>(seed.data() + seed.size()));
    Botan::ChaCha_RNG rng(seed);
    return ConfirmKey(std::make_shared<const Botan::ECDSA_PrivateKey>(rng, p256()));
}

QString ConfirmKey::scalarHex() const {
    const std::vector<uint8_t> bytes = Botan::BigInt::encode(key_->private_value());
    QString hex = QString::fromLatin1(toBytes(bytes).toHex());
    while (hex.size() > 1 && hex.startsWith(QLatin1Char('0'))) hex.remove(0, 1);
    return hex;
}

QByteArray ConfirmKey::publicPoint() const {
    return toBytes(key_->public_point().encode(Botan::PointGFp::UNCOMPRESSED));
}

QString ConfirmKey::publicKeySpki() const { return base64UrlNoPadding(spkiPrefix() + publicPoint()); }

std::pair<QByteArray, QByteArray> ConfirmKey::signRaw(const QString& text) const {
    Botan::PK_Signer signer(*key_, systemRng(), "EMSA1(SHA-256)", Botan::IEEE_1363);
    const QByteArray message = text.toUtf8();
    const QByteArray rs = toBytes(
        signer.sign_message(reinterpret_cast<const uint8_t*>(message.constData()), message.size(), systemRng()));
    return {rs.left(32), rs.mid(32)};
}

QString ConfirmKey::signDeterministic(const QString& text) const {
    const auto [r, s] = signRaw(text);
    return base64UrlNoPadding(derSignature(r, s));
}

QString base64UrlNoPadding(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray derInteger(const QByteArray& magnitude) {
    qsizetype start = 0;
    while (start < magnitude.size() && magnitude.at(start) == '\0') ++start;
    QByteArray value = magnitude.mid(start);
    if (value.isEmpty() || (static_cast<uint8_t>(value.at(0)) & 0x80)) value.prepend('\0');
    if (value.size() > 127) throw std::invalid_argument("DER integer too long for the short length form");
    QByteArray out;
    out.append('\x02');
    out.append(static_cast<char>(value.size()));
    out.append(value);
    return out;
}

QByteArray derSignature(const QByteArray& r, const QByteArray& s) {
    const QByteArray body = derInteger(r) + derInteger(s);
    if (body.size() > 127) throw std::invalid_argument("DER signature too long for the short length form");
    QByteArray out;
    out.append('\x30');
    out.append(static_cast<char>(body.size()));
    out.append(body);
    return out;
}

QString deviceKeyProof(const QString& userId, const QString& deviceId, const QString& publicKeyText) {
    return QStringLiteral("orvel-devkey:v1:") + userId + QLatin1Char(':') + deviceId + QLatin1Char(':') + publicKeyText;
}

QString signConfirmation(const ConfirmKey& key, const QString& confirmId) {
    return key.signDeterministic(QStringLiteral("orvel-confirm:v1:") + confirmId);
}

QCoro::Task<LoadedConfirmKey> loadOrCreateConfirmKey(SecureStore& store) {
    const QString storeKey = QString::fromLatin1(kConfirmKeyStoreKey);
    if (const std::optional<QString> stored = co_await store.read(storeKey)) {
        if (std::optional<ConfirmKey> key = ConfirmKey::fromHex(*stored)) co_return LoadedConfirmKey{false, *key};
    }
    ConfirmKey key = ConfirmKey::generate();
    co_await store.write(storeKey, key.scalarHex());
    co_return LoadedConfirmKey{true, key};
}

}  // namespace orvel::data
