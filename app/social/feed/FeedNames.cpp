/*
 * Fills the map of author names from the cheapest source first and answers lookups from it.
 * Contacts and the own profile need no request; only authors missing after them are asked for.
 */
#include "social/feed/FeedNames.h"

#include "core/text/AppStrings.h"
#include "data/net/ApiException.h"
#include "social/SocialLog.h"
#include "social/feed/FeedApi.h"
#include "social/feed/FeedTexts.h"

namespace orvel::social {

QString FeedNames::displayName(const QString& userId) const {
    const QString name = names_.value(userId);
    return name.isEmpty() ? uiText(feed_texts::someone) : name;
}

// Static with a shared pointer, so the map stays alive during the request even if the list that
// started it is gone.
QCoro::Task<> FeedNames::resolve(std::shared_ptr<FeedNames> names, std::shared_ptr<FeedApi> api,
                                 QStringList authorIds) {
    // Contacts are written on every call and replace older entries, so a renamed contact is picked
    // up. The own name comes after them and wins for its id.
    if (names->sources_.contacts)
        for (const chats::Contact& contact : names->sources_.contacts())
            if (!contact.name.isEmpty()) names->names_.insert(contact.id, contact.name);
    if (names->sources_.self) {
        const auto [id, name] = names->sources_.self();
        if (!id.isEmpty()) names->names_.insert(id, name);
    }
    QStringList unknown;
    // With authors A, B, A and B already known, only A is asked for, and once.
    for (const QString& id : authorIds)
        if (!names->names_.contains(id) && !unknown.contains(id)) unknown.append(id);
    if (unknown.isEmpty() || !api) co_return;
    try {
        const QHash<QString, QString> found = co_await api->fetchProfileNames(unknown);
        for (auto it = found.begin(); it != found.end(); ++it) names->names_.insert(it.key(), it.value());
    } catch (const data::ApiException& e) {
        qCInfo(lcSocial) << "author names not resolved:" << e.code();
    } catch (const FeedFormatError&) {
        qCInfo(lcSocial) << "author names reply unreadable";
    }
}

}  // namespace orvel::social
