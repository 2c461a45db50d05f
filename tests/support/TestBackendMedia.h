#pragma once

#include <memory>

#include <QByteArray>
#include <QHash>
#include <QString>

#include "support/TestBackendHttp.h"

namespace orvel::test {

// The media service of the test backend: uploads de-duplicated by digest (POST /media/v1/uploads),
// raw bytes checked against what was announced (PUT /media/v1/blobs/<id>), ranged downloads that can
// be cut on purpose (GET /media/v1/files/<id>) and their acknowledgements (POST .../got). Every
// route wants a bearer token.
class TestMediaService {
public:
    explicit TestMediaService(TestHttpsServer& http);

    // The next `count` downloads break off after `afterBytes` body bytes.
    void cutNextDownloads(int count, qint64 afterBytes);
    // Bodies go out in pieces of this size (64 KiB unless set).
    void setChunkSize(int bytes) { chunkSize_ = bytes; }

    // A file already stored, as if uploaded earlier.
    void addFile(const QString& id, QByteArray bytes) { files_.insert(id, std::move(bytes)); }
    bool holds(const QString& id) const { return files_.contains(id); }
    QByteArray file(const QString& id) const { return files_.value(id); }
    int uploads() const { return uploads_; }
    int blobPuts() const { return blobPuts_; }
    int downloads(const QString& id) const { return downloads_.value(id); }
    int acknowledgements(const QString& id) const { return acks_.value(id); }

private:
    struct Announced {
        qint64 size = 0;
        QByteArray digest;  // lower-case hex
    };
    TestResponse upload(const RecordedRequest& request);
    TestResponse putBlob(const RecordedRequest& request);
    TestResponse getFile(const RecordedRequest& request);
    TestResponse acknowledge(const RecordedRequest& request);

    QHash<QString, Announced> announced_;
    QHash<QString, QByteArray> files_;
    QHash<QByteArray, QString> byDigest_;
    QHash<QString, int> downloads_;
    QHash<QString, int> acks_;
    int uploads_ = 0;
    int blobPuts_ = 0;
    int nextId_ = 1;
    int cutsLeft_ = 0;
    qint64 cutAfter_ = -1;
    int chunkSize_ = 64 * 1024;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace orvel::test
