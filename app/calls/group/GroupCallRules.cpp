/*
 * Turns the state of a group's call into ready-to-draw texts and flags for two views, the call bar
 * and the participants sheet. Both look up each shown member's id in the contacts, put a
 * placeholder text where no usable name is found, and recognise the user's own entry by comparing
 * ids. Nothing is kept between calls, so a view is built anew from whatever state it is given.
 */
#include "calls/group/GroupCallRules.h"

#include <QRegularExpression>

#include "calls/CallsTexts.h"
#include "core/text/AppStrings.h"

namespace orvel::calls {

namespace g = group_call_texts;

namespace {

constexpr int kNamedParticipants = 3;

const chats::Contact* contactOf(const std::vector<chats::Contact>& contacts, const QString& id) {
    for (const chats::Contact& c : contacts)
        if (c.id == id) return &c;
    return nullptr;
}

// An unknown id and a blank name both give an empty string, so callers need one isEmpty() test for
// their fallback.
QString contactName(const std::vector<chats::Contact>& contacts, const QString& id) {
    const chats::Contact* contact = contactOf(contacts, id);
    return contact ? contact->name.trimmed() : QString();
}

// The user's own id is tested before the contacts, so it wins over a contact entry with the same
// id. Otherwise the first word is taken: "Anna Maria Lind" gives "Anna".
QString shortName(const std::vector<chats::Contact>& contacts, const QString& id, const QString& myId) {
    if (id == myId) return uiText(g::you);
    const QString name = contactName(contacts, id);
    if (name.isEmpty()) return uiText(g::someone);
    return name.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
}

}  // namespace

GroupCallBarView groupCallBarView(const std::optional<GroupCallState>& state, const QString& myId,
                                  const std::vector<chats::Contact>& contacts) {
    GroupCallBarView view;
    if (!state || !state->active) return view;
    view.shown = true;
    const int count = int(state->participants.size());
    QStringList names;
    bool mine = false;
    for (const GroupCallMember& member : state->participants) {
        if (member.userId == myId) mine = true;
        // Not a break: the remaining members must still be compared with myId, or a user in fourth
        // place would be offered to join again.
        if (names.size() == kNamedParticipants) continue;
        names << shortName(contacts, member.userId, myId);
        view.avatarIds << member.userId;
        const QString full = contactName(contacts, member.userId);
        view.avatarNames << (full.isEmpty() ? names.last() : full);
    }
    QString line = names.join(QStringLiteral(", "));
    // With five participants the line holds three names and the extra text gets 5 - 3 = 2.
    if (count > kNamedParticipants) line += uiText(g::andMore).arg(count - kNamedParticipants);
    view.line = count == 0 ? uiText(g::starting) : line;
    view.heading = uiText(g::heading).arg(count).arg(state->limit);
    view.icon = state->call && state->call->kind == CallKind::video ? QStringLiteral("video") : QStringLiteral("phone");
    view.canJoin = !mine && count < state->limit;
    // Own membership is tested first, so someone already in a full call reads the in-call text and
    // not the full one.
    view.action = uiText(mine ? g::inCall : view.canJoin ? g::join : g::full);
    view.actionAccent = view.canJoin;
    view.accessibleLabel = uiText(g::barLabel) + view.line;
    return view;
}

ParticipantsSheetView participantsSheetView(const GroupCallState& state, const QString& myId,
                                            const std::vector<chats::Contact>& contacts) {
    ParticipantsSheetView view;
    view.heading = uiText(g::sheetHeading).arg(state.participants.size()).arg(state.limit);
    view.moderator = state.canModerate;
    view.onlyAdmins = state.startPolicy == QLatin1String("admins");
    for (const GroupCallMember& member : state.participants) {
        ParticipantRow row;
        row.userId = member.userId;
        const QString name = contactName(contacts, member.userId);
        row.avatarName = name.isEmpty() ? uiText(g::someoneName) : name;
        row.name = member.userId == myId ? uiText(g::youName) : row.avatarName;
        row.microphone = uiText(member.microphoneOn ? g::micOn : g::micOff);
        row.menu = state.canModerate && member.userId != myId;
        view.rows.push_back(std::move(row));
    }
    return view;
}

}  // namespace orvel::calls
