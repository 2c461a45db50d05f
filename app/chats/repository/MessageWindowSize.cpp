/*
 * Tracks how many messages to load, in whole pages, and notifies subscribers when that number
 * changes.
 */
#include "chats/repository/MessageWindowSize.h"

#include <algorithm>

namespace orvel::chats {

bool MessageWindowSize::reach(int count) {
    // A count of 250 gives 3 pages, so 300; a smaller count than the current size changes nothing.
    const int pages = std::max(1, (count + kPage - 1) / kPage);
    if (pages * kPage <= size_) return false;
    size_ = pages * kPage;
    changed();
    return true;
}

void MessageWindowSize::shrink() {
    if (size_ == kPage) return;
    size_ = kPage;
    changed();
}

std::shared_ptr<void> MessageWindowSize::subscribe(std::function<void()> onChange) {
    auto listener = std::make_shared<std::function<void()>>(std::move(onChange));
    std::erase_if(listeners_, [](const auto& weak) { return weak.expired(); });
    listeners_.push_back(listener);
    return listener;
}

void MessageWindowSize::changed() {
    // Iterates over a copy, since a callback may subscribe and alter listeners_.
    const auto listeners = listeners_;
    for (const auto& weak : listeners)
        if (auto listener = weak.lock()) (*listener)();
}

}  // namespace orvel::chats
