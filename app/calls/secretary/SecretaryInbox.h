#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "calls/secretary/SecretaryCard.h"
#include "core/providers/Providers.h"
#include "data/realtime/Completer.h"

namespace orvel {
class SecureStore;
}

namespace orvel::calls {

// In this order; stored by name.
enum class SecretaryCardState { fresh, later, done };
QString secretaryCardStateName(SecretaryCardState state);

struct SecretaryInboxItem {
    SecretaryCard card;
    SecretaryCardState state = SecretaryCardState::fresh;
    friend bool operator==(const SecretaryInboxItem&, const SecretaryInboxItem&) = default;
};

// The cards the receptionist took for this account, newest first, at most 50, kept in the secure
// store under a key of the account's own. The stored list is read once before the first change, so
// a card that arrives early never overwrites what was stored.
class SecretaryInbox : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxItems = 50;

    SecretaryInbox(std::shared_ptr<SecureStore> store, QString storeKey);
    ~SecretaryInbox() override;

    const std::vector<SecretaryInboxItem>& items() const { return items_; }
    int freshCount() const;

    // Merges the stored cards behind the ones in memory; failures keep the list as it is.
    QCoro::Task<> load();
    QCoro::Task<> add(SecretaryCard card);
    QCoro::Task<> setState(QString callId, SecretaryCardState state);

    // The first load, started once; later calls wait for it.
    QCoro::Task<> firstLoad();

signals:
    void changed();

private:
    QCoro::Task<> save();

    std::shared_ptr<SecureStore> store_;
    QString key_;
    std::vector<SecretaryInboxItem> items_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::optional<data::Completer<void>> firstLoad_;
};

// "secretary_inbox_v1:" + the user id.
QString secretaryInboxKey(const QString& userId);

// The signed-in account's inbox; none without an identity. The stored list starts loading when built.
extern const Provider<std::shared_ptr<SecretaryInbox>> secretaryInboxProvider;

}  // namespace orvel::calls
