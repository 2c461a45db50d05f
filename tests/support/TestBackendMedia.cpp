/*
 * Plays a media service in memory on top of the test HTTPS server's routes. An upload is first
 * announced with its size and digest, which yields a file id; a PUT to that id must then match
 * both before the file can be downloaded and acknowledged. Content stored earlier is recognised by
 * digest and keeps its id. Counters track each stage, and downloads can be sent in pieces or cut
 * short to exercise resuming.
 */
#include "support/TestBackendMedia.h"

#include <QCryptographicHash>

namespace orvel::test {
namespace {

constexpr qint64 kLargestFile = 100LL * 1024 * 1024;

// The id between `prefix` and the next "/" (or the end).
QString idAfter(const QByteArray& path, const QByteArray& prefix) {
    // "/media/v1/files/abc/got" with the prefix "/media/v1/files/" leaves "abc/got", and so the id
    // "abc".
    const QByteArray rest = path.mid(prefix.size());
    const qsizetype slash = rest.indexOf('/');
    return QString::fromLatin1(slash < 0 ? rest : rest.left(slash));
}

}  // namespace

TestMediaService::TestMediaService(TestHttpsServer& http) {
    // The server may outlive the service (a fixture's members end in reverse order while requests
    // still arrive): then its routes answer 503.
    const auto serve = [this, alive = std::weak_ptr<const bool>(alive_)](
                           TestResponse (TestMediaService::*handler)(const RecordedRequest&)) {
        // The weak token expires with the service, and it is checked before `this` is used, so a
        // late request never reaches a destroyed object.
        return [this, alive, handler](const RecordedRequest& r) {
            return alive.expired() ? TestResponse::apiError(503, "unavailable") : (this->*handler)(r);
        };
    };
    http.route("POST", "/media/v1/uploads", serve(&TestMediaService::upload));
    http.route("PUT", "/media/v1/blobs/*", serve(&TestMediaService::putBlob));
    http.route("GET", "/media/v1/files/*", serve(&TestMediaService::getFile));
    http.route("POST", "/media/v1/files/*", serve(&TestMediaService::acknowledge));
}

void TestMediaService::cutNextDownloads(int count, qint64 afterBytes) {
    // Each later download of a known file uses up one cut, whichever file it asks for.
    cutsLeft_ = count;
    cutAfter_ = afterBytes;
}

TestResponse TestMediaService::upload(const RecordedRequest& request) {
    if (!request.hasBearer()) return TestResponse::apiError(401, "unauthorized");
    const TestJson body = request.json();
    // Types are checked before the values are read, since get() throws on a mismatch; "kind" need
    // only be present.
    if (!body.is_object() || !body.contains("size") || !body["size"].is_number_integer() ||
        !body.contains("sha256_cipher") || !body["sha256_cipher"].is_string() || !body.contains("kind"))
        return TestResponse::apiError(400, "bad_request");
    const qint64 size = body["size"].get<qint64>();
    if (size <= 0 || size > kLargestFile) return TestResponse::apiError(413, "too_large");
    ++uploads_;
    const QByteArray digest = QByteArray::fromStdString(body["sha256_cipher"].get<std::string>());
    // Only finished uploads are listed by digest, so two announcements of the same content made
    // before either PUT get separate ids.
    if (const auto known = byDigest_.constFind(digest); known != byDigest_.constEnd())
        return TestResponse::json(200, {{"file_id", known->toStdString()}, {"exists", true}});
    // The counter fills four hex digits: 10 gives an id that starts with "f11e000a".
    const QString id = QStringLiteral("f11e%1-0000-4000-8000-000000000000").arg(nextId_++, 4, 16, QLatin1Char('0'));
    announced_.insert(id, Announced{size, digest});
    return TestResponse::json(200, {{"file_id", id.toStdString()}, {"exists", false}});
}

TestResponse TestMediaService::putBlob(const RecordedRequest& request) {
    if (!request.hasBearer()) return TestResponse::apiError(401, "unauthorized");
    const QString id = idAfter(request.path, "/media/v1/blobs/");
    const auto announced = announced_.constFind(id);
    if (announced == announced_.constEnd()) return TestResponse::apiError(404, "not_found");
    ++blobPuts_;
    // toHex() writes lower case and the comparison is exact, so the announced digest must be
    // lower-case hex as well.
    const QByteArray digest = QCryptographicHash::hash(request.body, QCryptographicHash::Sha256).toHex();
    // A mismatch leaves the announcement in place, so the client can send the blob again under the
    // same id.
    if (request.body.size() != announced->size || digest != announced->digest)
        return TestResponse::apiError(400, "digest_mismatch");
    files_.insert(id, request.body);
    byDigest_.insert(digest, id);
    // The id is now spent: a second PUT to it gets 404, while the file stays available for
    // download.
    announced_.remove(id);
    return TestResponse::text(204, "");
}

TestResponse TestMediaService::getFile(const RecordedRequest& request) {
    if (!request.hasBearer()) return TestResponse::apiError(401, "unauthorized");
    const QString id = idAfter(request.path, "/media/v1/files/");
    const auto file = files_.constFind(id);
    if (file == files_.constEnd()) return TestResponse::apiError(404, "not_found");
    // Counts requests, not whole files: a download resumed twice adds three.
    ++downloads_[id];
    TestResponse answer = TestResponse::rangedFile(request, *file);
    answer.chunkSize = chunkSize_;
    if (cutsLeft_ > 0) {
        --cutsLeft_;
        // The cut counts bytes of this answer, not of the file: resuming from 4000 with a cut of
        // 1000 stops at offset 5000.
        answer.cutAfter = cutAfter_;
    }
    return answer;
}

TestResponse TestMediaService::acknowledge(const RecordedRequest& request) {
    if (!request.hasBearer()) return TestResponse::apiError(401, "unauthorized");
    // The route matches every POST under the files prefix, so the "/got" ending has to be checked
    // here.
    if (!request.path.endsWith("/got")) return TestResponse::apiError(404, "not_found");
    const QString id = idAfter(request.path, "/media/v1/files/");
    if (!files_.contains(id)) return TestResponse::apiError(404, "not_found");
    // Repeated acknowledgements add up, and the file is kept.
    ++acks_[id];
    return TestResponse::text(204, "");
}

}  // namespace orvel::test
