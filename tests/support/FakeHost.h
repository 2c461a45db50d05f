#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>

#include "orvel/engine/BinaryMessenger.h"
#include "orvel/engine/MethodChannel.h"

namespace orvel::test {

// A scripted host side of one method channel: answers each method as told and records every call.
class FakeHost {
public:
    // How the host answers a method: a value, an error, "not implemented", or never.
    struct Answer {
        enum class Kind { Value, Error, NotImplemented, Never };
        Kind kind = Kind::Value;
        engine::EncodableValue value;
        QString errorCode;

        static Answer of(engine::EncodableValue v) { return {Kind::Value, std::move(v), {}}; }
        static Answer error(QString code) { return {Kind::Error, {}, std::move(code)}; }
        static Answer notImplemented() { return {Kind::NotImplemented, {}, {}}; }
        static Answer never() { return {Kind::Never, {}, {}}; }
        // The bytes of a red 3 × 2 BMP file, as the host hands over a copied picture.
        static Answer clipboardPicture();
    };
    using Script = std::function<Answer(const engine::MethodCall& call)>;

    FakeHost(engine::EngineMessenger& messenger, const QString& channel);

    // Answers for one method; unscripted methods answer "not implemented".
    void on(const QString& method, Answer answer);
    void on(const QString& method, Script script);

    const QList<engine::MethodCall>& calls() const { return calls_; }
    QStringList methods() const;
    // Sends a call to the application end and waits for its answer.
    engine::EncodableValue callApp(const QString& method, engine::EncodableValue arguments = {});
    engine::MethodChannel& channel() { return *channel_; }

private:
    std::unique_ptr<engine::MethodChannel> channel_;
    QMap<QString, Script> scripts_;
    QList<engine::MethodCall> calls_;
    std::vector<std::unique_ptr<engine::MethodResult>> unanswered_;
};

}  // namespace orvel::test
