/*
 * Keeps the installation's P-256 key and turns texts into signatures that travel as base64url. The
 * key is read from the secure store or generated and stored, and its arithmetic is left to the
 * crypto module, while the DER wrapping of signatures and public key is done here. A signature
 * passes from signRaw through derSignature to base64UrlNoPadding. ConfirmKey objects are immutable
 * handles, and copies share one module key.
 */
#include "data/keys/ConfirmKey.h"

#include <QRandomGenerator>
#include <stdexcept>

#include "core/storage/SecureStore.h"
#include "data/crypto/CryptoLibrary.h"

namespace orvel::data {
namespace {

// The fixed DER prefix of an id-ecPublicKey key on prime256v1 (RFC 5480), before the 65-byte point.
const QByteArray& spkiPrefix() {
    static const QByteArray prefix = QByteArray::fromHex("3059301306072a8648ce3d020106082a8648ce3d030107034200");
    return prefix;
}

const unsigned char* bytesOf(const QByteArray& bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}
unsigned char* bytesOf(QByteArray& bytes) { return reinterpret_cast<unsigned char*>(bytes.data()); }

// Frees the module's key with the last ConfirmKey that shares it. Callers rule out null first,
// because a shared_ptr with its own deleter runs it for a null pointer too.
std::shared_ptr<const void> ownKey(void* key) {
    return std::shared_ptr<const void>(key, [](const void* k) { cryptoFunctions().p256Free(k); });
}

bool isHexDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

}  // namespace

std::optional<ConfirmKey> ConfirmKey::fromHex(const QString& hex) {
    QString digits = hex.trimmed();
    if (digits.isEmpty() || digits.size() > 256) return std::nullopt;
    // QByteArray::fromHex skips characters that are not hex digits, so without this check a
    // damaged text could be read as a different key.
    for (const QChar c : digits)
        if (!isHexDigit(c)) return std::nullopt;
    // scalarHex drops zeros digit by digit and can leave an odd count; "abc" becomes "0abc", the
    // bytes 0a bc.
    if (digits.size() % 2) digits.prepend(QLatin1Char('0'));
    QByteArray bytes = QByteArray::fromHex(digits.toLatin1());
    // The module makes the range check on the scalar; a null key means it was refused.
    void* key = cryptoFunctions().p256FromScalar(bytesOf(bytes), size_t(bytes.size()));
    bytes.fill('\0');
    if (!key) return std::nullopt;
    return ConfirmKey(ownKey(key));
}

ConfirmKey ConfirmKey::generate() {
    // Eight 32-bit words make the 32 seed bytes that p256Generate reads.
    quint32 seed[8];
    QRandomGenerator::system()->generate(std::begin(seed), std::end(seed));
    void* key = cryptoFunctions().p256Generate(reinterpret_cast<const unsigned char*>(seed));
    std::fill(std::begin(seed), std::end(seed), 0u);
    if (!key) throw std::runtime_error("A P-256 key could not be made");
    return ConfirmKey(ownKey(key));
}

// Writes the scalar as 64 digits, then strips leading zeros but keeps at least one digit. fromHex
// reads the shortened text back as the same number.
QString ConfirmKey::scalarHex() const {
    QByteArray bytes(32, Qt::Uninitialized);
    cryptoFunctions().p256Scalar(key_.get(), bytesOf(bytes));
    QString hex = QString::fromLatin1(bytes.toHex());
    bytes.fill('\0');
    while (hex.size() > 1 && hex.startsWith(QLatin1Char('0'))) hex.remove(0, 1);
    return hex;
}

QByteArray ConfirmKey::publicPoint() const {
    QByteArray point(65, Qt::Uninitialized);
    cryptoFunctions().p256PublicPoint(key_.get(), bytesOf(point));
    return point;
}

// The 26 prefix bytes and the 65-byte point make 91 bytes, hence 122 characters without padding.
QString ConfirmKey::publicKeySpki() const { return base64UrlNoPadding(spkiPrefix() + publicPoint()); }

std::pair<QByteArray, QByteArray> ConfirmKey::signRaw(const QString& text) const {
    const QByteArray message = text.toUtf8();
    QByteArray rs(64, Qt::Uninitialized);
    if (!cryptoFunctions().p256SignRaw(key_.get(), bytesOf(message), size_t(message.size()), bytesOf(rs)))
        throw std::runtime_error("The confirmation could not be signed");
    // The module writes r and s one after the other at a fixed 32 bytes each, leading zeros
    // included; derInteger drops those later.
    return {rs.left(32), rs.mid(32)};
}

QString ConfirmKey::signDeterministic(const QString& text) const {
    const auto [r, s] = signRaw(text);
    return base64UrlNoPadding(derSignature(r, s));
}

QString base64UrlNoPadding(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The bytes 00 00 85 shrink to 85, whose top bit would mark a negative number, so 00 goes back in
// front and the result is 02 02 00 85. A magnitude that is empty or all zeros gives 02 01 00.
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
    // One length byte in the short form reaches 127. With 32-byte r and s each INTEGER takes at
    // most 35 bytes, so the body stays within 70.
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
        // A stored text that fromHex refuses falls through and is overwritten below, just as if
        // none had been stored.
        if (std::optional<ConfirmKey> key = ConfirmKey::fromHex(*stored)) co_return LoadedConfirmKey{false, *key};
    }
    ConfirmKey key = ConfirmKey::generate();
    // Stored before it is handed out, so a failed write cannot leave a caller registering a key
    // that the next start would not find.
    co_await store.write(storeKey, key.scalarHex());
    co_return LoadedConfirmKey{true, key};
}

}  // namespace orvel::data
