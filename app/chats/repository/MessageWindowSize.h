#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace orvel::chats {

// How many of a chat's newest messages its screen reads: one page when it opens, a page more each
// time the view reaches the oldest loaded message, back to one page at the newest again. Whoever
// watches the chat's messages reads again with the new size.
class MessageWindowSize {
public:
    static constexpr int kPage = 100;

    int size() const { return size_; }
    // At least `count` messages, rounded up to whole pages; false when that is no change.
    bool reach(int count);
    // One page more.
    void widen() { reach(size_ + kPage); }
    // Back to one page.
    void shrink();
    // `onChange` runs after every change while the returned token is kept.
    [[nodiscard]] std::shared_ptr<void> subscribe(std::function<void()> onChange);

private:
    void changed();

    int size_ = kPage;
    std::vector<std::weak_ptr<std::function<void()>>> listeners_;
};

}  // namespace orvel::chats
