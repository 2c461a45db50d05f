/*
 * Feeds the calls tab with history rows, filter labels, texts and the number of fresh receptionist
 * cards. Once attached to a provider container, the model listens to the server configuration and
 * to the card count, which a notifier derives from the inbox's changed() signal. Row changes go
 * through rebuild(), which recomputes the list from demo_ and missedOnly_. Navigation and refresh
 * look up their providers at the moment of use.
 */
#include "calls/tab/CallsTabModel.h"

#include "calls/CallsTexts.h"
#include "calls/secretary/SecretaryInbox.h"
#include "core/navigation/Navigator.h"
#include "core/text/AppStrings.h"
#include "data/net/ApiClients.h"
#include "data/net/NetProviders.h"
#include "design/kit/forms/RefreshModel.h"

namespace orvel::calls {

namespace {
// The demonstration is on exactly when the configuration yields no base address for calls.
bool isDemo(const data::ServerConfig& config) { return !data::callsBaseUrl(config).has_value(); }
// Takes the inbox by value, so the coroutine's frame owns it until load() has finished.
QCoro::Task<> reloadInbox(std::shared_ptr<SecretaryInbox> inbox) { co_await inbox->load(); }
}  // namespace

int FreshCardCountNotifier::build(Ref& ref) {
    // build() can run again when the watched inbox changes; without this the previous inbox would
    // keep setting the count.
    QObject::disconnect(connection_);
    const std::shared_ptr<SecretaryInbox> inbox = ref.watch(secretaryInboxProvider);
    if (!inbox) return 0;
    // The inbox is also the context object, so Qt drops the connection when it is destroyed and
    // the raw pointer is not used after that. Capturing the shared pointer instead would let the
    // connection keep its own sender alive.
    connection_ = QObject::connect(inbox.get(), &SecretaryInbox::changed, inbox.get(), [this, raw = inbox.get()] {
        if (mounted()) setState(raw->freshCount());
    });
    ref.onDispose([this] { QObject::disconnect(connection_); });
    return inbox->freshCount();
}

const NotifierProvider<FreshCardCountNotifier> freshSecretaryCardCountProvider(
    QStringLiteral("freshSecretaryCardCountProvider"));

const Provider<std::function<QCoro::Task<>()>> secretaryInboxReloadProvider(
    QStringLiteral("secretaryInboxReloadProvider"), [](Ref& ref) -> std::function<QCoro::Task<>()> {
        const std::shared_ptr<SecretaryInbox> inbox = ref.watch(secretaryInboxProvider);
        // Without an inbox the function is empty, so callers must test it before calling.
        if (!inbox) return {};
        return [inbox]() -> QCoro::Task<> { return reloadInbox(inbox); };
    });

CallsTabModel::CallsTabModel(QObject* parent) : ScopedListModel(parent) { rebuild(); }
CallsTabModel::~CallsTabModel() = default;

void CallsTabModel::attached() {
    ProviderContainer& c = *container();
    // The subscriptions handle later changes, while the reads below take the values that hold now.
    configWatch_.emplace(c.listen(data::serverConfigProvider, [this](const auto&, const data::ServerConfig& config) {
        demo_ = isDemo(config);
        rebuild();
    }));
    cardsWatch_.emplace(c.listen(freshSecretaryCardCountProvider, [this](const auto&, const int& count) {
        freshCards_ = count;
        emit freshCardsChanged();
    }));
    demo_ = isDemo(c.read(data::serverConfigProvider));
    freshCards_ = c.read(freshSecretaryCardCountProvider);
    emit freshCardsChanged();
    rebuild();
}

void CallsTabModel::rebuild() {
    // Qt requires rows_ to change only between the begin and end of the reset. rowsChanged()
    // follows, when readers already see the new list.
    beginResetModel();
    rows_ = visibleCallRows(demo_, missedOnly_);
    endResetModel();
    emit rowsChanged();
}

void CallsTabModel::setMissedOnly(bool on) {
    // A reset makes views rebuild all their delegates, so choosing the same filter again does
    // nothing.
    if (missedOnly_ == on) return;
    missedOnly_ = on;
    rebuild();
}

// The list is flat: a valid parent is a row, and rows have no children.
int CallsTabModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant CallsTabModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const CallHistoryRow& row = rows_[size_t(index.row())];
    switch (role) {
        case IdRole:
            return row.id;
        case GroupRole:
            return row.group;
        case SubtitleRole:
            return row.subtitle;
        case MissedRole:
            return row.missed;
        case NameRole:
            return row.name;
        case PeerRole:
            return row.peerId;
        case NoteRole:
            return row.note.value_or(QString());
        case TimeRole:
            return row.timeLabel;
        case DividerRole:
            // The divider belongs above a row, so row 0 has none and row 1 is the first to get
            // one.
            return index.row() > 0;
        default:
            return {};
    }
}

QHash<int, QByteArray> CallsTabModel::roleNames() const {
    // QML delegates bind to these names, so a renamed one must change there too.
    return {{IdRole, "rowId"},      {GroupRole, "group"},    {SubtitleRole, "subtitle"},
            {MissedRole, "missed"}, {NameRole, "name"},      {PeerRole, "peerId"},
            {NoteRole, "note"},     {TimeRole, "timeLabel"}, {DividerRole, "divider"}};
}

QVariantList CallsTabModel::filters() const {
    return {QVariantMap{{QStringLiteral("label"), uiText(call_texts::filterAll)}},
            QVariantMap{{QStringLiteral("label"), uiText(call_texts::filterMissed)},
                        {QStringLiteral("count"), missedCount()}}};
}

QVariantMap CallsTabModel::texts() const {
    return {{QStringLiteral("title"), uiText(call_texts::tabTitle)},
            {QStringLiteral("newCall"), uiText(call_texts::newCall)},
            {QStringLiteral("receptionistName"), uiText(call_texts::receptionistName)},
            {QStringLiteral("receptionistTitle"), uiText(call_texts::receptionistTitle)},
            {QStringLiteral("receptionistSubtitle"), uiText(call_texts::receptionistSubtitle)},
            {QStringLiteral("empty"), uiText(call_texts::noCalls)}};
}

void CallsTabModel::push(const QString& location) {
    // Before the model is attached there is no container to take a navigator from, and the request
    // is dropped.
    if (!container()) return;
    if (std::shared_ptr<Navigator> navigator = container()->read(navigatorProvider)) navigator->pushLocation(location);
}

void CallsTabModel::openRow(int row) {
    // The index comes from the view, so one that no longer fits the list after a filter change is
    // ignored.
    if (row < 0 || row >= int(rows_.size())) return;
    push(callRouteOfRow(rows_[size_t(row)]));
}

void CallsTabModel::newCall() { push(QStringLiteral("/contacts")); }
void CallsTabModel::openReceptionist() { push(QStringLiteral("/secretary")); }

void CallsTabModel::bindRefresh(design::RefreshModel* refresh) {
    if (!refresh) return;
    // The handler is stored in the refresh model and may outlive this one; the guarded pointer
    // turns a late refresh into a no-op.
    QPointer<CallsTabModel> self(this);
    refresh->setHandler([self]() -> QCoro::Task<> {
        if (!self || !self->container()) co_return;
        // Read on each refresh, so a replaced inbox is picked up. The local copy keeps the
        // function, and the inbox it captured, alive during the wait, after which the model is not
        // touched.
        const std::function<QCoro::Task<>()> reload = self->container()->read(secretaryInboxReloadProvider);
        if (reload) co_await reload();
    });
}

}  // namespace orvel::calls
