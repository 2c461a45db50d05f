/*
 * Hashes bytes or files through the crypto module without holding up the event loop on long input.
 * Sha256 owns the module's digest handle, and the slice helpers feed it piece by piece. Other code
 * runs in the pauses, so the digest and the file must stay alive and untouched until the task
 * ends.
 */
#include "data/hash/Sha256.h"

#include <QCoroTimer>
#include <chrono>
#include <stdexcept>

#include "data/crypto/CryptoLibrary.h"

namespace orvel::data {
namespace {

constexpr qsizetype kSlice = 1 << 20;

QCoro::Task<> yieldToEventLoop() { co_await QCoro::sleepFor(std::chrono::milliseconds(0)); }

}  // namespace

Sha256::Sha256() : digest_(cryptoFunctions().sha256Create()) {
    if (!digest_) throw std::runtime_error("SHA-256 is not available");
}

Sha256::~Sha256() { cryptoFunctions().sha256Free(digest_); }

void Sha256::add(const char* bytes, qsizetype count) {
    cryptoFunctions().sha256Add(digest_, reinterpret_cast<const unsigned char*>(bytes), std::size_t(count));
}

QString Sha256::hexDigest() {
    QByteArray digest(32, Qt::Uninitialized);
    cryptoFunctions().sha256Finish(digest_, reinterpret_cast<unsigned char*>(digest.data()));
    return QString::fromLatin1(digest.toHex());
}

QCoro::Task<> addInSlices(Sha256& digest, QByteArray bytes) {
    for (qsizetype at = 0; at < bytes.size(); at += kSlice) {
        const qsizetype n = std::min(kSlice, bytes.size() - at);
        digest.add(bytes.constData() + at, n);
        // 2.5 MiB goes in as 1, 1 and 0.5 MiB with two pauses; no pause follows the last slice.
        if (at + n < bytes.size()) co_await yieldToEventLoop();
    }
}

QCoro::Task<bool> addFileInSlices(Sha256& digest, QFile& file, std::function<void(qint64)> afterSlice) {
    qint64 done = 0;
    while (!file.atEnd()) {
        const QByteArray slice = file.read(kSlice);
        // An empty read before the end makes no progress, so the loop has to stop here; the file's
        // error state decides the answer.
        if (slice.isEmpty()) co_return file.error() == QFileDevice::NoError;
        digest.add(slice);
        done += slice.size();
        if (afterSlice) afterSlice(done);
        if (!file.atEnd()) co_await yieldToEventLoop();
    }
    co_return true;
}

QCoro::Task<QString> sha256Hex(QByteArray bytes) {
    Sha256 digest;
    co_await addInSlices(digest, std::move(bytes));
    co_return digest.hexDigest();
}

}  // namespace orvel::data
