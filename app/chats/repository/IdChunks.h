#pragma once

#include <QString>
#include <QStringList>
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

// The most message-id bytes one receipt names.
inline constexpr qsizetype kReceiptIdBytes = 6 * 1024;

// `ids` in order, cut into lists whose ids hold at most kReceiptIdBytes of UTF-8 (with their
// quotes and commas) each; an id longer than that goes alone.
inline std::vector<QStringList> receiptChunks(const QStringList& ids) {
    std::vector<QStringList> out;
    qsizetype bytes = 0;
    for (const QString& id : ids) {
        const qsizetype size = id.toUtf8().size() + 3;
        if (out.empty() || (bytes + size > kReceiptIdBytes && !out.back().isEmpty())) {
            out.emplace_back();
            bytes = 0;
        }
        out.back().append(id);
        bytes += size;
    }
    return out;
}

}  // namespace orvel::chats
