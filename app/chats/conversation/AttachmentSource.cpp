#include "chats/conversation/AttachmentSource.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include "chats/ChatsLog.h"
#include "foundation/async/Spawn.h"
#include "foundation/desktop/DesktopEventHub.h"
#include "foundation/desktop/DesktopProviders.h"

namespace orvel {

AttachmentSource::AttachmentSource(std::shared_ptr<DesktopEventHub> hub) : hub_(std::move(hub)) {}

QCoro::Task<QStringList> AttachmentSource::clipboardFiles() {
    if (!hub_) co_return {};
    try {
        const auto reply = co_await hub_->invokeDesktop(QStringLiteral("clipboardFiles"));
        co_return reply ? DesktopEventHub::pathsFrom(*reply) : QStringList();
    } catch (...) {
        qCInfo(lcChats) << "clipboard files unavailable:" << describeError(std::current_exception());
        co_return {};
    }
}

QCoro::Task<std::optional<QByteArray>> AttachmentSource::clipboardImage() {
    if (!hub_) co_return std::nullopt;
    std::optional<engine::EncodableValue> reply;
    try {
        reply = co_await hub_->invokeDesktop(QStringLiteral("clipboardImage"));
    } catch (...) {
        qCInfo(lcChats) << "clipboard picture unavailable:" << describeError(std::current_exception());
        co_return std::nullopt;
    }
    if (!reply) co_return std::nullopt;
    const auto* bytes = reply->getIf<std::vector<uint8_t>>();
    if (!bytes || bytes->empty()) co_return std::nullopt;
    co_return reencodeAsPng(QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())));
}

std::optional<QByteArray> reencodeAsPng(const QByteArray& image) {
    QBuffer input;
    input.setData(image);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    const QImage frame = reader.read();
    if (frame.isNull()) return std::nullopt;
    QByteArray png;
    QBuffer output(&png);
    output.open(QIODevice::WriteOnly);
    if (!frame.save(&output, "PNG") || png.isEmpty()) return std::nullopt;
    return png;
}

const Provider<std::shared_ptr<AttachmentSource>> attachmentSourceProvider(
    "attachmentSourceProvider",
    [](Ref& ref) { return std::make_shared<AttachmentSource>(ref.read(desktopEventHubProvider)); });

}  // namespace orvel
