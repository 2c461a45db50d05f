/*
 * Keeps the group call bar's view in step with three watched sources: the group's call state, the
 * contacts and the user's own id. Each change is stored and the whole view is computed again from
 * the stored values, so the sources may report in any order.
 */
#include "calls/group/GroupCallBarModel.h"

#include "account/session/ProfileProviders.h"
#include "calls/group/GroupCallProviders.h"
#include "chats/conversation/ChatContacts.h"
#include "core/navigation/RouteArgs.h"

namespace orvel::calls {

GroupCallBarModel::GroupCallBarModel(QObject* parent) : ScopedViewModel(parent) {}
GroupCallBarModel::~GroupCallBarModel() = default;

void GroupCallBarModel::setGroupId(const QString& id) {
    if (id == groupId_) return;
    groupId_ = id;
    // Forgets the previous group's call, which would otherwise stay on the bar until the new
    // group's first state arrives.
    state_.reset();
    // Before attachment there is no container to listen on; attached() calls follow() itself with
    // the id set by then.
    if (container()) follow();
    redraw();
}

void GroupCallBarModel::setGroupTitle(const QString& title) {
    if (title == groupTitle_) return;
    groupTitle_ = title;
    // The title is used only by tap() and is no input of the view, so nothing is recomputed.
    emit changed();
}

void GroupCallBarModel::attached() {
    ProviderContainer* scope = container();
    watches_.push_back(scope->listen(
        chats::chatContactsProvider,
        [this](const auto&, const AsyncValue<std::vector<chats::Contact>>& value) {
            // Unlike the call state, contacts without a value become an empty list instead of
            // keeping the last one.
            contacts_ = value.valueOrNull() ? *value.valueOrNull() : std::vector<chats::Contact>{};
            redraw();
        },
        true));
    watches_.push_back(scope->listen(
        account::selfSummaryProvider,
        [this](const auto&, const account::SelfSummary& self) {
            myId_ = self.id;
            redraw();
        },
        true));
    follow();
}

void GroupCallBarModel::follow() {
    stateWatch_.close();
    if (groupId_.isEmpty()) return;
    stateWatch_ = container()->listen(
        groupCallStateProvider(groupId_),
        [this](const auto&, const AsyncValue<GroupCallState>& value) {
            // Until a new state arrives the bar keeps the last one it had.
            if (const GroupCallState* state = value.valueOrNull()) state_ = *state;
            redraw();
        },
        true);
}

void GroupCallBarModel::redraw() {
    view_ = groupCallBarView(state_, myId_, contacts_);
    emit changed();
}

void GroupCallBarModel::tap() {
    if (!view_.shown || !view_.canJoin) return;
    CallRoute route;
    route.peer = groupId_;
    route.chat = groupId_;
    route.members = QStringList();
    route.title = groupTitle_;
    pushRoute(callRoute(route));
}

}  // namespace orvel::calls
