/*
 * Keeps one replaceable detector for the whole process and converts entities to and from the maps
 * that QML reads. The getter and the installer share a single slot, so an installed detector is
 * what later readers get. Kind names come from one table read in both directions, so a kind
 * written to a map is recognised when the map comes back.
 */
#include "chats/conversation/MessageEntity.h"

#include "chats/entities/TextEntityDetector.h"

namespace orvel::chats {

namespace {

// A function-local static is built on first use, so callers do not depend on the initialisation
// order of other source files.
MessageEntityDetector& detectorSlot() {
    static MessageEntityDetector detector = [](const QString& text) { return detectTextEntities(text); };
    return detector;
}

constexpr std::pair<MessageEntityKind, const char*> kKindNames[] = {
    {MessageEntityKind::url, "url"},   {MessageEntityKind::email, "email"},     {MessageEntityKind::phone, "phone"},
    {MessageEntityKind::date, "date"}, {MessageEntityKind::address, "address"},
};

}  // namespace

const MessageEntityDetector& messageEntityDetector() { return detectorSlot(); }

void installMessageEntityDetector(MessageEntityDetector detector) {
    // Calling an empty std::function throws, so the slot is never left holding one.
    if (!detector) detector = [](const QString& text) { return detectTextEntities(text); };
    detectorSlot() = std::move(detector);
}

QString messageEntityKindName(MessageEntityKind kind) {
    for (const auto& [k, name] : kKindNames)
        if (k == kind) return QString::fromLatin1(name);
    return {};
}

std::optional<MessageEntityKind> messageEntityKindFromName(const QString& name) {
    for (const auto& [k, n] : kKindNames)
        if (name == QLatin1String(n)) return k;
    return std::nullopt;
}

QVariantMap messageEntityToVariant(const MessageEntity& e) {
    QVariantMap map{{QStringLiteral("kind"), messageEntityKindName(e.kind)},
                    {QStringLiteral("start"), e.start},
                    {QStringLiteral("end"), e.end},
                    {QStringLiteral("text"), e.text},
                    {QStringLiteral("uri"), e.uri ? e.uri->toString(QUrl::FullyEncoded) : QString()}};
    if (e.date) map.insert(QStringLiteral("date"), *e.date);
    return map;
}

// Only an unknown kind rejects the map. Missing or unreadable offsets become 0, and an invalid
// address or date just leaves that field unset.
std::optional<MessageEntity> messageEntityFromVariant(const QVariantMap& map) {
    const auto kind = messageEntityKindFromName(map.value(QStringLiteral("kind")).toString());
    if (!kind) return std::nullopt;
    MessageEntity e;
    e.kind = *kind;
    e.start = map.value(QStringLiteral("start")).toInt();
    e.end = map.value(QStringLiteral("end")).toInt();
    e.text = map.value(QStringLiteral("text")).toString();
    const QString uri = map.value(QStringLiteral("uri")).toString();
    if (!uri.isEmpty()) {
        const QUrl parsed(uri, QUrl::StrictMode);
        if (parsed.isValid()) e.uri = parsed;
    }
    const QVariant date = map.value(QStringLiteral("date"));
    if (date.isValid() && !date.isNull()) {
        const QDateTime moment = date.toDateTime().toLocalTime();
        if (moment.isValid()) e.date = moment;
    }
    return e;
}

}  // namespace orvel::chats
