#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "chats/repository/Contact.h"

namespace orvel::social {

class FeedApi;

// The authors' names of the feed: user id to display name, shared by the list and its open comment
// sheets. It only grows; an id mapped to the empty string counts as resolved.
class FeedNames {
public:
    struct Sources {
        std::function<QList<chats::Contact>()> contacts;    // the contacts as they are now
        std::function<std::pair<QString, QString>()> self;  // own user id and display name
    };

    explicit FeedNames(Sources sources) : sources_(std::move(sources)) {}

    // The name of the id, or "Человек из Orvel" while it has none.
    QString displayName(const QString& userId) const;
    bool contains(const QString& userId) const { return names_.contains(userId); }
    void insert(const QString& userId, const QString& name) { names_.insert(userId, name); }

    // Contacts and the own name first, then the service for the authors still unknown (the first
    // 100 of them). A service failure leaves them unknown, to be asked again next time.
    static QCoro::Task<> resolve(std::shared_ptr<FeedNames> names, std::shared_ptr<FeedApi> api, QStringList authorIds);

private:
    Sources sources_;
    QHash<QString, QString> names_;
};

}  // namespace orvel::social
