/*
 * Pins down how assistant cards come about by two routes: parsed from JSON, or built from an
 * intent or an emergency answer. The parser tests show that a bad version or title rejects the
 * whole card, while a bad optional part is dropped and the rest survives. The builder tests check
 * the wording, the question asked before an action and the intent that the action carries. Texts
 * come from the current language table, which is global, so the English checks switch it through a
 * guard that restores Russian.
 */
#include <gtest/gtest.h>

#include "AssistantTesting.h"
#include "assistant/cards/CardParser.h"
#include "assistant/cards/IntentCards.h"
#include "support/QtPrinters.h"

namespace orvel::assistant {

using data::AssistantCard;
using data::CardAction;
using data::CardLine;
using data::CardLink;
using data::CardSection;

namespace {

using test::json;
using test::Json;
using test::UseLanguage;

// The version and the title are the only parts these cases break. The last check is the smallest
// card that passes, which proves that the rejections are not caused by the missing optional
// fields.
TEST(CardParser, WhatGivesNoCard) {
    const char* cases[] = {
        R"({"v":"2","title":"Столик"})",  // the version must be the number 2
        R"({"v":1,"title":"Столик"})",
        R"({"title":"Столик"})",
        R"({"v":2,"title":"   "})",  // empty once trimmed
        R"({"v":2,"title":7})",
        R"({"v":2})",
        R"([1,2])",
    };
    for (const char* c : cases) EXPECT_FALSE(parseAssistantCard(json(c))) << c;
    EXPECT_TRUE(parseAssistantCard(json(R"({"v":2,"title":"x"})")));
}

// One card mixes good and bad values in nearly every field, so the test also shows that a fault in
// one does not spoil its neighbours.
TEST(CardParser, FieldsAndLimits) {
    const QString longTitle = QString(100, QLatin1Char('t'));
    Json card = json(R"({"v":2,"tone":"bad","kind":"booking","env":"office","sup":" «Ракушка» ",
        "nums":[{"v":"19:30","l":"Сегодня","tone":"bad"},{"v":19,"l":"drop"},{"v":"4","l":"Гостей","s":"мест","tone":"x"},
                {"v":"a","l":"b"},{"v":"c","l":"d"}],
        "ask":{"t":"Во сколько?","h":"Время"},
        "body":"старое","body2":"новое",
        "sections":[{"h":"Меню","lines":[{"n":"Суп","q":"2","p":"300 ₽"},{"n":"Хлеб"},{"q":"1"},{"n":"Чай","s":"90","p":"80","tone":"ok"}],"tot":"390"},{"lines":[]}],
        "src":{"text":"Orvel","at":"2026-04-01T09:05:00"},
        "until":"not a date","foot":"  ","open":{"text":"Открыть","t":"bookings"}})");
    // Trimming must come before the cut. The 104 characters lose their 4 spaces and are then cut
    // to 80 letters; cutting first would keep 2 spaces and leave only 78.
    card["title"] = ("  " + longTitle + "  ").toStdString();
    const std::optional<AssistantCard> got = parseAssistantCard(card);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->title, QString(80, QLatin1Char('t')));
    EXPECT_EQ(got->tone, QStringLiteral("err")) << "\"bad\" on the card reads as \"err\"";
    EXPECT_EQ(got->kind, QStringLiteral("booking"));
    // "office" is not an accepted value, so the field is left empty instead of being passed on.
    EXPECT_EQ(got->env, std::nullopt);
    EXPECT_EQ(got->sup, QStringLiteral("«Ракушка»"));
    // Of five entries the one with the number 19 is dropped, leaving four; the limit then keeps
    // "19:30", "4" and "a", and "c" falls off. Invalid entries do not use up places.
    ASSERT_EQ(got->nums.size(), 3u) << "a number value must be a string; three at most";
    EXPECT_EQ(got->nums[0].tone, QStringLiteral("bad")) << "stays \"bad\" on a number";
    EXPECT_EQ(got->nums[1].s, QStringLiteral("мест"));
    // An unknown tone is removed, but the number it belongs to stays.
    EXPECT_EQ(got->nums[1].tone, std::nullopt);
    EXPECT_EQ(got->nums[2].v, QStringLiteral("a"));
    ASSERT_TRUE(got->ask);
    EXPECT_EQ(got->ask->h, QStringLiteral("Время"));
    // When both are given, "body2" wins over "body".
    EXPECT_EQ(got->body, QStringLiteral("новое"));
    ASSERT_EQ(got->sections.size(), 1u) << "a section without a heading is skipped";
    const CardSection& menu = got->sections[0];
    // Four lines come in and three remain: the one with only "q" has no name to show.
    ASSERT_EQ(menu.lines.size(), 3u);
    EXPECT_EQ(menu.lines[0].s, QStringLiteral("300 ₽")) << "\"p\" is the price without \"s\"";
    EXPECT_EQ(menu.lines[0].q, QStringLiteral("2"));
    EXPECT_EQ(menu.lines[1], (CardLine{QStringLiteral("Хлеб"), std::nullopt, std::nullopt, std::nullopt}));
    // This line has both "s" and "p"; "s" takes precedence, so 90 is shown and not 80.
    EXPECT_EQ(menu.lines[2].s, QStringLiteral("90"));
    EXPECT_EQ(menu.lines[2].tone, QStringLiteral("ok"));
    EXPECT_EQ(menu.tot, QStringLiteral("390"));
    EXPECT_EQ(got->srcText, QStringLiteral("Orvel"));
    ASSERT_TRUE(got->srcAt);
    EXPECT_EQ(got->srcAt->time(), QTime(9, 5));
    // An unreadable date leaves the field empty without rejecting the card.
    EXPECT_EQ(got->until, std::nullopt);
    // Two spaces trim to nothing, which counts as absent.
    EXPECT_EQ(got->foot, std::nullopt);
    EXPECT_EQ(got->open, CardLink{QStringLiteral("Открыть")});
}

TEST(CardParser, ActionsTakeTheFirstFourValidOnes) {
    const std::optional<AssistantCard> card = parseAssistantCard(json(R"({"v":2,"title":"t","actions":[
        {"id":"a","text":"A","primary":true,"confirm":"Точно?","intent":{"intent":"x"}},
        {"id":"b"},
        {"id":"c","text":"C","primary":"true","intent":[1]},
        {"id":"d","text":"D"},
        {"id":"e","text":"E"},
        {"id":"f","text":"F"}]})"));
    ASSERT_TRUE(card);
    QStringList ids;
    for (const CardAction& a : card->actions) ids << a.id;
    // "b" has no text and is passed over, so "e" still fits as the fourth and "f" is the first one
    // left out. Had "b" been counted, the list would end at "d".
    EXPECT_EQ(ids, (QStringList{"a", "c", "d", "e"})) << "the action without text is skipped, not counted";
    EXPECT_TRUE(card->actions[0].primary);
    EXPECT_EQ(card->actions[0].confirm, QStringLiteral("Точно?"));
    EXPECT_EQ(card->actions[0].intent, json(R"({"intent":"x"})"));
    EXPECT_FALSE(card->actions[1].primary) << "only the JSON value true";
    // An intent must be an object; the array is discarded while the action itself is kept.
    EXPECT_EQ(card->actions[1].intent, std::nullopt);
    EXPECT_EQ(card->actions[0].confirmId, std::nullopt);
}

// A link needs a text and a target. The url is matched exactly, with no trimming and no case
// folding, so a leading space or an upper-case scheme loses the link. A url that is not a string
// is ignored and "t" can still serve as the target.
TEST(CardParser, LinkTargets) {
    struct Case {
        const char* open;
        bool link;
    };
    const Case cases[] = {
        {R"({"text":"Сайт","url":"https://orvel.example/a"})", true},
        {R"({"text":"Сайт","url":"http://orvel.example/a"})", false},
        {R"({"text":"Брони","url":"#/bookings"})", true},
        {R"({"text":"Чат","url":"orvel://chat/1"})", true},
        {R"({"text":"Сайт","url":"HTTPS://orvel.example"})", false},
        {R"({"text":"Сайт","url":" https://orvel.example"})", false},
        {R"({"text":"Брони","t":"bookings"})", true},
        {R"({"text":"Брони","url":5,"t":"bookings"})", true},
        {R"({"text":"Брони"})", false},
        {R"({"url":"https://orvel.example"})", false},
    };
    for (const Case& c : cases) {
        Json card = json(R"({"v":2,"title":"t"})");
        card["open"] = json(c.open);
        const std::optional<AssistantCard> got = parseAssistantCard(card);
        // A refused link must not take the card with it.
        ASSERT_TRUE(got);
        EXPECT_EQ(got->open.has_value(), c.link) << c.open;
    }
    Json card = json(R"({"v":2,"title":"t","open":{"text":"Сайт"}})");
    // The part before the filler is 22 characters long, so the url has 502, just over the limit.
    card["open"]["url"] = "https://orvel.example/" + std::string(480, 'a');
    EXPECT_FALSE(parseAssistantCard(card)->open) << "longer than 500 characters";
}

TEST(CardParser, CutsKeepWholeCharacters) {
    Json card = json(R"({"v":2})");
    // Each emoji takes two UTF-16 units, so the title has 83. The limit of 80 would fall between
    // the halves of the first emoji; the cut moves back to 79 to avoid leaving half a character.
    card["title"] = (QString(79, QLatin1Char('a')) + QStringLiteral("😀😀")).toStdString();
    const std::optional<AssistantCard> got = parseAssistantCard(card);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->title, QString(79, QLatin1Char('a'))) << "the pair at the cut is left out whole";
}

TEST(IntentCards, BookingInRussianAndEnglish) {
    const Json intent = json(
        R"({"intent":"booking.create","slots":{"time":"19:30","guests":2,"restaurant":"Ракушка","date":"tomorrow"},"missing":[],"ask":null})");
    // The third argument is a text for the body, but a booking has a fixed sentence of its own, as
    // the body check below confirms.
    const AssistantCard ru = cardFromIntent(intent, std::nullopt, QStringLiteral("ignored"));
    EXPECT_EQ(ru.title, QStringLiteral("Столик на 19:30"));
    EXPECT_EQ(ru.kind, QStringLiteral("booking"));
    EXPECT_EQ(ru.tone, QStringLiteral("info"));
    EXPECT_EQ(ru.sup, QStringLiteral("«Ракушка»"));
    ASSERT_EQ(ru.nums.size(), 2u);
    EXPECT_EQ(ru.nums[0].v, QStringLiteral("19:30"));
    EXPECT_EQ(ru.nums[0].l, QStringLiteral("Завтра"));
    // The slot holds the JSON number 2, which has to be turned into text for display.
    EXPECT_EQ(ru.nums[1].v, QStringLiteral("2"));
    EXPECT_EQ(ru.nums[1].l, QStringLiteral("Гостей"));
    EXPECT_EQ(ru.body, QStringLiteral("Ресторан подтвердит бронь, ответ придёт сюда."));
    ASSERT_EQ(ru.actions.size(), 1u);
    EXPECT_EQ(ru.actions[0].id, QStringLiteral("send"));
    EXPECT_EQ(ru.actions[0].text, QStringLiteral("Забронировать"));
    EXPECT_TRUE(ru.actions[0].primary);
    EXPECT_EQ(ru.actions[0].confirm, QStringLiteral("Бронирую в «Ракушка» завтра в 19:30, гостей: 2?"));
    // The action carries the whole intent unchanged, so what is sent on confirmation is what was
    // understood, not the wording on the card.
    EXPECT_EQ(ru.actions[0].intent, intent);

    // Works on a copy, because the English part below needs the intent with its date still in
    // place.
    Json noDate = intent;
    noDate["slots"].erase("date");
    const AssistantCard today = cardFromIntent(noDate, QStringLiteral("c1"), std::nullopt);
    EXPECT_EQ(today.nums[0].l, QStringLiteral("Сегодня"));
    EXPECT_EQ(today.actions[0].confirm, QStringLiteral("Бронирую в «Ракушка» 19:30, гостей: 2?"));
    // The id passed to the builder ends up on the action, which ties the confirmation to the
    // request.
    EXPECT_EQ(today.actions[0].confirmId, QStringLiteral("c1"));

    // Stays in force to the end of the test, and its destructor restores Russian even if an
    // assertion returns early. The cards above already hold their texts and are not affected.
    UseLanguage english(AppStrings::english());
    const AssistantCard en = cardFromIntent(intent, std::nullopt, std::nullopt);
    EXPECT_EQ(en.title, QStringLiteral("Table at 19:30"));
    // Only the wording and the quotation marks change with the language; the restaurant name is
    // kept as given.
    EXPECT_EQ(en.actions[0].confirm, QStringLiteral("Shall I book at “Ракушка” tomorrow at 19:30, for 2?"));
}

TEST(IntentCards, OtherIntentsNameWhatTheyConfirm) {
    struct Case {
        const char* intent;
        const char* title;
        const char* button;
        const char* question;
    };
    // Questions use whatever slots are present and shorten when they are missing: a message
    // without slots asks just "Отправить?". A "when" slot is quoted as it stands, while "date" and
    // "time" are put into words, so "tomorrow" and "9:00" become "завтра в 9:00". An unknown
    // intent gets general wording, and slots that are not an object count as none.
    const Case cases[] = {
        {R"({"intent":"booking.cancel","slots":{}})", "Отмена брони", "Отменить бронь", "Бронирую?"},
        {R"({"intent":"message.send","slots":{"to":"Маше","text":"Буду в семь"}})", "Сообщение", "Отправить",
         "Отправить Маше: «Буду в семь»?"},
        {R"({"intent":"message.send"})", "Сообщение", "Отправить", "Отправить?"},
        {R"({"intent":"reminder.create","slots":{"what":"Позвонить маме","when":"tomorrow 10:00"}})", "Напоминание",
         "Напомнить", "Напомнить: «Позвонить маме» — tomorrow 10:00?"},
        {R"({"intent":"reminder.create","slots":{"what":"Полить цветы","date":"tomorrow","time":"9:00"}})",
         "Напоминание", "Напомнить", "Напомнить: «Полить цветы» — завтра в 9:00?"},
        {R"({"intent":"taxi.order","slots":"oops"})", "Заявка", "Отправить", "Отправить?"},
    };
    for (const Case& c : cases) {
        const AssistantCard card = cardFromIntent(json(c.intent), std::nullopt, std::nullopt);
        EXPECT_EQ(card.title, QString::fromUtf8(c.title)) << c.intent;
        // at() throws if a card has no action, which fails the test cleanly where operator[] would
        // be undefined behaviour.
        EXPECT_EQ(card.actions.at(0).text, QString::fromUtf8(c.button)) << c.intent;
        EXPECT_EQ(card.actions.at(0).confirm, QString::fromUtf8(c.question)) << c.intent;
    }
    const AssistantCard proposal =
        cardFromIntent(json(R"({"intent":"message.send"})"), QStringLiteral("c9"), QString(400, QLatin1Char('x')));
    EXPECT_EQ(proposal.kind, QStringLiteral("request"));
    // Unlike a booking, this intent shows the supplied text, cut from 400 characters to 300.
    EXPECT_EQ(proposal.body, QString(300, QLatin1Char('x')));
    EXPECT_EQ(proposal.actions[0].confirmId, QStringLiteral("c9"));
    EXPECT_EQ(cardFromIntent(json(R"({"intent":"message.send"})"), std::nullopt, QString()).body, std::nullopt);
}

// Maps date codes to words. No date means today, and an ISO date is shown as day and month, so
// 2026-04-07 gives 07.04. Anything unrecognised gets the neutral "Дата", including a Russian word,
// since only the codes are understood.
TEST(IntentCards, DateWords) {
    const std::pair<std::optional<QString>, const char*> cases[] = {
        {std::nullopt, "Сегодня"},
        {QStringLiteral("today"), "Сегодня"},
        {QStringLiteral("tomorrow"), "Завтра"},
        {QStringLiteral("weekday:wed"), "В среду"},
        {QStringLiteral("weekday:sun"), "В воскресенье"},
        {QStringLiteral("weekday:xyz"), "Дата"},
        {QStringLiteral("2026-04-07"), "07.04"},
        {QStringLiteral("завтра"), "Дата"},
    };
    for (const auto& [date, word] : cases)
        EXPECT_EQ(dateWord(date), QString::fromUtf8(word)) << date.value_or(QStringLiteral("none")).toStdString();
    UseLanguage english(AppStrings::english());
    EXPECT_EQ(dateWord(QStringLiteral("weekday:mon")), QStringLiteral("On Monday"));
}

// An emergency card must appear even when the answer is incomplete. Without "call" it falls back
// to 112 and the general service label, and a reply that is not a string only loses the body.
TEST(IntentCards, EmergencyCard) {
    const AssistantCard ambulance = emergencyCard(json(R"({"call":"103","reply":"Дышите ровно."})"));
    EXPECT_EQ(ambulance.title, QStringLiteral("Позвоните 103"));
    EXPECT_EQ(ambulance.kind, QStringLiteral("redflag"));
    EXPECT_EQ(ambulance.tone, QStringLiteral("err"));
    ASSERT_EQ(ambulance.nums.size(), 1u);
    EXPECT_EQ(ambulance.nums[0].l, QStringLiteral("Скорая"));
    EXPECT_EQ(ambulance.body, QStringLiteral("Дышите ровно."));
    // The card offers no action to confirm; it only shows the number and the advice.
    EXPECT_TRUE(ambulance.actions.empty());

    const AssistantCard general = emergencyCard(json(R"({"reply":5})"));
    EXPECT_EQ(general.title, QStringLiteral("Позвоните 112"));
    EXPECT_EQ(general.nums[0].l, QStringLiteral("Экстренная служба"));
    EXPECT_EQ(general.body, std::nullopt);
    // An overlong number is cut to its first 8 characters, here from 12, and not replaced by the
    // fallback.
    EXPECT_EQ(emergencyCard(json(R"({"call":"123456789012"})")).nums[0].v, QStringLiteral("12345678"));
}

}  // namespace
}  // namespace orvel::assistant
