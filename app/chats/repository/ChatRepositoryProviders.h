#pragma once

#include <memory>
#include <vector>

#include "chats/repository/ChatRepository.h"
#include "chats/repository/ChatRepositoryOpener.h"
#include "chats/repository/MessageWindowSize.h"
#include "core/providers/Providers.h"
#include "data/store/Handoff.h"
#include "data/store/StreamProvider.h"

namespace orvel::chats {

// The function that opens a user's repository (tests replace it).
extern const Provider<ChatRepositoryOpener> chatRepositoryOpenerProvider;

// Moves the current user's database file aside when it cannot be opened (tests replace it).
extern const Provider<ChatStoreSetAside> chatStoreSetAsideProvider;

// The way on from a database file that cannot be opened: closes the current repository, moves the
// file aside (renamed, never deleted) and rebuilds the repository over a new empty file with the
// stored key. Answers the path the file was moved to.
QCoro::Task<QString> setChatStoreAside(ProviderContainer& container);

// The current user's repository over their own encrypted database ("me" without an identity).
// Rebuilt when the identity or the main API client changes; each build offers its repository to the
// handoff and withdraws and closes it (streams, then database) when disposed.
extern const FutureProvider<std::shared_ptr<ChatRepository>> chatRepositoryProvider;

// The current repository for whoever delivers into it (the realtime client); one per container,
// never rebuilt, so a rebuilt repository replaces the old one there.
extern const Provider<std::shared_ptr<data::Handoff<ChatRepository>>> chatRepositoryHandoffProvider;

// Rows waiting in the outbox, once the repository is there; again after every change of the table.
extern const data::StreamProvider<qint64> outboxCountProvider;
// How far back a chat's shown messages reach; kept while its messages are watched.
extern const ProviderFamily<std::shared_ptr<MessageWindowSize>, QString> messageWindowSizeProvider;
// A chat's newest messages in sending order, as many as its window size asks for, once the
// repository is there; reads again when the size changes (keeping the last window meanwhile) and
// restarts with a rebuilt repository. Disposed when nothing watches it, so closed chats stop
// re-running their query.
extern const data::StreamProviderFamily<data::ChatMessageWindow, QString> chatMessagesProvider;

}  // namespace orvel::chats
