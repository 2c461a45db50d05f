/*
 * Turns a callback-based channel call into a blocking one by running the event loop until a
 * callback has fired or 90 seconds have passed, which leaves answers at 0.
 */
#include "support/ChannelCall.h"

#include <QCoreApplication>

#include "support/FakeTime.h"

namespace orvel::test {

ChannelReply callChannel(engine::MethodChannel& channel, const QString& method,
                         const engine::EncodableValue& arguments) {
    ChannelReply reply;
    channel.invokeMethod(
        method, arguments,
        [&reply](const engine::EncodableValue& value) {
            reply.value = value;
            ++reply.answers;
        },
        [&reply](std::exception_ptr error) {
            // Rethrown to sort the error by type, with the general handler last so that it cannot
            // take the two specific ones.
            try {
                std::rethrow_exception(error);
            } catch (const engine::MissingPluginException&) {
                reply.failure = QStringLiteral("not implemented");
            } catch (const engine::PlatformException& e) {
                reply.failure = e.code;
            } catch (const std::exception& e) {
                reply.failure = QString::fromUtf8(e.what());
            }
            ++reply.answers;
        });
    spinUntil([&reply] { return reply.answers > 0; }, 90000);
    // A second answer arriving in these passes raises answers to 2.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    return reply;
}

}  // namespace orvel::test
