#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>
#include <vector>

#include "chats/conversation/FileHandoff.h"
#include "core/providers/Providers.h"

namespace orvel {
class DesktopEventHub;
}

namespace orvel::chats {

// A file as the user picked or pasted it: the name to show and derive the kind from, and its bytes.
struct PickedFile {
    QString name;
    QByteArray bytes;
    friend bool operator==(const PickedFile&, const PickedFile&) = default;
};

// The platform's files as the chats reach them: clipboard files and picture, picking, photo
// preparation, opening targets and files with other programs, saving into Downloads. On the desktop
// every call goes to the host over "orvel/desktop"; a missing or failing host counts as an empty
// clipboard, an empty choice or a refused open.
class AttachmentSource {
public:
    explicit AttachmentSource(std::shared_ptr<DesktopEventHub> hub, FilePlaces places = FilePlaces::system());
    virtual ~AttachmentSource() = default;

    // The non-empty texts among the first 20 paths the host has on its clipboard.
    virtual QCoro::Task<QStringList> clipboardFiles();
    // The clipboard picture as PNG (first frame), or none when there is none or it cannot be decoded.
    virtual QCoro::Task<std::optional<QByteArray>> clipboardImage();
    // No picker of its own in this edition.
    virtual QCoro::Task<std::vector<PickedFile>> pickFiles() { co_return {}; }
    // Photos are sent as they are.
    virtual QCoro::Task<std::optional<PickedFile>> preparePhoto(PickedFile) { co_return std::nullopt; }

    // Asks the host to open an http, https, mailto or tel target; whether it did. Other schemes are
    // refused without asking.
    virtual QCoro::Task<bool> openEntityTarget(QUrl uri);
    // Copies the file to the share folder, marks it as coming from the internet and offers it to the
    // system's open-with choice; whether the system accepted. Programs and shortcuts are refused
    // before anything is written, and so is any type not known to be a document, media or an
    // archive unless the user was asked first (`asked`).
    virtual QCoro::Task<bool> openExternally(QString name, QByteArray bytes, bool asked = false);
    // Saves the file into Downloads under a free name, marks it and shows it in the file manager; the
    // folder's display name, or none when it could not be saved.
    virtual QCoro::Task<std::optional<QString>> storeInDownloads(QString name, QByteArray bytes);

private:
    std::shared_ptr<DesktopEventHub> hub_;
    FilePlaces places_;
};

// Whether a target may be handed to the host: its scheme is http, https, mailto or tel.
bool isOpenableTarget(const QUrl& uri);

// Decodes an image and encodes its first frame again as PNG; none when either step fails.
std::optional<QByteArray> reencodeAsPng(const QByteArray& image);

// One per application, over the desktop channel client.
extern const Provider<std::shared_ptr<AttachmentSource>> attachmentSourceProvider;

}  // namespace orvel::chats
