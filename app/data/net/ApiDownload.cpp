/*
 * Downloads a file into a buffer shared with the caller, so a broken attempt can be resumed by
 * calling again with the same buffer. The status decides whether the held bytes are kept, dropped
 * or already complete; then chunks are appended until the body ends. ApiCancel reaches in through
 * an abort hook, set by open while waiting for the head and by run during the body, and its flag
 * turns the resulting error into "cancelled".
 */
#include <QRegularExpression>

#include "data/net/ApiClientImpl.h"

namespace orvel::data {

using namespace api_detail;

void ApiCancel::cancel() {
    // The flag is set before the abort, so the error handlers in run already see it. Taking the
    // hook out first makes a second cancel harmless.
    cancelled_ = true;
    if (auto abort = std::exchange(abortCurrent_, nullptr)) abort();
}

namespace {

// Above the largest file a client takes; a declared size beyond it is not reserved up front.
constexpr qint64 kLargestReservation = 128LL * 1024 * 1024;

ApiException cancelledFailure() { return ApiException(0, QStringLiteral("cancelled"), api_text::cancelled()); }
ApiException badFileFailure() { return ApiException(0, QStringLiteral("bad_file"), api_text::badFile()); }

// The first byte position of a "Content-Range: bytes <first>-<last>/<total>" header, or -1.
qint64 contentRangeStart(const QByteArray& header, std::optional<qint64>* total) {
    // At most 18 digits always fit a qint64, so the conversions cannot overflow. "bytes
    // 100-199/1000" returns 100 and sets the total to 1000; "*" leaves the total unset.
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*bytes\s+(\d{1,18})-(\d{1,18})/(\d{1,18}|\*)\s*$)"));
    const auto match = pattern.match(QString::fromLatin1(header));
    if (!match.hasMatch()) return -1;
    if (match.captured(3) != QLatin1String("*")) *total = match.captured(3).toLongLong();
    return match.captured(1).toLongLong();
}

}  // namespace

// A class because ApiCancel names it as a friend, which gives run access to `abortCurrent_`.
class ApiDownload {
public:
    static QCoro::Task<> run(std::shared_ptr<ApiClient::Impl> self, QString path, std::shared_ptr<QByteArray> buffer,
                             ApiDownloadOptions options) {
        const std::shared_ptr<ApiCancel> cancel = options.cancel ? options.cancel : std::make_shared<ApiCancel>();
        if (cancel->isCancelled()) throw cancelledFailure();
        const qint64 have = buffer->size();
        HttpHeaders headers{{"Range", "bytes=" + QByteArray::number(have) + "-"}};
        // An empty buffer asks for the whole file without a Range header; 500 held bytes ask for
        // "bytes=500-".
        if (have == 0) headers.clear();
        HttpRequest request = co_await build(self, "GET", path, std::move(headers), std::nullopt,
                                             "application/octet-stream", std::nullopt);
        // Reading the token may have suspended, and no hook was set yet, so a cancel in that time
        // shows only in the flag.
        if (cancel->isCancelled()) throw cancelledFailure();

        std::unique_ptr<HttpExchange> exchange;
        try {
            exchange = co_await open(self, std::move(request), &cancel->abortCurrent_);
        } catch (const ApiException&) {
            if (cancel->isCancelled()) throw cancelledFailure();
            throw;
        }
        HttpExchange* raw = exchange.get();
        // open cleared its hook on return, so it is set again for the body phase.
        cancel->abortCurrent_ = [raw] { raw->abort(); };
        // Declared after `exchange` and so destroyed before it, on a throw as well; the hook never
        // outlives the exchange it points to.
        struct ClearHook {
            ApiCancel& cancel;
            ~ClearHook() { cancel.abortCurrent_ = nullptr; }
        } clearHook{*cancel};

        const int status = exchange->status();
        // With all 1000 of 1000 bytes held, "bytes=1000-" asks for nothing that exists, hence 416.
        // Any other 416 is treated as an error.
        if (status == 416 && options.expectedSize && have == *options.expectedSize) {
            co_await readBody(*exchange);  // the file is already complete: the caller verifies it
            co_return;
        }
        if (!isSuccess(status)) {
            const QByteArray body = co_await readBody(*exchange);
            throw self->fromResponse(status, decodeApiBody(body));
        }
        std::optional<qint64> total = options.expectedSize;
        if (status == 206) {
            std::optional<qint64> declared;
            // A missing or unreadable header gives -1, which never equals `have`. Appending from
            // another position would corrupt the file, so the buffer is left as it was.
            if (contentRangeStart(exchange->header("Content-Range"), &declared) != have)
                throw badResponseException(self->languageCode());
            bool ok = false;
            const qint64 length = exchange->header("Content-Length").toLongLong(&ok);
            // The Content-Length of a 206 counts only the remaining part: 400 held plus 600
            // announced makes 1000.
            if (!total) total = ok && length >= 0 ? std::optional<qint64>(have + length) : declared;
        } else {
            // The answer holds the file from its first byte, so the bytes already held must go.
            buffer->clear();
            bool ok = false;
            const qint64 length = exchange->header("Content-Length").toLongLong(&ok);
            if (!total && ok && length >= 0) total = length;
        }

        // One allocation for a body of known size, so it is never copied while it grows.
        if (total && *total > buffer->size() && *total <= kLargestReservation) buffer->reserve(*total);
        bool idle = false;
        while (true) {
            // A new timer on each pass limits the wait for one chunk, not the whole download.
            auto idleTimer = self->timers->singleShot(options.idleTimeoutMs, [&idle, raw] {
                idle = true;
                raw->abort();
            });
            std::optional<QByteArray> chunk;
            try {
                chunk = co_await exchange->read();
            } catch (const HttpError&) {
                if (cancel->isCancelled()) throw cancelledFailure();
                if (idle) throw timeoutFailure();
                throw networkFailure();
            }
            // The end of the body is not compared with `expectedSize`; the caller has to check
            // that the file is complete.
            if (!chunk) break;
            // Tested before appending, so the excess chunk never enters the buffer.
            if (options.expectedSize && buffer->size() + chunk->size() > *options.expectedSize) {
                exchange->abort();
                throw badFileFailure();
            }
            buffer->append(*chunk);
            if (options.onProgress) options.onProgress(buffer->size(), total);
        }
    }
};

QCoro::Task<> ApiClient::downloadRanged(const QString& path, std::shared_ptr<QByteArray> buffer,
                                        ApiDownloadOptions options) {
    return ApiDownload::run(impl_, path, std::move(buffer), std::move(options));
}

}  // namespace orvel::data
