/*
 * Turns the JSON answers of the account endpoints into the area's plain structs. Text and counts
 * go through the strict readers, which throw on a wrong type, while flags and dates go through
 * lenient ones, so a malformed date costs only that field. Lists are gathered by objectsOf, which
 * calls a reader per element; an exception from one element therefore fails the whole list.
 */
#include "account/api/AccountParsers.h"

#include <QRegularExpression>

#include "account/JsonReaders.h"

namespace orvel::account {

using data::Json;

namespace {

// The objects of the array under `key`; none when it is no array.
template <class T, class Read>
QList<T> objectsOf(const Json& body, const char* key, Read read) {
    QList<T> out;
    const Json* list = jsonField(body, key);
    // A missing or mistyped list reads as empty, so callers cannot tell it from a list with no
    // entries.
    if (!list || !list->is_array()) return out;
    for (const Json& element : *list)
        if (element.is_object()) out.append(read(element));
    return out;
}

}  // namespace

// Missing fields do not fail: an answer of {} gives a profile with empty texts and no username.
AccountProfile parseAccountProfile(const Json& body, const QString& language) {
    AccountProfile profile;
    profile.userId = strictString(body, "user_id", language);
    profile.name = strictString(body, "name", language);
    profile.username = strictOptionalString(body, "username", language);
    profile.phone = strictString(body, "phone", language);
    return profile;
}

LinkedDevice parseLinkedDevice(const Json& object, const QString& language) {
    LinkedDevice device;
    device.deviceId = strictString(object, "device_id", language);
    device.platform = strictString(object, "platform", language);
    device.name = strictString(object, "name", language);
    // Anything but the JSON value true leaves the device as not primary.
    device.primary = isJsonTrue(object, "primary");
    device.lastSeen = isoDateTime(object, "last_seen");
    return device;
}

QList<LinkedDevice> parseDeviceList(const Json& body, const QString& language) {
    return objectsOf<LinkedDevice>(body, "data", [&](const Json& o) { return parseLinkedDevice(o, language); });
}

InviteSummary parseInviteSummary(const Json& body, const QString& language) {
    InviteSummary summary;
    summary.invites = objectsOf<SentInvite>(body, "invites", [&](const Json& o) {
        SentInvite invite;
        invite.createdAt = isoDateTime(o, "created_at");
        invite.phoneMasked = strictString(o, "phone_masked", language);
        invite.used = isJsonTrue(o, "used");
        return invite;
    });
    // The counts come from the answer and are not checked against the list, so two invites may
    // stand beside a total of 5 or of 0.
    summary.left = strictCount(body, "invites_left", language);
    summary.total = strictCount(body, "invites_total", language);
    return summary;
}

int parseInvitesLeft(const Json& body, const QString& language) { return strictCount(body, "invites_left", language); }

// Slashes, dots, percent signs and question marks do not match, so an accepted id stays a single
// path segment. Demo ids such as "web" do not match either.
bool isDeviceIdPathSafe(const QString& deviceId) {
    // Anchored at the very end: "$" alone would let a trailing newline through.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-fA-F-]{1,64}")));
    return pattern.match(deviceId).hasMatch();
}

}  // namespace orvel::account
