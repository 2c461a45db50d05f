#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <vector>

#include "chats/conversation/MessageEntity.h"

namespace orvel::chats {

// The e-mail addresses, web links, phone numbers, street addresses and dates (with an optional time
// of day, as Russian speakers write them) of a message text, sorted by start and never overlapping.
// Dates are read against the local time `now`; the first form reads the clock once.
std::vector<MessageEntity> detectTextEntities(const QString& text);
std::vector<MessageEntity> detectTextEntities(const QString& text, const QDateTime& now);

// The web map search for an address: https://<map host>/maps/?text=<address as a form value>.
QUrl mapLinkForAddress(const QString& address);
// The map service host, set when the program is built (ORVEL_MAP_HOST).
QString mapServiceHost();

}  // namespace orvel::chats
