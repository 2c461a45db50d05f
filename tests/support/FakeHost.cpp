/*
 * Plays the host end of a method channel from scripts keyed by method name. The handler installed
 * by the constructor looks the script up at each call, so on() can add or replace one between
 * calls. callApp() sends the other way over the same channel. The handler captures this, so the
 * object must not be moved.
 */
#include "support/FakeHost.h"

#include <QBuffer>
#include <QImage>
#include <QStringList>

#include "support/ChannelCall.h"

namespace orvel::test {

FakeHost::Answer FakeHost::Answer::clipboardPicture() {
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray bmp;
    QBuffer out(&bmp);
    out.open(QIODevice::WriteOnly);
    // A buffer has no file name to take the format from, so it is named here.
    picture.save(&out, "BMP");
    return of(std::vector<uint8_t>(bmp.begin(), bmp.end()));
}

FakeHost::FakeHost(engine::EngineMessenger& messenger, const QString& channel)
    : channel_(std::make_unique<engine::MethodChannel>(messenger.hostSide(), channel)) {
    channel_->setMethodCallHandler(
        [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            // Recorded before the script runs, so unscripted calls are listed too and a script
            // already finds its own call in calls().
            calls_.append(call);
            const auto it = scripts_.constFind(call.method);
            const Answer answer = it == scripts_.cend() ? Answer::notImplemented() : (*it)(call);
            switch (answer.kind) {
                case Answer::Kind::Value:
                    result->success(answer.value);
                    break;
                case Answer::Kind::Error:
                    result->error(answer.errorCode, QStringLiteral("refused by the fake host"));
                    break;
                case Answer::Kind::NotImplemented:
                    result->notImplemented();
                    break;
                case Answer::Kind::Never:
                    // Holds the result object until the host is destroyed, so the call stays open
                    // instead of its result being dropped here.
                    unanswered_.push_back(std::move(result));
                    break;
            }
        });
}

// Wraps the fixed answer in a script that returns a copy for each call.
void FakeHost::on(const QString& method, Answer answer) {
    scripts_.insert(method, [answer](const engine::MethodCall&) { return answer; });
}

void FakeHost::on(const QString& method, Script script) { scripts_.insert(method, std::move(script)); }

QStringList FakeHost::methods() const {
    QStringList out;
    for (const auto& call : calls_) out << call.method;
    return out;
}

// Only the value is passed on, so a failure or a timeout comes back as a default value.
engine::EncodableValue FakeHost::callApp(const QString& method, engine::EncodableValue arguments) {
    return callChannel(*channel_, method, arguments).value;
}

}  // namespace orvel::test
