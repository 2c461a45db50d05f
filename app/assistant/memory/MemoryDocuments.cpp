/*
 * Keeps one text under one key, spread over several secure-store entries when it is long. A write
 * stores new parts, points the key at them and only then removes the old ones; a read follows that
 * reference, joins the parts and checks their digest. Both leave the current generation and part
 * count in the object, and the next write needs these to number its parts and find the old ones,
 * so an existing document has to be read before it is written over.
 */
#include "assistant/memory/MemoryDocuments.h"

#include <QCryptographicHash>
#include <QStringList>

#include "core/storage/SecureStore.h"

namespace orvel::assistant {
namespace {

const QString kPrefix = QStringLiteral("chunks:v1:");

// The generation in the name keeps new parts from overwriting those still in use: key "k",
// generation 4, index 0 gives "k.part.4.0".
QString partKey(const QString& key, quint64 generation, int index) {
    return key + QStringLiteral(".part.%1.%2").arg(generation).arg(index);
}

QString digestOf(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

}  // namespace

QCoro::Task<std::optional<QString>> MemoryDocuments::read(QString key) {
    const std::shared_ptr<SecureStore> store = store_;
    QCoro::Task<std::optional<QString>> reading = store->read(key);
    std::optional<QString> value = co_await std::move(reading);
    if (!value || !value->startsWith(kPrefix)) co_return value;
    const QStringList fields = value->mid(kPrefix.size()).split(QLatin1Char(':'));
    bool generationOk = false;
    bool partsOk = false;
    const quint64 generation = fields.value(0).toULongLong(&generationOk);
    const int parts = fields.value(1).toInt(&partsOk);
    // "2:3:ab" splits into generation 2, 3 parts and digest "ab". A field that is absent reads as
    // an empty string and fails its conversion, so asking before the size check does no harm.
    if (fields.size() != 3 || !generationOk || !partsOk || parts < 1)
        throw MemoryDocumentError("unreadable reference to the document's parts");
    QByteArray bytes;
    for (int i = 0; i < parts; ++i) {
        QCoro::Task<std::optional<QString>> part = store->read(partKey(key, generation, i));
        const std::optional<QString> piece = co_await std::move(part);
        if (!piece) throw MemoryDocumentError("a part of the document is missing");
        bytes += QByteArray::fromBase64(piece->toLatin1());
    }
    // fromBase64 skips characters it does not know instead of failing, so the digest is what
    // catches a damaged part.
    if (digestOf(bytes) != fields.value(2)) throw MemoryDocumentError("the document's parts do not match");
    generation_ = generation;
    parts_ = parts;
    co_return QString::fromUtf8(bytes);
}

QCoro::Task<> MemoryDocuments::write(QString key, QString text) {
    const std::shared_ptr<SecureStore> store = store_;
    // Taken before the fields change, because the removal loop at the end needs the old numbers.
    const quint64 oldGeneration = generation_;
    const int oldParts = parts_;
    if (text.size() <= kDirectChars) {
        QCoro::Task<> writing = store->write(key, text);
        co_await std::move(writing);
        generation_ = 0;
        parts_ = 0;
    } else {
        const quint64 generation = oldGeneration + 1;
        const QByteArray bytes = text.toUtf8();
        int parts = 0;
        // 4000 bytes make parts of 1536, 1536 and 928. A cut may split a multi-byte character,
        // which is harmless because reading joins the bytes before decoding them.
        for (qsizetype at = 0; at < bytes.size(); at += kPartBytes, ++parts) {
            const QString part = QString::fromLatin1(bytes.mid(at, kPartBytes).toBase64());
            QCoro::Task<> writing = store->write(partKey(key, generation, parts), part);
            co_await std::move(writing);
        }
        const QString reference = kPrefix + QStringLiteral("%1:%2:").arg(generation).arg(parts) + digestOf(bytes);
        QCoro::Task<> pointing = store->write(key, reference);
        co_await std::move(pointing);
        // Set only after the reference is stored, so a failed write leaves the fields describing
        // the previous document.
        generation_ = generation;
        parts_ = parts;
    }
    // The previous parts are no longer referenced; a failure to remove them loses nothing.
    for (int i = 0; i < oldParts; ++i) {
        // Caught part by part, so one failed removal does not stop the rest.
        try {
            QCoro::Task<> removing = store->remove(partKey(key, oldGeneration, i));
            co_await std::move(removing);
        } catch (const SecureStoreError&) {}
    }
}

}  // namespace orvel::assistant
