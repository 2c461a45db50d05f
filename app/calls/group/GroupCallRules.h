#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "calls/api/GroupCallState.h"
#include "chats/repository/Contact.h"

namespace orvel::calls {

// What the group call bar draws from the latest state of its group.
struct GroupCallBarView {
    bool shown = false;  // false: the bar takes no space
    QString heading;
    QString line;
    QString icon;           // "video" or "phone"
    QStringList avatarIds;  // up to three, the first participants
    QStringList avatarNames;
    QString action;
    bool actionAccent = false;  // "Join" in the accent colour, the others in the secondary text colour
    bool canJoin = false;       // a tap opens the call
    QString accessibleLabel;
};

GroupCallBarView groupCallBarView(const std::optional<GroupCallState>& state, const QString& myId,
                                  const std::vector<chats::Contact>& contacts);

// One participant row of the sheet.
struct ParticipantRow {
    QString userId;
    QString name;
    QString avatarName;
    QString microphone;
    bool menu = false;  // mute and remove, for a moderator on another's row
};

struct ParticipantsSheetView {
    QString heading;
    std::vector<ParticipantRow> rows;
    bool moderator = false;  // the end-for-everyone row and the start policy switch
    bool onlyAdmins = false;
};

ParticipantsSheetView participantsSheetView(const GroupCallState& state, const QString& myId,
                                            const std::vector<chats::Contact>& contacts);

}  // namespace orvel::calls
