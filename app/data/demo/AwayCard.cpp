/*
 * Builds a fixed demo summary card and presents it as QVariant data. The object keeps an unread
 * count, a time and a language; a new count or language rebuilds the card, while a new time only
 * signals the change. Activating an action does no more than request a notice that it is still to
 * come. Whether the card is shown at all is decided by a separate free function.
 */
#include "data/demo/AwayCard.h"

#include <QVariantMap>

#include "data/cards/CardVariant.h"
#include "data/net/Language.h"

namespace orvel::data {
namespace {

CardLine line(const QString& name, std::optional<QString> tone = std::nullopt) {
    CardLine out;
    out.n = name;
    out.tone = std::move(tone);
    return out;
}

CardAction action(const char* id, const QString& text, bool primary) {
    CardAction out;
    out.id = QString::fromLatin1(id);
    out.text = text;
    out.primary = primary;
    return out;
}

}  // namespace

// The count appears only in `sup`; the sections and actions are the same for any count.
AssistantCard demoAwayCard(int unread, const QString& l) {
    AssistantCard card;
    card.title = pickText(l, "Пока вас не было", "While you were away");
    card.kind = QStringLiteral("summary");
    card.tone = QStringLiteral("info");
    card.sup = QString::number(unread) + pickText(l, " сообщений", " messages");
    card.sections = {
        {pickText(l, "Решили", "Decided"),
         {line(pickText(l, "Сбор в субботу в 12:00 на даче", "Gathering on Saturday at 12:00 at the dacha")),
          line(pickText(l, "Мангал везёт Олег, напитки — Дима", "Oleg brings the grill, Dima the drinks"))},
         std::nullopt},
        {pickText(l, "Не решили", "Not decided"),
         {line(pickText(l, "Брать ли детей с ночёвкой", "Whether the kids stay overnight"))},
         std::nullopt},
        {pickText(l, "Ждут от вас", "Waiting for you"),
         {line(pickText(l, "Салаты на шестерых", "Salads for six"), QStringLiteral("warn"))},
         std::nullopt},
    };
    card.actions = {
        action("calendar", pickText(l, "В календарь", "Add to calendar"), true),
        action("reply", QStringLiteral("Ответить Ире"), true),
        action("all", pickText(l, "Читать всё", "Read all"), false),
    };
    return card;
}

bool showsAwayCard(bool hasServer, const QString& chatId, qint64 unreadWhenOpened) {
    // The limit is inclusive: 10 unread messages show the card, 9 do not.
    return !hasServer && chatId == QLatin1String("family") && unreadWhenOpened >= 10;
}

QString comingSoonNotice(const QString& actionText, const QString& l) {
    if (isEnglish(l)) return QStringLiteral("“") + actionText + QStringLiteral("” is coming in the next version");
    return QStringLiteral("«") + actionText + QStringLiteral("» — в следующей версии");
}

// Builds the card at once so that the accessors have content before any setter runs; nothing is
// connected to the signal yet.
AwayCard::AwayCard(QObject* parent) : QObject(parent) { rebuild(); }

void AwayCard::setUnread(int unread) {
    // An unchanged value returns early, so it neither rebuilds the card nor emits.
    if (unread_ == unread) return;
    unread_ = unread;
    rebuild();
}

void AwayCard::setTime(const QDateTime& time) {
    if (time_ == time) return;
    time_ = time;
    // The time is no part of card_, so the signal is enough and the card is kept.
    emit changed();
}

void AwayCard::setLanguage(const QString& language) {
    if (language_ == language) return;
    language_ = language;
    rebuild();
}

void AwayCard::rebuild() {
    card_ = demoAwayCard(unread_, language_);
    emit changed();
}

QVariantList AwayCard::sections() const {
    QVariantList out;
    for (const CardSection& section : card_.sections) {
        QVariantList lines;
        // A line without a tone yields an empty string, so both keys are present in each map.
        for (const CardLine& line : section.lines)
            lines << QVariantMap{{QStringLiteral("text"), line.n},
                                 {QStringLiteral("tone"), line.tone.value_or(QString())}};
        out << QVariantMap{{QStringLiteral("heading"), section.h}, {QStringLiteral("lines"), lines}};
    }
    return out;
}

QVariantList AwayCard::actions() const {
    QVariantList out;
    for (const CardAction& action : card_.actions)
        out << QVariantMap{{QStringLiteral("id"), action.id},
                           {QStringLiteral("text"), action.text},
                           {QStringLiteral("primary"), action.primary}};
    return out;
}

QVariantMap AwayCard::cardData() const { return cardVariant(card_); }

void AwayCard::activate(const QString& actionId) {
    // An id that matches no action emits nothing. The loop runs on after a match, so ids must be
    // unique for a single notice.
    for (const CardAction& action : card_.actions)
        if (action.id == actionId) emit noticeRequested(comingSoonNotice(action.text, language_), kNoticeMs);
}

}  // namespace orvel::data
