#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

namespace orvel {
class SecureStore;
}

namespace orvel::assistant {

// The stored parts of a long document do not fit together (a part is missing or changed).
class MemoryDocumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One text document under one secure-store key, of any length. A short text is stored as it is; a
// longer one goes, as UTF-8 in base64 (stores may trim the spaces at a part's ends), into parts under
// "<key>.part.<generation>.<n>", and the key holds the reference
// "chunks:v1:<generation>:<parts>:<sha-256 of the UTF-8>", written after the parts, so a cut write
// leaves the previous document readable. Parts of the previous generation are removed afterwards.
class MemoryDocuments {
public:
    // At most this many characters go into one entry: what every platform's store takes in one item.
    static constexpr int kEntryChars = 2048;
    // Texts up to this length are stored as they are.
    static constexpr int kDirectChars = 1024;
    // UTF-8 bytes of one part (kEntryChars in base64).
    static constexpr int kPartBytes = kEntryChars / 4 * 3;

    explicit MemoryDocuments(std::shared_ptr<SecureStore> store) : store_(std::move(store)) {}

    // The document, none when the key is absent. Fails with the store's failure, or
    // MemoryDocumentError when the parts do not match their reference.
    QCoro::Task<std::optional<QString>> read(QString key);
    QCoro::Task<> write(QString key, QString text);

private:
    std::shared_ptr<SecureStore> store_;
    // The parts written or read last under the key, removed once a newer document is stored.
    quint64 generation_ = 0;
    int parts_ = 0;
};

}  // namespace orvel::assistant
