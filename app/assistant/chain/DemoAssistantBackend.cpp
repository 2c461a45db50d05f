/*
 * Answers requests with fixed samples chosen by keyword. Each sample card is written as card JSON
 * and goes through parseAssistantCard, so it must meet that parser's rules: "v" has to be the
 * number 2 and a title has to be present, or the reply arrives without its card. The texts are
 * picked while the JSON is built, which is why the cards are functions and not constants.
 */
#include "assistant/chain/DemoAssistantBackend.h"

#include "assistant/cards/CardParser.h"
#include "core/text/AppStrings.h"

namespace orvel::assistant {
namespace {

using Json = nlohmann::ordered_json;

// For values inside the JSON, where nlohmann keeps strings as UTF-8 std::string; pickText below
// gives the QString that a reply text needs.
std::string pick(const char16_t* ru, const char16_t* en) { return uiText(TextPair{ru, en}).toStdString(); }

QString pickText(const char16_t* ru, const char16_t* en) { return uiText(TextPair{ru, en}); }

// One entry of "nums": value and label. Both are strings, a count of guests too, and this "v" has
// nothing to do with the card's version "v".
Json number(const std::string& v, const std::string& l) { return Json{{"v", v}, {"l", l}}; }

Json bookingCard() {
    // A brace list made only of pairs that start with a string becomes an object, so "slots" is an
    // object with four keys. The empty list needs Json::array(), as empty braces would not make an
    // array. An empty "missing" marks the intent as complete.
    Json intent = {{"intent", "booking.create"},
                   {"slots", {{"restaurant", "Ракушка"}, {"date", "today"}, {"time", "19:30"}, {"guests", 4}}},
                   {"missing", Json::array()},
                   {"ask", nullptr}};
    // The numbers, the question and the intent's slots state the same booking (19:30, today, 4
    // guests) separately, so a change to one has to be made in all of them. The second action,
    // "other", carries neither a question nor an intent.
    return {
        {"v", 2},
        {"kind", "booking"},
        {"tone", "info"},
        {"title", pick(u"Столик на 19:30", u"Table for 7:30 pm")},
        {"sup", pick(u"«Ракушка» · пример без сервера", u"Rakushka · demo without a server")},
        {"nums", Json::array({number("19:30", pick(u"Сегодня", u"Today")), number("4", pick(u"Гостей", u"Guests"))})},
        {"body", pick(u"Ресторан подтвердит бронь в течение 5 минут.",
                      u"The restaurant will confirm the booking within 5 minutes.")},
        {"env", "personal"},
        {"actions", Json::array({{{"id", "book"},
                                  {"text", pick(u"Забронировать", u"Book")},
                                  {"primary", true},
                                  {"confirm", pick(u"Бронирую столик на 19:30 на четверых?",
                                                   u"Book a table for four at 7:30 pm?")},
                                  {"intent", intent}},
                                 {{"id", "other"}, {"text", pick(u"Другое время", u"Another time")}}})}};
}

Json reminderCard() {
    // The slots are the same in both languages; only the texts on the card are picked by language.
    // The time 10:00 appears in "when", in the number and in the question, and has to agree.
    Json intent = {{"intent", "reminder.create"},
                   {"slots", {{"what", "Позвонить маме"}, {"when", "tomorrow 10:00"}}},
                   {"missing", Json::array()},
                   {"ask", nullptr}};
    return {{"v", 2},
            {"kind", "reminder"},
            {"tone", "ok"},
            {"title", pick(u"Напомню завтра", u"Reminder for tomorrow")},
            {"sup", pick(u"пример без сервера", u"demo without a server")},
            {"nums", Json::array({number("10:00", pick(u"Завтра", u"Tomorrow"))})},
            {"body", pick(u"Позвонить маме.", u"Call mom.")},
            {"actions", Json::array({{{"id", "save"},
                                      {"text", pick(u"Сохранить", u"Save")},
                                      {"primary", true},
                                      {"confirm", pick(u"Ставлю напоминание на завтра, 10:00?",
                                                       u"Set a reminder for tomorrow, 10:00 am?")},
                                      {"intent", intent}}})}};
}

Json weatherCard() {
    // There are no actions, since a forecast leaves nothing to confirm. The note that this is a
    // sample stands in "src", while the booking and reminder cards have it in "sup".
    return {{"v", 2},
            {"kind", "weather"},
            {"tone", "info"},
            {"title", pick(u"Погода сегодня", u"Today's weather")},
            {"nums",
             Json::array({number("+4°", pick(u"Сейчас", u"Now")), number("18:00", pick(u"Дождь с", u"Rain from"))})},
            {"body", pick(u"Возьмите зонт.", u"Take an umbrella.")},
            {"src", {{"text", pick(u"пример без сервера", u"demo without a server")}}}};
}

// Each phrase suggested here contains a keyword that demoAssistantReply looks for, such as "погод"
// in «какая погода». When the keywords change, these phrases have to follow, or the help would
// suggest requests that lead back to it.
Json helpCard() {
    return {{"v", 2},
            {"kind", "help"},
            {"tone", "info"},
            {"title", pick(u"Пока это пример", u"This is just a demo")},
            {"body", pick(u"Скажите «забронируй столик», «напомни позвонить маме» или «какая погода».",
                          u"Say “book a table”, “remind me to call mom” or “what's the weather”.")}};
}

// A case-sensitive substring search, so the keywords are written in lower case and the caller
// lowers the text first.
bool containsAny(const QString& text, std::initializer_list<const char16_t*> words) {
    for (const char16_t* word : words)
        if (text.contains(QString::fromUtf16(word))) return true;
    return false;
}

}  // namespace

AssistantReply demoAssistantReply(const QString& request) {
    const QString text = request.toLower();
    // Russian keywords are stems, so "брон" matches both "бронь" and "забронируй". The first group
    // that matches decides: "remind me to book a table" gives the booking card, because this test
    // comes before the reminder.
    if (containsAny(text, {u"брон", u"столик", u"book", u"table"}))
        return {pickText(u"Нашёл столик в «Ракушке» на 19:30, четверо. Бронирую?",
                         u"Found a table at Rakushka for 7:30 pm, four people. Shall I book it?"),
                parseAssistantCard(bookingCard())};
    if (containsAny(text, {u"напомн", u"remind"}))
        return {pickText(u"Напомню завтра в 10:00.", u"I'll remind you tomorrow at 10:00 am."),
                parseAssistantCard(reminderCard())};
    if (containsAny(text, {u"погод", u"weather"}))
        return {pickText(u"Сейчас +4, к вечеру дождь.", u"It's +4 now, rain by evening."),
                parseAssistantCard(weatherCard())};
    // Reached when no keyword matches, also for an empty request, so every request gets a reply.
    return {pickText(u"Пока умею показать бронь, напоминание и погоду — это пример без сервера.",
                     u"For now I can show a booking, a reminder and the weather — this is a demo without a server."),
            parseAssistantCard(helpCard())};
}

// The reply is complete at once, so the progress callback is never called.
QCoro::Task<AssistantReply> DemoAssistantBackend::answer(QString text, ReplyProgress) {
    co_return demoAssistantReply(text);
}

}  // namespace orvel::assistant
