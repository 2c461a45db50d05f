// The media client against the TLS test backend: upload with and without the bytes, ranged
// downloads with progress totals, size checks and the acknowledgement.

#include <gtest/gtest.h>

#include "NetFixture.h"
#include "data/hash/Sha256.h"
#include "data/net/ApiException.h"
#include "media/api/MediaApi.h"

namespace orvel::media {

using data::ApiClient;
using data::ApiException;
using data::Attachment;
using data::sha256Hex;

namespace {

using test::apiFailureOf;
using test::awaitTask;
using test::TestJson;
using test::TestResponse;

// Repeats the letters a to w, so byte 1000 is 'l' (1000 % 23 = 11). Data joined at a wrong offset
// then differs from the original, unless the shift is a multiple of 23.
QByteArray patterned(qsizetype n) {
    QByteArray out(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i) out[i] = char('a' + i % 23);
    return out;
}

class MediaApiTest : public ::testing::Test {
protected:
    // Counts the recorded requests with exactly this method and path. The record grows over the
    // whole test unless it is cleared, so a count covers earlier steps as well.
    int count(const QByteArray& method, const QByteArray& path) {
        int n = 0;
        for (const auto& r : backend.http().requests()) n += r.method == method && r.path == path;
        return n;
    }
    test::TestBackend backend;
    test::ClientKit kit;
    std::shared_ptr<ApiClient> client{kit.client(backend.httpsOrigin(), 300000)};
    MediaApi api{client};
};

TEST_F(MediaApiTest, UploadSendsMetadataThenTheBytesUnlessTheServiceHasThem) {
    const QByteArray bytes("hello, file");
    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists ? "exists" : "new");
        // Makes first(), last() and count() below speak of this pass only.
        backend.http().clearRequests();
        backend.http().route("POST", "/media/v1/uploads",
                             TestResponse::json(200, {{"file_id", "abcdef12-0001"}, {"exists", exists}}));
        backend.http().route("PUT", "/media/v1/blobs/abcdef12-0001", TestResponse::text(204, ""));
        // The folder part must be dropped from the name, and the type must be found from the
        // extension although it is in capitals.
        const Attachment a = awaitTask(api.uploadFile(bytes, QStringLiteral("dir/Report.PDF")));
        EXPECT_EQ(a.id, QStringLiteral("abcdef12-0001"));
        EXPECT_EQ(a.name, QStringLiteral("Report.PDF"));
        EXPECT_EQ(a.size, bytes.size());
        EXPECT_EQ(a.mime, QStringLiteral("application/pdf"));
        EXPECT_EQ(a.kind, QStringLiteral("file"));
        const auto& meta = backend.http().requests().first();
        const TestJson body = meta.json();
        // Compares the raw text because the order of the fields and the lack of blanks count here,
        // which parsed JSON would hide. "hello, file" is 11 bytes long.
        EXPECT_TRUE(meta.body.startsWith(R"({"size":11,"sha256_cipher":")")) << meta.body.toStdString();
        EXPECT_TRUE(meta.body.endsWith(R"(","kind":"file"})")) << meta.body.toStdString();
        // Pins the hash helper to a known digest. Without this, the next line would only compare
        // the helper's result with one that could be wrong in the same way.
        EXPECT_EQ(awaitTask(sha256Hex(QByteArray("abc"))),
                  QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        EXPECT_EQ(body["sha256_cipher"].get<std::string>(), awaitTask(sha256Hex(bytes)).toStdString());
        EXPECT_EQ(body["kind"], "file");
        EXPECT_EQ(count("PUT", "/media/v1/blobs/abcdef12-0001"), exists ? 0 : 1);
        if (!exists) {
            // The last request being the PUT also shows that the metadata went out before the
            // bytes.
            EXPECT_EQ(backend.http().requests().last().body, bytes);
            EXPECT_EQ(backend.http().requests().last().header("content-type"), "application/octet-stream");
        }
    }
}

TEST_F(MediaApiTest, UploadFailures) {
    struct Case {
        const char* name;
        TestResponse meta;
        TestResponse put;
        int status;
        const char* code;
    };
    // Status 0 marks a failure the client found itself in an answer that came with 200; a refusal
    // by the service keeps its own status and code. The id "../../x" must be refused because an id
    // becomes part of the blob path.
    const Case cases[] = {
        {"no file id", TestResponse::json(200, {{"exists", false}}), TestResponse::text(204, ""), 0, "bad_response"},
        {"an id that is no id", TestResponse::json(200, {{"file_id", "../../x"}}), TestResponse::text(204, ""), 0,
         "bad_response"},
        {"413 on the metadata", TestResponse::json(413, {{"error", "too_large"}}), TestResponse::text(204, ""), 413,
         "too_large"},
        {"413 on the bytes", TestResponse::json(200, {{"file_id", "abcdef12"}}),
         TestResponse::json(413, {{"error", "too_large"}}), 413, "too_large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.http().route("POST", "/media/v1/uploads", c.meta);
        // Only the last row gets this far; the others must already fail on the metadata answer.
        backend.http().route("PUT", "/media/v1/blobs/abcdef12", c.put);
        const ApiException e = apiFailureOf(api.uploadFile(QByteArray("x"), QStringLiteral("a.bin")));
        EXPECT_EQ(e.status(), c.status);
        EXPECT_EQ(e.code(), QString::fromUtf8(c.code));
    }
}

TEST_F(MediaApiTest, RangedDownloadTable) {
    const QByteArray file = patterned(1500);
    enum class Answer { ranged, whole, wholeChunked };
    Answer answer = Answer::ranged;
    // Captures by reference, so each row picks the kind of answer by setting the variable before
    // its request.
    backend.http().route("GET", "/media/v1/files/f1", [&](const test::RecordedRequest& request) {
        if (answer == Answer::ranged) return TestResponse::rangedFile(request, file);
        TestResponse r = TestResponse::text(200, file, "application/octet-stream");
        if (answer == Answer::wholeChunked) {
            r.chunkSize = 500;
            r.withoutLength = true;
        }
        return r;
    });
    struct Case {
        const char* name;
        qsizetype buffered;
        Answer answer;
        const char* range;
        qint64 total;
    };
    // With 1000 bytes buffered the client asks for "bytes=1000-", receives the other 500 and
    // reports a total of 1500. If the service answers 200 with the whole file instead, the
    // buffered bytes must be thrown away, or the result would be 2500 bytes long. Without a
    // Content-Length the total is reported as 0.
    const Case cases[] = {
        {"first download", 0, Answer::ranged, "", 1500},
        {"resume after 1000", 1000, Answer::ranged, "bytes=1000-", 1500},
        {"a 200 restarts the buffer", 1000, Answer::whole, "bytes=1000-", 1500},
        {"no Content-Length", 0, Answer::wholeChunked, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer = c.answer;
        auto buffer = std::make_shared<QByteArray>(file.left(c.buffered));
        // Starts at -1 so that a progress callback that never ran is not mistaken for a reported
        // total of 0.
        qint64 total = -1;
        const QByteArray got = awaitTask(
            api.getBytesRanged(QStringLiteral("/media/v1/files/f1"), buffer, [&](qint64, qint64 t) { total = t; }, {}));
        // An empty expectation means no range is asked for, which is right when nothing is
        // buffered.
        EXPECT_EQ(backend.http().requests().last().header("range"), QByteArray(c.range));
        EXPECT_TRUE(got == file);
        EXPECT_TRUE(buffer->isEmpty()) << "a finished download leaves the buffer empty";
        EXPECT_EQ(total, c.total);
    }
}

TEST_F(MediaApiTest, DownloadChecksTheDeclaredSizeAndAcknowledgesOnlyAWholeFile) {
    backend.http().route("GET", "/media/v1/files/abcdef12",
                         TestResponse::text(200, patterned(9), "application/octet-stream"));
    backend.http().route("POST", "/media/v1/files/abcdef12/got", TestResponse::text(204, ""));
    // Declares 10 bytes while the service sends 9: the download ends normally but is too short, so
    // it must fail and not be acknowledged.
    Attachment a{QStringLiteral("abcdef12"),
                 QStringLiteral("a.bin"),
                 10,
                 QStringLiteral("application/octet-stream"),
                 QStringLiteral("file"),
                 std::nullopt,
                 std::nullopt};
    EXPECT_EQ(apiFailureOf(api.downloadFile(a, std::make_shared<QByteArray>())).code(), QStringLiteral("bad_file"));
    // An acknowledgement tells the service that the file has arrived, so a wrong size must not
    // send one.
    EXPECT_EQ(count("POST", "/media/v1/files/abcdef12/got"), 0);

    a.size = 8;  // the answer runs past the declared size: stopped, nothing acknowledged
    EXPECT_EQ(apiFailureOf(api.downloadFile(a, std::make_shared<QByteArray>())).code(), QStringLiteral("bad_file"));
    EXPECT_EQ(count("POST", "/media/v1/files/abcdef12/got"), 0);

    a.size = 9;
    // Only now do the declared and the received size agree, and exactly one acknowledgement
    // follows. The download also works without a buffer from the caller.
    EXPECT_TRUE(awaitTask(api.downloadFile(a)) == patterned(9));
    EXPECT_EQ(count("POST", "/media/v1/files/abcdef12/got"), 1);

    a.size = -1;  // a size from outside that is no size
    EXPECT_EQ(apiFailureOf(api.downloadFile(a)).code(), QStringLiteral("bad_file"));
}

TEST_F(MediaApiTest, AnAnswerWithoutADeclaredSizeIsBounded) {
    backend.http().route("GET", "/media/v1/voice/v1",
                         TestResponse::text(200, patterned(4096), "application/octet-stream"));
    // The last argument caps the answer at 1000 bytes, so 4096 must fail even though no size was
    // declared for the file.
    EXPECT_EQ(apiFailureOf(api.getBytesRanged(QStringLiteral("/media/v1/voice/v1"), {}, {}, {}, 1000)).code(),
              QStringLiteral("bad_file"));
    // Without that argument the same answer passes whole, so the cap used by default lies no lower
    // than 4096.
    EXPECT_EQ(awaitTask(api.getBytesRanged(QStringLiteral("/media/v1/voice/v1"))).size(), 4096);
}

TEST_F(MediaApiTest, AFileSentByOneClientArrivesOnAnotherThroughFiveCuts) {
    QByteArray stored;
    QByteArray digest;
    backend.http().route("POST", "/media/v1/uploads", [&](const test::RecordedRequest& r) {
        // Keeps the digest the sender declared, so the receiver's bytes can be checked against it
        // at the end.
        digest = QByteArray::fromStdString(r.json()["sha256_cipher"].get<std::string>());
        return TestResponse::json(200, {{"file_id", "0f0f0f0f-5"}, {"exists", false}});
    });
    backend.http().route("PUT", "/media/v1/blobs/0f0f0f0f-5", [&](const test::RecordedRequest& r) {
        stored = r.body;
        return TestResponse::text(204, "");
    });
    int gets = 0;
    backend.http().route("GET", "/media/v1/files/0f0f0f0f-5", [&](const test::RecordedRequest& r) {
        // Serves whatever the upload stored, from the offset the request names.
        TestResponse answer = TestResponse::rangedFile(r, stored);
        answer.chunkSize = 64 * 1024;
        // Five answers of at most 700 KiB bring no more than 3500 of the file's 5120 KiB, so the
        // sixth, which is not cut, has to finish it.
        if (++gets <= 5) answer.cutAfter = 700 * 1024;  // each of the first five answers breaks off
        return answer;
    });
    backend.http().route("POST", "/media/v1/files/0f0f0f0f-5/got", TestResponse::text(204, ""));

    const QByteArray file = patterned(5 * 1024 * 1024);
    const Attachment sent = awaitTask(api.uploadFile(file, QStringLiteral("movie.bin")), 30000);
    ASSERT_TRUE(stored == file);

    // The receiver has its own kit and client; the attachment and the service are all it shares
    // with the sender.
    test::ClientKit otherKit;
    std::shared_ptr<ApiClient> other{otherKit.client(backend.httpsOrigin(), 300000)};
    MediaApi receiver{other};
    // Created outside the loop because it carries the bytes of a broken download into the next
    // attempt. A new buffer for each attempt would start from zero every time, and the five cuts
    // would bring no progress.
    auto buffer = std::make_shared<QByteArray>();
    std::optional<QByteArray> received;
    int failures = 0;
    // The limit of 10 ends the test if resuming does not work, instead of looping forever.
    while (!received && failures < 10) {
        try {
            received = awaitTask(receiver.downloadFile(sent, buffer), 30000);
        } catch (const ApiException& e) {
            // A cut connection must surface as a network failure; a code such as bad_file would
            // mean the partial data was taken for a finished file.
            EXPECT_EQ(e.code(), QStringLiteral("network"));
            ++failures;
        }
    }
    ASSERT_TRUE(received);
    EXPECT_EQ(failures, 5);
    // Five cut answers and the final one: the client must not retry by itself, since each failure
    // reaches the loop above.
    EXPECT_EQ(gets, 6);
    EXPECT_EQ(awaitTask(sha256Hex(*received)).toLatin1(), digest);
    // The five broken attempts must not have acknowledged anything.
    EXPECT_EQ(count("POST", "/media/v1/files/0f0f0f0f-5/got"), 1);
    QList<QByteArray> ranges;
    for (const auto& r : backend.http().requests())
        if (r.method == "GET") ranges << r.header("range");
    ASSERT_EQ(ranges.size(), 6);
    EXPECT_EQ(ranges.first(), QByteArray());
    qint64 previous = 0;
    for (qsizetype i = 1; i < ranges.size(); ++i) {
        ASSERT_TRUE(ranges[i].startsWith("bytes=") && ranges[i].endsWith("-")) << ranges[i].toStdString();
        // Takes the digits between "bytes=" and the closing dash: "bytes=1000-" has 11 characters,
        // so 4 are read from position 6.
        const qint64 from = ranges[i].mid(6, ranges[i].size() - 7).toLongLong();
        // Only growth is demanded, not exact multiples of 700 KiB, because part of an answer may
        // be lost when the connection breaks. As previous starts at 0, the first retry must also
        // have kept something.
        EXPECT_GT(from, previous) << "every retry resumes after what arrived";
        previous = from;
    }
}

}  // namespace
}  // namespace orvel::media
