/*
 * Starts the contact watch inside followRepository, on the repository it hands over. Lists reach
 * the sink as data and exceptions as errors; both callbacks hold their own copy of the sink.
 */
#include "chats/conversation/ChatContacts.h"

#include "chats/repository/RepositoryStreams.h"

namespace orvel::chats {

using ContactList = std::vector<Contact>;

const data::StreamProvider<ContactList> chatContactsProvider(
    QStringLiteral("chatContactsProvider"), [](Ref& ref, data::StreamSink<ContactList> sink) {
        return followRepository(ref, sink, [](ChatRepository& repo, const data::StreamSink<ContactList>& out) {
            return repo.watchContacts([out](const ContactList& list) { out.data(list); },
                                      [out](std::exception_ptr e) { out.error(e); });
        });
    });

}  // namespace orvel::chats
