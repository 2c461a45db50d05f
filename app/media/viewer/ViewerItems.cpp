/*
 * Turns a chat's loaded messages into viewer pages in one pass that keeps their order, then looks
 * up which page was tapped. If no message qualifies, the tapped attachment becomes the only page.
 */
#include "media/viewer/ViewerItems.h"

#include "media/MediaTexts.h"

namespace orvel::media {

namespace {

bool visual(const QString& kind) { return kind == u"photo" || kind == u"video"; }

}  // namespace

Gallery attachmentGallery(const data::Attachment& attachment, const QString& chatId, const QString& messageId,
                          const std::vector<data::ChatMessage>& messages, const QString& selfId,
                          const std::vector<chats::Contact>& contacts) {
    Gallery gallery;
    const bool wantVisual = visual(attachment.kind);
    for (const data::ChatMessage& m : messages) {
        if (!m.attachment || m.attachment->privateOptions) continue;
        // A tapped photo or video keeps both kinds; anything else keeps messages with the same
        // attachment id, so a file sent twice gives two pages.
        if (wantVisual ? !visual(m.attachment->kind) : m.attachment->id != attachment.id) continue;
        QString author;
        if (m.authorId == selfId) {
            author = ruEn("Вы", "You");
        } else {
            // An author missing from the contacts leaves the label empty, and the viewer's title
            // then falls back to the file name.
            for (const chats::Contact& c : contacts) {
                if (c.id == m.authorId) {
                    author = c.name;
                    break;
                }
            }
        }
        gallery.items.push_back({*m.attachment, m.body, author, m.sentAt.toQDateTime(), m.chatId, m.id});
    }
    if (gallery.items.empty()) {
        gallery.items.push_back({attachment, QString(), QString(), std::nullopt, chatId, messageId});
        return gallery;
    }
    for (size_t i = 0; i < gallery.items.size(); ++i) {
        // Both ids must match, since one attachment can sit in several messages. Without a match
        // the index stays 0.
        if (gallery.items[i].attachment.id == attachment.id && gallery.items[i].messageId == messageId) {
            gallery.index = static_cast<int>(i);
            break;
        }
    }
    return gallery;
}

}  // namespace orvel::media
