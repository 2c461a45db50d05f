/*
 * Declares the list model behind the calls tab, and the providers that count fresh receptionist
 * cards and reload their inbox. The rows live in one vector, and the row total comes straight from
 * it, while the missed count is worked out from the demo flag on each read. The filter, the counts
 * and the filter list share the signal rowsChanged, so code that changes any of them must emit it;
 * the card count has its own signal.
 */
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <vector>

#include "calls/tab/CallHistoryRows.h"
#include "core/providers/Providers.h"
#include "core/providers/ScopedViewModel.h"
#include "design/kit/forms/RefreshModel.h"

namespace orvel::calls {

// How many receptionist cards are still fresh (0 without an inbox), and how the inbox is reloaded.
class FreshCardCountNotifier : public Notifier<int> {
public:
    int build(Ref& ref) override;

private:
    QMetaObject::Connection connection_;
};
extern const NotifierProvider<FreshCardCountNotifier> freshSecretaryCardCountProvider;
extern const Provider<std::function<QCoro::Task<>()>> secretaryInboxReloadProvider;

// The calls tab: its texts, the receptionist row's count, the all/missed filter and the history
// rows.
class CallsTabModel : public ScopedListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool missedOnly READ missedOnly WRITE setMissedOnly NOTIFY rowsChanged)
    Q_PROPERTY(int missedCount READ missedCount NOTIFY rowsChanged)
    Q_PROPERTY(int rowCount READ rowTotal NOTIFY rowsChanged)
    Q_PROPERTY(int freshCards READ freshCards NOTIFY freshCardsChanged)
    Q_PROPERTY(QVariantList filters READ filters NOTIFY rowsChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
public:
    enum Role {
        // Starts above Qt::UserRole to stay clear of Qt's built-in roles: IdRole is 257 and
        // DividerRole 265.
        IdRole = Qt::UserRole + 1,
        GroupRole,
        SubtitleRole,
        MissedRole,
        NameRole,
        PeerRole,
        NoteRole,
        TimeRole,
        DividerRole
    };

    explicit CallsTabModel(QObject* parent = nullptr);
    ~CallsTabModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool missedOnly() const { return missedOnly_; }
    void setMissedOnly(bool on);
    // Counted from demo_ rather than rows_, so turning the filter on does not change the number.
    int missedCount() const { return missedCallCount(demo_); }
    // The QML property rowCount reads this getter, because rowCount() is the override that takes a
    // parent index.
    int rowTotal() const { return int(rows_.size()); }
    int freshCards() const { return freshCards_; }
    QVariantList filters() const;
    QVariantMap texts() const;

    // Index 1 means missed calls and any other value shows all, so filters() has to keep the
    // missed entry second.
    Q_INVOKABLE void selectFilter(int index) { setMissedOnly(index == 1); }
    Q_INVOKABLE void openRow(int row);
    Q_INVOKABLE void newCall();
    Q_INVOKABLE void openReceptionist();
    Q_INVOKABLE void bindRefresh(orvel::design::RefreshModel* refresh);

signals:
    void rowsChanged();
    void freshCardsChanged();

protected:
    void attached() override;

private:
    void rebuild();
    void push(const QString& location);

    std::optional<ProviderSubscription> configWatch_;
    std::optional<ProviderSubscription> cardsWatch_;
    bool demo_ = true;
    bool missedOnly_ = false;
    int freshCards_ = 0;
    std::vector<CallHistoryRow> rows_;
};

}  // namespace orvel::calls
