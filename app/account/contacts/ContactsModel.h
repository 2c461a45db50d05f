#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "account/contacts/ContactBook.h"
#include "core/providers/Providers.h"
#include "core/providers/ScopedViewModel.h"

namespace orvel::account {

// Whether a contact matches the search: the trimmed, lower-cased text is empty or inside the
// lower-cased name or handle.
bool contactMatches(const Contact& contact, const QString& search);
// The tile's line: "в сети" when online, else the note, else the handle, else empty.
QString contactPreview(const Contact& contact);
// What adding a person stores: a known contact keeps its note, handle (unless it had none) and flags.
Contact mergedContact(const std::optional<Contact>& known, Contact added);

// The contacts screen ("/contacts"): the list with its search, and the three ways into a direct chat.
class ContactsModel : public ScopedViewModel {
    Q_OBJECT
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY stateChanged)
    Q_PROPERTY(bool hasIdentity READ hasIdentity NOTIFY stateChanged)
    Q_PROPERTY(QString status READ status NOTIFY stateChanged)         // "loading", "failed" or "loaded"
    Q_PROPERTY(QVariantList matches READ matches NOTIFY stateChanged)  // id, name, preview, verified
    Q_PROPERTY(QString caption READ caption NOTIFY stateChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY stateChanged)
    Q_PROPERTY(bool canFindByPhone READ canFindByPhone NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY stateChanged)
    // Wide layouts open chats in the right pane.
    Q_PROPERTY(bool wideLayout MEMBER wideLayout_ NOTIFY stateChanged)
public:
    using ScopedViewModel::ScopedViewModel;
    ~ContactsModel() override;

    const QString& search() const { return search_; }
    void setSearch(const QString& text);
    bool hasIdentity() const { return hasIdentity_; }
    QString status() const;
    QVariantList matches() const;
    QString caption() const;
    QString emptyText() const;
    bool canFindByPhone() const { return hasServer_; }
    QVariantMap texts() const;

    // A listed contact's tile.
    Q_INVOKABLE void openContact(const QString& contactId);
    // What the find-by-phone dialog closed with: a map of name, userId and username.
    Q_INVOKABLE void addFound(const QVariantMap& result);
    // What the message-by-id dialog closed with: a map of id and name.
    Q_INVOKABLE void addById(const QVariantMap& answer);

signals:
    void stateChanged();

protected:
    void attached() override;
    void retranslate() override { emit stateChanged(); }

private:
    friend struct ContactSteps;
    void follow(std::shared_ptr<ContactBook> book);
    void addAndOpen(Contact contact);

    QString search_;
    bool hasIdentity_ = false;
    bool hasServer_ = false;
    bool wideLayout_ = false;
    std::optional<QList<Contact>> contacts_;
    bool failed_ = false;
    std::shared_ptr<ContactBook> book_;
    std::unique_ptr<ContactBook::Watch> watch_;
    ProviderSubscription bookSubscription_;
    ProviderSubscription identitySubscription_;
};

}  // namespace orvel::account
