/*
 * Defines the providers behind the chat list's search, folder and archive state, and derives the
 * set of verified contact ids from the repository's contact watch.
 */
#include "chats/list/ChatListState.h"

#include "chats/repository/RepositoryStreams.h"

namespace orvel::chats {

const NotifierProvider<ChatSearchQuery> chatSearchQueryProvider(QStringLiteral("chatSearchQueryProvider"));
const NotifierProvider<CurrentChatFolder> currentChatFolderProvider(QStringLiteral("currentChatFolderProvider"));
const NotifierProvider<ArchiveExpanded> archiveExpandedProvider(QStringLiteral("archiveExpandedProvider"));

const data::StreamProvider<QSet<QString>> verifiedContactIdsProvider(
    QStringLiteral("verifiedContactIdsProvider"), [](Ref& ref, data::StreamSink<QSet<QString>> sink) {
        return followRepository(ref, sink, [](ChatRepository& repo, const data::StreamSink<QSet<QString>>& out) {
            return repo.watchContacts(
                [out](const std::vector<Contact>& contacts) {
                    // The set is built afresh on each update, so a contact that lost its flag or
                    // vanished drops out without a separate removal.
                    QSet<QString> ids;
                    for (const Contact& c : contacts)
                        if (c.verified) ids.insert(c.id);
                    out.data(std::move(ids));
                },
                [out](std::exception_ptr e) { out.error(e); });
        });
    });

}  // namespace orvel::chats
