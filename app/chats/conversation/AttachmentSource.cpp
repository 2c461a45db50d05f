/*
 * Carries files, pictures and links between a conversation and the desktop host: it reads the
 * clipboard, opens links and files, and stores downloads. Host calls go through the event hub by
 * method name, and a missing hub, an absent reply or an exception ends as an empty result or
 * false, so callers need not catch host errors. A file's bytes are first written to disk and
 * marked as downloaded from the internet, and only then is the path given to the host.
 */
#include "chats/conversation/AttachmentSource.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include "chats/ChatsLog.h"
#include "chats/conversation/ConversationTexts.h"
#include "core/async/Clock.h"
#include "core/async/Spawn.h"
#include "core/host/DesktopEventHub.h"
#include "core/host/DesktopProviders.h"
#include "core/text/AppStrings.h"
#include "data/store/Attachment.h"

namespace orvel::chats {

AttachmentSource::AttachmentSource(std::shared_ptr<DesktopEventHub> hub, FilePlaces places)
    : hub_(std::move(hub)), places_(std::move(places)) {}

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
    // A reply of another type or without bytes counts as no picture, the same as no reply.
    const auto* bytes = reply->getIf<std::vector<uint8_t>>();
    if (!bytes || bytes->empty()) co_return std::nullopt;
    // QByteArray copies the bytes here, so the picture does not depend on the reply staying alive.
    co_return reencodeAsPng(QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())));
}

// Only web, mail and phone links pass; a file: link or an application's own scheme is refused
// before the host hears of it.
bool isOpenableTarget(const QUrl& uri) {
    const QString scheme = uri.scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto" || scheme == u"tel";
}

namespace {

// The host's boolean answer to a call with one text argument; false when there is none.
QCoro::Task<bool> askHost(std::shared_ptr<DesktopEventHub> hub, QString method, QString key, QString value) {
    // The parameters are taken by value because the coroutine may resume after the caller's own
    // variables are gone.
    if (!hub) co_return false;
    engine::EncodableValue arguments =
        engine::EncodableMap{{engine::EncodableValue(key), engine::EncodableValue(value)}};
    try {
        const auto reply = co_await hub->invokeDesktop(method, std::move(arguments));
        // A reply that is not a boolean counts as false.
        co_return reply && reply->asBool().value_or(false);
    } catch (...) {
        qCInfo(lcChats) << "desktop" << method << "failed:" << describeError(std::current_exception());
        co_return false;
    }
}

// Drops the answer so that the call can be spawned without anyone waiting for it; failures are
// still logged by askHost.
QCoro::Task<> tellHost(std::shared_ptr<DesktopEventHub> hub, QString method, QString key, QString value) {
    co_await askHost(std::move(hub), std::move(method), std::move(key), std::move(value));
}

}  // namespace

QCoro::Task<bool> AttachmentSource::openEntityTarget(QUrl uri) {
    if (!isOpenableTarget(uri)) co_return false;
    // Full encoding gives the host plain ASCII, with spaces and non-Latin letters escaped.
    co_return co_await askHost(hub_, QStringLiteral("open"), QStringLiteral("target"),
                               uri.toString(QUrl::FullyEncoded));
}

QCoro::Task<bool> AttachmentSource::openExternally(QString name, QByteArray bytes, bool asked) {
    // Comes before the check of asked, so a program or shortcut is refused even when the user has
    // agreed.
    if (isProgramOrShortcut(name)) co_return false;
    // Types that open without asking pass at once; others need a second call with asked set to
    // true. The caller gets the same false as for a failed opening.
    if (!asked && !opensWithoutAsking(name)) {
        qCInfo(lcChats) << "a file of a type not known to open safely waits for the user's answer";
        co_return false;
    }
    // A clock given in places_ replaces the system clock for the time passed to the copy.
    const QDateTime now = (places_.clock ? *places_.clock : systemClock()).now();
    const std::optional<QString> copy = copyToShareFolder(places_.shareFolder, name, bytes, now);
    if (!copy) co_return false;
    // Marked before the host opens it, so that the system and the opening program can already see
    // where the file came from.
    markDownloadedFromInternet(*copy);
    co_return co_await askHost(hub_, QStringLiteral("openWith"), QStringLiteral("path"), *copy);
}

QCoro::Task<std::optional<QString>> AttachmentSource::storeInDownloads(QString name, QByteArray bytes) {
    const QString folder = places_.downloadsFolder ? places_.downloadsFolder() : QString();
    // The name is sanitized before it becomes part of a path. The stored file's name may differ
    // from the given one, so the later steps use the returned path.
    const std::optional<QString> path = writeUniqueDownload(folder, data::sanitizeFileName(name), bytes);
    if (!path) co_return std::nullopt;
    markDownloadedFromInternet(*path);
    // The host selects the file in a file-manager window; its answer does not matter.
    spawn(tellHost(hub_, QStringLiteral("reveal"), QStringLiteral("path"), *path), QStringLiteral("reveal download"));
    // The result is the folder's display text, not a path, and it is returned even if the file
    // manager fails to open; nullopt means that nothing was stored.
    co_return uiText(conversation_texts::downloadsFolder);
}

std::optional<QByteArray> reencodeAsPng(const QByteArray& image) {
    QBuffer input;
    input.setData(image);
    input.open(QIODevice::ReadOnly);
    // The reader detects the format from the bytes, and bytes it can't decode give nullopt. It is
    // read once, so an animated picture keeps only its first frame.
    QImageReader reader(&input);
    const QImage frame = reader.read();
    if (frame.isNull()) return std::nullopt;
    QByteArray png;
    QBuffer output(&png);
    output.open(QIODevice::WriteOnly);
    if (!frame.save(&output, "PNG") || png.isEmpty()) return std::nullopt;
    return png;
}

const Provider<std::shared_ptr<AttachmentSource>> attachmentSourceProvider("attachmentSourceProvider", [](Ref& ref) {
    // Only the hub is passed, so the file places keep the constructor's default.
    return std::make_shared<AttachmentSource>(ref.read(desktopEventHubProvider));
});

}  // namespace orvel::chats
