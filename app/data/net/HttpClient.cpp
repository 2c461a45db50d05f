/*
 * Looks up and replaces headers in a plain list, ignoring case, and supplies an exchange that
 * reports an error without a network request.
 */
#include "data/net/HttpClient.h"

namespace orvel::data {

void setHttpHeader(HttpHeaders& headers, const QByteArray& name, const QByteArray& value) {
    for (auto& [key, existing] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            // The new spelling of the name is kept too; the entry stays at its place in the list.
            key = name;
            existing = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray httpHeader(const HttpHeaders& headers, const QByteArray& name) {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

namespace {

class FailedExchange final : public HttpExchange {
public:
    explicit FailedExchange(HttpError error) : error_(std::move(error)) {}
    QCoro::Task<> head() override {
        // The co_return after the throw makes this a coroutine, so the error is stored in the task
        // and surfaces when it is awaited, not when head() is called.
        throw error_;
        co_return;
    }
    int status() const override { return 0; }
    QByteArray header(const QByteArray&) const override { return {}; }
    QCoro::Task<std::optional<QByteArray>> read() override {
        throw error_;
        co_return std::nullopt;
    }
    void abort() override {}

private:
    HttpError error_;
};

}  // namespace

std::unique_ptr<HttpExchange> failedHttpExchange(HttpError error) {
    return std::make_unique<FailedExchange>(std::move(error));
}

}  // namespace orvel::data
