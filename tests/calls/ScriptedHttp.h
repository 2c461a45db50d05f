/*
 * Plays an HTTP service in memory, so that code under test sends real requests and gets scripted
 * answers without a network. The client from client() records a request when it starts; the
 * exchange then finds the answer by method and path in head() and hands out its body in read(), so
 * head() has to run first. Clients and exchanges refer back to the one ScriptedHttp, which must
 * outlive them.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "data/net/HttpClient.h"
#include "data/realtime/Completer.h"

namespace orvel::test {

// The calls service played in memory: answers by method and path, records every request, and can
// hold an answer until the test lets it go.
class ScriptedHttp {
public:
    using Json = nlohmann::ordered_json;
    struct Answer {
        int status = 200;
        QByteArray body;
        static Answer json(int status, const Json& body) { return {status, QByteArray::fromStdString(body.dump())}; }
    };
    using Handler = std::function<Answer(const data::HttpRequest&)>;

    void route(const QByteArray& method, const QString& path, Handler handler) {
        // A second route for the same method and path replaces the first, so a test can change an
        // answer midway.
        routes_[{method, path}] = std::move(handler);
    }
    void route(const QByteArray& method, const QString& path, Answer answer) {
        route(method, path, [answer](const data::HttpRequest&) { return answer; });
    }
    // Answers of this path wait for release().
    void hold(const QString& path) { held_ = path; }
    // The path and the list are emptied before the gates complete, so code that resumes and asks
    // the same path again is neither held nor added to the list being walked.
    void release() {
        held_.clear();
        for (data::Completer<void>& gate : std::exchange(gates_, {})) gate.complete();
    }

    const QList<data::HttpRequest>& requests() const { return requests_; }
    QList<data::HttpRequest> requestsTo(const QByteArray& method, const QString& path) const {
        QList<data::HttpRequest> out;
        for (const data::HttpRequest& r : requests_)
            if (r.method == method && r.url.path() == path) out << r;
        return out;
    }

    std::unique_ptr<data::HttpClient> client();

private:
    friend class ScriptedExchange;
    std::map<std::pair<QByteArray, QString>, Handler> routes_;
    QList<data::HttpRequest> requests_;
    QString held_;
    std::vector<data::Completer<void>> gates_;
    friend class ScriptedClient;
};

class ScriptedExchange final : public data::HttpExchange {
public:
    ScriptedExchange(ScriptedHttp& http, data::HttpRequest request) : http_(http), request_(std::move(request)) {}
    QCoro::Task<> head() override {
        // The request is already recorded while it waits here. The route is looked up after the
        // wait, so a handler runs at release and sees the routes of that moment.
        if (request_.url.path() == http_.held_) {
            data::Completer<void> gate;
            http_.gates_.push_back(gate);
            co_await gate.future();
        }
        const auto it = http_.routes_.find({request_.method, request_.url.path()});
        answer_ = it == http_.routes_.end() ? ScriptedHttp::Answer::json(404, {{"error", "not_found"}})
                                            : it->second(request_);
        co_return;
    }
    int status() const override { return answer_.status; }
    QByteArray header(const QByteArray&) const override { return {}; }
    QCoro::Task<std::optional<QByteArray>> read() override {
        // The whole body comes as one piece, even when it is empty, and the next read reports the
        // end.
        if (done_) co_return std::nullopt;
        done_ = true;
        co_return answer_.body;
    }
    void abort() override {}

private:
    ScriptedHttp& http_;
    data::HttpRequest request_;
    ScriptedHttp::Answer answer_;
    bool done_ = false;
};

class ScriptedClient final : public data::HttpClient {
public:
    explicit ScriptedClient(ScriptedHttp& http) : http_(http) {}
    std::unique_ptr<data::HttpExchange> start(data::HttpRequest request) override {
        http_.requests_ << request;
        return std::make_unique<ScriptedExchange>(http_, std::move(request));
    }
    void close() override {}

private:
    ScriptedHttp& http_;
};

inline std::unique_ptr<data::HttpClient> ScriptedHttp::client() { return std::make_unique<ScriptedClient>(*this); }

}  // namespace orvel::test
