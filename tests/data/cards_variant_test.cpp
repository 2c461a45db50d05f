/*
 * Checks the conversion of an assistant card into nested QVariant maps and lists. One test fills
 * in most of a card and the other sets just a title, so together they fix what a reader of the map
 * finds for present and for missing values. An unset optional value has no key at all, while an
 * unset list reads as empty.
 */
#include <gtest/gtest.h>

#include <QVariantList>

#include "data/cards/CardVariant.h"
#include "support/QtPrinters.h"

namespace orvel::data {

namespace {

TEST(CardVariant, CarriesEveryPresentFieldAndLeavesAbsentOnesOut) {
    AssistantCard card;
    card.title = QStringLiteral("Столик на 19:30");
    card.tone = QStringLiteral("info");
    // The third value is left unset, so this entry must come out without the key "s".
    card.nums = {{QStringLiteral("19:30"), QStringLiteral("Завтра"), std::nullopt, QStringLiteral("ok")}};
    card.ask = CardAsk{std::nullopt, QStringLiteral("Взять зонт?")};
    card.sections = {{QStringLiteral("Заказ"),
                      {{QStringLiteral("Суп"), QStringLiteral("1"), QStringLiteral("450 ₽"), std::nullopt}},
                      QStringLiteral("450 ₽")}};
    card.open = CardLink{QStringLiteral("Меню")};
    CardAction send;
    send.id = QStringLiteral("send");
    send.text = QStringLiteral("Забронировать");
    send.primary = true;
    send.confirm = QStringLiteral("Бронирую?");
    // The intent itself is JSON; the checks below look at it through the flag "hasIntent".
    send.intent = nlohmann::ordered_json{{"intent", "booking.create"}};
    // Sets just an id and a text, to show what an action's defaults turn into.
    CardAction other;
    other.id = QStringLiteral("other");
    other.text = QStringLiteral("Другое время");
    card.actions = {send, other};
    card.srcAt = QDateTime(QDate(2026, 5, 12), QTime(9, 5));
    card.until = QDateTime(QDate(2026, 5, 12), QTime(10, 0));

    const QVariantMap map = cardVariant(card);
    EXPECT_EQ(map.value("title").toString(), card.title);
    EXPECT_EQ(map.value("tone").toString(), "info");
    // Tested with contains(), because value() on a missing key returns an invalid variant that
    // would read as an empty string.
    for (const char* absent : {"kind", "sup", "sub", "body", "foot", "srcText", "env"})
        EXPECT_FALSE(map.contains(absent)) << absent;
    EXPECT_EQ(map.value("srcAt").toDateTime(), *card.srcAt);
    EXPECT_EQ(map.value("until").toDateTime(), *card.until);

    // value(0) on an empty list gives a default variant, so a missing entry fails the comparisons
    // instead of indexing out of range.
    const QVariantMap number = map.value("nums").toList().value(0).toMap();
    EXPECT_EQ(number.value("v").toString(), "19:30");
    EXPECT_EQ(number.value("tone").toString(), "ok");
    EXPECT_FALSE(number.contains("s"));
    EXPECT_FALSE(map.value("ask").toMap().contains("h"));
    EXPECT_EQ(map.value("ask").toMap().value("t").toString(), "Взять зонт?");

    const QVariantMap section = map.value("sections").toList().value(0).toMap();
    EXPECT_EQ(section.value("tot").toString(), "450 ₽");
    const QVariantMap line = section.value("lines").toList().value(0).toMap();
    EXPECT_EQ(line.value("q").toString(), "1");
    EXPECT_EQ(line.value("s").toString(), "450 ₽");
    EXPECT_FALSE(line.contains("tone"));
    EXPECT_EQ(map.value("open").toMap().value("text").toString(), "Меню");

    const QVariantList actions = map.value("actions").toList();
    // Has to stop the test on a wrong size, since the lines below index the list directly.
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0].toMap().value("id").toString(), "send");
    EXPECT_TRUE(actions[0].toMap().value("primary").toBool());
    EXPECT_TRUE(actions[0].toMap().value("hasIntent").toBool());
    EXPECT_EQ(actions[0].toMap().value("confirm").toString(), "Бронирую?");
    // For the plain action both flags read as false, while the confirmation text has no key.
    EXPECT_FALSE(actions[1].toMap().value("primary").toBool());
    EXPECT_FALSE(actions[1].toMap().value("hasIntent").toBool());
    EXPECT_FALSE(actions[1].toMap().contains("confirm"));
}

TEST(CardVariant, ABareCardHasEmptyListsAndNoLink) {
    AssistantCard card;
    card.title = QStringLiteral("Погода");
    const QVariantMap map = cardVariant(card);
    // Whoever loops over these keys gets an empty list and needs no check for presence.
    EXPECT_TRUE(map.value("nums").toList().isEmpty());
    EXPECT_TRUE(map.value("sections").toList().isEmpty());
    EXPECT_TRUE(map.value("actions").toList().isEmpty());
    // A missing key is how a reader tells that the card has no link, question or end time.
    EXPECT_FALSE(map.contains("open"));
    EXPECT_FALSE(map.contains("ask"));
    EXPECT_FALSE(map.contains("until"));
}

}  // namespace

}  // namespace orvel::data
