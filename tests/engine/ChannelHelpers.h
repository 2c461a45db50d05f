#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "orvel/engine/BinaryMessenger.h"
#include "orvel/engine/MethodChannel.h"
#include "support/FakeTime.h"

namespace orvel::engine::test {

// What one awaited invoke() ended with.
struct Outcome {
    bool done = false;
    EncodableValue value;
    std::exception_ptr error;

    // The exception it failed with, when it is an E.
    template <class E>
    std::optional<E> failure() const {
        if (!error) return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E& e) {
            return e;
        } catch (...) {}
        return std::nullopt;
    }
};

inline QCoro::Task<void> awaitInto(QCoro::Task<EncodableValue> task, std::shared_ptr<Outcome> out) {
    try {
        out->value = co_await std::move(task);
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
}

// Starts a call; the outcome fills in from the event loop.
inline std::shared_ptr<Outcome> startCall(MethodChannel& channel, const QString& method, EncodableValue args = {}) {
    auto out = std::make_shared<Outcome>();
    awaitInto(channel.invoke(method, std::move(args)), out);
    return out;
}

inline std::shared_ptr<Outcome> callAndWait(MethodChannel& channel, const QString& method, EncodableValue args = {}) {
    auto out = startCall(channel, method, std::move(args));
    EXPECT_TRUE(orvel::test::spinUntil([&] { return out->done; })) << "no answer to " << method.toStdString();
    return out;
}

// Runs everything the messenger has queued so far: a round trip on an unused channel comes back
// only after every earlier delivery and reply.
inline void flush(BinaryMessenger* end) {
    bool back = false;
    end->send(QStringLiteral("test/flush"), QByteArray("x"), [&](const QByteArray&) { back = true; });
    EXPECT_TRUE(orvel::test::spinUntil([&] { return back; }));
}

}  // namespace orvel::engine::test
