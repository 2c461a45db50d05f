/*
 * Connects the media area to the chats and account areas. It registers two QML components by name,
 * for sent attachments and for picked files, and installs two factories: one builds the chat's
 * file sender, the other the access to cached media. Both factories take their cache from the same
 * provider, so they work on the same stored bytes.
 */
#include "media/MediaArea.h"

#include "chats/conversation/AttachmentSource.h"
#include "chats/conversation/FileHandoff.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "core/screens/ScreenRegistry.h"
#include "media/api/MediaProviders.h"
#include "media/cache/MediaCacheStore.h"
#include "media/cache/OwnFiles.h"
#include "media/send/MediaFileSender.h"

namespace orvel::media {

void installMediaArea(AreaInstall&) {
    // What the chats' message rows show for an attachment.
    ScreenRegistry::instance().registerScreen(QStringLiteral("MessageAttachmentView"),
                                              {QStringLiteral("Orvel.Media"), QStringLiteral("MessageAttachmentView")});
    // The tiles of the files the send sheet confirms.
    ScreenRegistry::instance().registerScreen(QStringLiteral("PickedFileTile"),
                                              {QStringLiteral("Orvel.Media"), QStringLiteral("PickedFileTile")});
    chats::installChatFileSender([](Ref& ref) -> std::shared_ptr<chats::ChatFileSender> {
        ProviderContainer* container = &ref.container();
        MediaFileSender::Services services;
        // A function rather than a value: the sender asks the container for the repository when it
        // needs it, so the container has to outlive the sender.
        services.repository = [container] { return container->readFuture(chats::chatRepositoryProvider); };
        // The API is watched, while the cache, reader, source and own files are read once as the
        // sender is built.
        services.api = ref.watch(mediaApiProvider);
        services.cache = ref.read(mediaBytesCacheProvider);
        services.reader = ref.read(fileReaderProvider);
        services.source = ref.read(chats::attachmentSourceProvider);
        services.ownFiles = ref.read(ownFilesProvider);
        return std::make_shared<MediaFileSender>(std::move(services));
    });
    account::installMediaCacheAccess([](Ref& ref) -> std::shared_ptr<account::MediaCacheAccess> {
        return std::make_shared<MediaCacheStore>(ref.read(mediaBytesCacheProvider), chats::shareFolderPath());
    });
}

}  // namespace orvel::media
