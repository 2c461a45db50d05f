/*
 * Derives from chat summaries the name and id an avatar is drawn from, and a one-line digest that
 * joins one entry per given chat, in the given order.
 */
#include "chats/list/AwaitingReply.h"

#include <QStringList>

namespace orvel::chats {

ChatAvatarSource chatAvatarSource(const data::ChatSummary& chat) {
    if (chat.peerId) return {chat.title.section(QLatin1Char(','), 0, 0).trimmed(), *chat.peerId};
    return {chat.title, chat.id};
}

QString awaitingSummaryEntry(const data::ChatSummary& chat) {
    // A title without a space or comma is taken whole.
    qsizetype end = chat.title.size();
    for (qsizetype i = 0; i < chat.title.size(); ++i) {
        const QChar c = chat.title.at(i);
        if (c == QLatin1Char(' ') || c == QLatin1Char(',')) {
            end = i;
            break;
        }
    }
    QString hint = chat.hint.value_or(QString());
    static const QString prefix = QStringLiteral("Ждёт ответа:");
    if (hint.startsWith(prefix)) {
        qsizetype i = prefix.size();
        while (i < hint.size() && hint.at(i).isSpace()) ++i;
        hint = hint.mid(i);
    }
    // The test keeps at(0) off an empty hint; the entry then ends after the dash.
    if (!hint.isEmpty()) hint.replace(0, 1, hint.at(0).toLower());
    return chat.title.left(end) + QStringLiteral(" — ") + hint;
}

QString awaitingSummary(const std::vector<const data::ChatSummary*>& chats) {
    QStringList parts;
    parts.reserve(qsizetype(chats.size()));
    for (const data::ChatSummary* chat : chats) parts << awaitingSummaryEntry(*chat);
    return parts.join(QStringLiteral(", "));
}

}  // namespace orvel::chats
