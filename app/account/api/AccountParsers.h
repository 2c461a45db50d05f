#pragma once

#include <QList>
#include <QString>

#include "account/api/AccountApi.h"
#include "data/net/ApiBody.h"

namespace orvel::account {

// Readers of the account answers. A field of the wrong JSON type fails the whole answer with the
// bad-response exception in `language`; unreadable dates read as absent; list elements that are not
// objects are skipped.
AccountProfile parseAccountProfile(const data::Json& body, const QString& language);
LinkedDevice parseLinkedDevice(const data::Json& object, const QString& language);
// The devices of the array under "data" (anything else: none).
QList<LinkedDevice> parseDeviceList(const data::Json& body, const QString& language);
InviteSummary parseInviteSummary(const data::Json& body, const QString& language);
// "invites_left" of an answer (a fraction is cut; absent or null is 0).
int parseInvitesLeft(const data::Json& body, const QString& language);

// Whether a device id may go into a URL path: 1 to 64 of hex digits and "-".
bool isDeviceIdPathSafe(const QString& deviceId);

}  // namespace orvel::account
