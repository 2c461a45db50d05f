#pragma once

#include <memory>

#include "chats/repository/ChatRepositoryProviders.h"

namespace orvel::chats {

// The body of a stream provider that follows the current repository: loading while it opens, its
// failure, or what `start` (repository, sink) → a WatchHandle or what holds one streams from it. A rebuilt repository
// restarts the stream.
template <class T, class Start>
std::shared_ptr<void> followRepository(Ref& ref, const data::StreamSink<T>& sink, Start&& start) {
    const AsyncValue<std::shared_ptr<ChatRepository>> repository = ref.watch(chatRepositoryProvider);
    if (repository.hasError()) {
        sink.error(repository.error());
        return nullptr;
    }
    const std::shared_ptr<ChatRepository>* repo = repository.valueOrNull();
    if (!repo || !*repo) return nullptr;
    auto keep = start(**repo, sink);
    return std::make_shared<decltype(keep)>(std::move(keep));
}

}  // namespace orvel::chats
