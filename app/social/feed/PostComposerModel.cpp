/*
 * Keeps the draft of a post and runs its two slow jobs, picking photos and publishing, as spawned
 * coroutines. These are static and hold the model through a QPointer, because it may be destroyed
 * while they wait; after an await they test the pointer before touching the model. `picking_`
 * stops a second pick, while `sending_` stops picks, removals and a second publish.
 */
#include "social/feed/PostComposerModel.h"

#include <QPointer>

#include "chats/conversation/AttachmentSource.h"
#include "core/async/Spawn.h"
#include "core/text/AppStrings.h"
#include "data/net/ApiException.h"
#include "social/feed/FeedProviders.h"
#include "social/feed/FeedTexts.h"

namespace orvel::social {

struct ComposerSteps {
    static QCoro::Task<> pick(QPointer<PostComposerModel> self, std::shared_ptr<chats::AttachmentSource> source) {
        std::vector<chats::PickedFile> files = co_await source->pickFiles();
        for (chats::PickedFile& file : files) {
            if (!self) co_return;
            // Checked for each file against the current list, which includes earlier picks: with 8
            // photos held and 5 usable ones picked, two are added and the third sets the error.
            if (int(self->photos_.size()) >= kMaxPostPhotos) {
                self->error_ = uiText(feed_texts::tooManyPhotos);
                break;
            }
            std::optional<chats::PickedFile> prepared = co_await source->preparePhoto(file);
            if (!self) co_return;
            // Without a prepared version the file is used as picked. One with no bytes is left
            // out.
            chats::PickedFile chosen = prepared ? std::move(*prepared) : std::move(file);
            if (!chosen.bytes.isEmpty()) self->photos_.push_back({chosen.name, std::move(chosen.bytes)});
        }
        if (!self) co_return;
        self->picking_ = false;
        emit self->changed();
    }

    // Text and photos are taken by value, so they stay in the coroutine frame and the request does
    // not depend on the model being alive.
    static QCoro::Task<> send(QPointer<PostComposerModel> self, std::shared_ptr<FeedApi> api, QString text,
                              std::vector<PostPhoto> photos) {
        try {
            co_await api->publishPost(text, std::move(photos));
        } catch (const data::ApiException& e) {
            if (!self) co_return;
            // The draft is left as it was, so the same post can be published again.
            self->sending_ = false;
            self->error_ = data::apiErrorText(e, AppStrings::current().localeName());
            emit self->changed();
            co_return;
        }
        if (!self) co_return;
        // Cleared before the signals, so a handler of `published` finds the model idle.
        self->sending_ = false;
        emit self->changed();
        emit self->published();
    }
};

void PostComposerModel::setText(const QString& text) {
    const QString limited = text.left(kMaxPostText);
    if (limited == text_) return;
    text_ = limited;
    emit textChanged();
}

QStringList PostComposerModel::photoNames() const {
    QStringList out;
    for (const PostPhoto& p : photos_) out << p.name;
    return out;
}

QVariantMap PostComposerModel::texts() const {
    namespace t = feed_texts;
    return {{QStringLiteral("hint"), uiText(t::whatsNew)},
            {QStringLiteral("photo"), uiText(t::photo)},
            {QStringLiteral("publish"), uiText(t::publish)}};
}

void PostComposerModel::pickPhotos() {
    if (sending_ || picking_ || !container()) return;
    std::shared_ptr<chats::AttachmentSource> source = container()->read(chats::attachmentSourceProvider);
    if (!source) return;
    // No `changed` here, as this flag is not exposed to QML.
    picking_ = true;
    spawn(ComposerSteps::pick(QPointer<PostComposerModel>(this), std::move(source)), QStringLiteral("social.composer"));
}

void PostComposerModel::removePhoto(int index) {
    // The publish walks its own copy of the photos, so removing one while sending changes nothing sent.
    if (sending_ || index < 0 || index >= int(photos_.size())) return;
    photos_.erase(photos_.begin() + index);
    emit changed();
}

void PostComposerModel::publish() {
    if (sending_ || !container()) return;
    // Trims a copy and leaves the draft alone. A blank text is still sent if there is at least one
    // photo.
    const QString text = text_.trimmed();
    if (text.isEmpty() && photos_.empty()) return;
    std::shared_ptr<FeedApi> api = container()->read(feedApiProvider);
    if (!api) return;
    sending_ = true;
    error_.clear();
    emit changed();
    spawn(ComposerSteps::send(QPointer<PostComposerModel>(this), std::move(api), text, photos_),
          QStringLiteral("social.composer"));
}

}  // namespace orvel::social
