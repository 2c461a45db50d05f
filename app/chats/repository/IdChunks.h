#pragma once

#include <QString>
#include <algorithm>
#include <vector>

namespace orvel::chats {

// Runs `fn` on consecutive slices of at most `size` ids, so an IN list stays below SQLite's limit on
// bound values (999 in 3.15) however many ids arrive.
template <class F>
void forIdChunks(const std::vector<QString>& ids, F&& fn, size_t size = 500) {
    for (size_t start = 0; start < ids.size(); start += size) {
        const size_t end = std::min(ids.size(), start + size);
        fn(std::vector<QString>(ids.begin() + qsizetype(start), ids.begin() + qsizetype(end)));
    }
}

}  // namespace orvel::chats
