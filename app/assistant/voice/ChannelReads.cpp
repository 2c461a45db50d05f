/*
 * Helpers for talking to the platform side: one makes a call whose missing handler counts as no
 * answer, the other flattens a loosely typed value to text.
 */
#include "assistant/voice/ChannelReads.h"

#include "orvel/engine/MethodChannel.h"

namespace orvel::assistant {

QCoro::Task<std::optional<engine::EncodableValue>> callIgnoringMissing(engine::MethodChannel* channel, QString method,
                                                                       engine::EncodableValue arguments) {
    if (!channel) co_return std::nullopt;
    co_return co_await channel->invokeIfHandled(std::move(method), std::move(arguments));
}

QString textOf(const engine::EncodableValue& value) {
    if (const auto text = value.asString()) return *text;
    if (const auto number = value.asInt()) return QString::number(*number);
    // QString::number keeps six significant digits by default, so 0.1234567 reads "0.123457".
    if (const double* real = value.getIf<double>()) return QString::number(*real);
    if (const auto flag = value.asBool()) return *flag ? QStringLiteral("true") : QStringLiteral("false");
    // Null, lists and maps end here.
    return {};
}

}  // namespace orvel::assistant
