#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/providers/Providers.h"

namespace orvel {

class DesktopEventHub;

// A file as the user picked or pasted it: the name to show and derive the kind from, and its bytes.
struct PickedFile {
    QString name;
    QByteArray bytes;
    friend bool operator==(const PickedFile&, const PickedFile&) = default;
};

// The platform's files as the chats reach them: clipboard files and picture, picking, photo
// preparation. On the desktop every call goes to the host over "orvel/desktop"; a missing or
// failing host counts as an empty clipboard or an empty choice.
class AttachmentSource {
public:
    explicit AttachmentSource(std::shared_ptr<DesktopEventHub> hub);
    virtual ~AttachmentSource() = default;

    // The non-empty texts among the first 20 paths the host has on its clipboard.
    virtual QCoro::Task<QStringList> clipboardFiles();
    // The clipboard picture as PNG (first frame), or none when there is none or it cannot be decoded.
    virtual QCoro::Task<std::optional<QByteArray>> clipboardImage();
    // No picker of its own in this edition.
    virtual QCoro::Task<std::vector<PickedFile>> pickFiles() { co_return {}; }
    // Photos are sent as they are.
    virtual QCoro::Task<std::optional<PickedFile>> preparePhoto(PickedFile) { co_return std::nullopt; }

private:
    std::shared_ptr<DesktopEventHub> hub_;
};

// Decodes an image and encodes its first frame again as PNG; none when either step fails.
std::optional<QByteArray> reencodeAsPng(const QByteArray& image);

// One per application, over the desktop channel client.
extern const Provider<std::shared_ptr<AttachmentSource>> attachmentSourceProvider;

}  // namespace orvel
