#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QFile>
#include <QString>
#include <functional>
#include <memory>

namespace orvel::data {

// A SHA-256 digest fed in pieces.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(const char* bytes, qsizetype count);
    void add(const QByteArray& bytes) { add(bytes.constData(), bytes.size()); }
    // 64 lower-case hex digits of everything added; the digest then starts again empty.
    QString hexDigest();

private:
    void* digest_;  // the crypto module's
};

// Adds `bytes` in 1 MiB slices, yielding to the event loop between slices.
QCoro::Task<> addInSlices(Sha256& digest, QByteArray bytes);

// Adds the rest of the open file in 1 MiB slices, yielding to the event loop between slices;
// `afterSlice` gets the count of bytes read so far. False when the file cannot be read.
QCoro::Task<bool> addFileInSlices(Sha256& digest, QFile& file, std::function<void(qint64 done)> afterSlice = {});

// SHA-256 of `bytes` as 64 lower-case hex digits; yields to the event loop between slices.
QCoro::Task<QString> sha256Hex(QByteArray bytes);

}  // namespace orvel::data
