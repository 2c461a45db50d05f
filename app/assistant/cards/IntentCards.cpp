/*
 * Turns an intent, or the data of a red flag, into a card with its texts filled in. cardFromIntent
 * reads the name and the slots out of loosely shaped JSON, picks title and button by the name, and
 * builds the question that the "send" action asks first. Slots are read through slotText, so wrong
 * types and overlong values are dealt with before any sentence is put together. The language is
 * read while the card is built, so a finished card keeps its wording when the language changes.
 */
#include "assistant/cards/IntentCards.h"

#include <QDate>
#include <QDateTime>

#include "assistant/cards/CardTexts.h"
#include "core/text/AppStrings.h"
#include "core/text/Formatters.h"
#include "core/text/TextCut.h"

namespace orvel::assistant {

using data::AssistantCard;
using data::CardAction;
using data::CardNumber;

namespace {

using Json = nlohmann::ordered_json;

// A slot written as text (a number in its decimal form), cut to 60 characters; absent otherwise.
std::optional<QString> slotText(const Json& slotMap, const char* key) {
    const auto it = slotMap.find(key);
    if (it == slotMap.end()) return std::nullopt;
    QString value;
    // Booleans, nulls, arrays and objects count as absent, just like a missing key. Floats get at
    // most 15 significant digits and no trailing zeros: 4.0 reads "4" and 2.5 reads "2.5".
    if (it->is_string())
        value = QString::fromStdString(it->get<std::string>());
    else if (it->is_number_integer())
        value = QString::number(it->get<qint64>());
    else if (it->is_number_unsigned())
        value = QString::number(it->get<quint64>());
    else if (it->is_number_float())
        value = QString::number(it->get<double>(), 'g', 15);
    else
        return std::nullopt;
    return cutWhole(value, 60);
}

// The order of the keys is their priority. A value of nothing but spaces is passed over, so a
// later key can still supply the text; the value found is returned untrimmed.
std::optional<QString> firstSlot(const Json& slotMap, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (std::optional<QString> value = slotText(slotMap, key); value && !value->trimmed().isEmpty()) return value;
    return std::nullopt;
}

// "завтра в 19:30" / "tomorrow at 19:30", or whichever of the two is present.
QString whenText(const std::optional<QString>& date, const std::optional<QString>& time) {
    // An absent date must stay empty here, because dateWord would turn it into "today" and the
    // question would name a day the intent never gave. Lower case suits the middle of a sentence:
    // "weekday:fri" with "19:30" gives "в пятницу в 19:30".
    QString when = date ? dateWord(date).toLower() : QString();
    if (!when.isEmpty() && time)
        return when + (currentIsEnglish() ? QStringLiteral(" at ") : QStringLiteral(" в ")) + *time;
    if (time) return *time;
    return when;
}

// Quotation marks follow the app language: guillemets in Russian, curly double quotes in English.
QString quoted(const QString& text) {
    return currentIsEnglish() ? QStringLiteral("“") + text + QStringLiteral("”")
                              : QStringLiteral("«") + text + QStringLiteral("»");
}

// Each part brings its own separator, so a part that is absent leaves no gap. Restaurant
// "Ракушка", when "сегодня в 19:30" and guests "4" give "Бронирую в «Ракушка» сегодня в 19:30,
// гостей: 4?"; with none of them the question is just "Бронирую?".
QString bookingQuestion(const std::optional<QString>& restaurant, const QString& when,
                        const std::optional<QString>& guests) {
    QString q = currentIsEnglish() ? QStringLiteral("Shall I book") : QStringLiteral("Бронирую");
    if (restaurant) q += (currentIsEnglish() ? QStringLiteral(" at ") : QStringLiteral(" в ")) + quoted(*restaurant);
    if (!when.isEmpty()) q += QLatin1Char(' ') + when;
    if (guests) q += (currentIsEnglish() ? QStringLiteral(", for ") : QStringLiteral(", гостей: ")) + *guests;
    return q + QLatin1Char('?');
}

// "Отправить Маше: «Буду в семь»?": the recipient and the text, when the intent names them.
QString messageQuestion(const QString& button, const Json& slotMap) {
    QString q = button;
    // Several key names are accepted for the same thing, the most specific first; "name" counts as
    // the recipient only when the other three are absent or blank. Without recipient and text the
    // question is the button's word with a question mark.
    if (auto to = firstSlot(slotMap, {"to", "recipient", "contact", "name"}))
        q += (currentIsEnglish() ? QStringLiteral(" to ") : QStringLiteral(" ")) + *to;
    if (auto text = firstSlot(slotMap, {"text", "message", "body"})) q += QStringLiteral(": ") + quoted(*text);
    return q + QLatin1Char('?');
}

// "Напомнить: «Позвонить маме» — tomorrow 10:00?": what and when, when the intent names them.
QString reminderQuestion(const QString& button, const Json& slotMap) {
    QString q = button;
    if (auto what = firstSlot(slotMap, {"what", "text"})) q += QStringLiteral(": ") + quoted(*what);
    // A ready-made "when" wins and is shown as written. Only without it is the phrase composed
    // from "date" and "time", so "tomorrow" and "10:00" become "tomorrow at 10:00".
    QString when = firstSlot(slotMap, {"when"}).value_or(QString());
    if (when.isEmpty()) when = whenText(slotText(slotMap, "date"), slotText(slotMap, "time"));
    if (!when.isEmpty()) q += QStringLiteral(" — ") + when;
    return q + QLatin1Char('?');
}

struct Names {
    TextPair title;
    TextPair button;
};

// Names are compared whole and case-sensitively. Any other name, the empty one included, gets the
// general request texts, so the card always has a title and a button.
Names namesOf(const QString& name) {
    if (name == QLatin1String("booking.create")) return {texts::bookingTitle, texts::bookingButton};
    if (name == QLatin1String("booking.cancel")) return {texts::cancelTitle, texts::cancelButton};
    if (name == QLatin1String("booking.reschedule")) return {texts::rescheduleTitle, texts::rescheduleButton};
    if (name == QLatin1String("reminder.create")) return {texts::reminderTitle, texts::reminderButton};
    if (name == QLatin1String("message.send")) return {texts::messageTitle, texts::messageButton};
    return {texts::requestTitle, texts::requestButton};
}

}  // namespace

QString dateWord(const std::optional<QString>& date) {
    if (!date || *date == QLatin1String("today")) return uiText(texts::today);
    if (*date == QLatin1String("tomorrow")) return uiText(texts::tomorrow);
    if (date->startsWith(QLatin1String("weekday:"))) {
        // Same order as texts::weekdays, since the index found here selects the label there.
        static const char* const keys[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
        // 8 is the length of "weekday:", so the view starts at the day key. It points into *date
        // and makes no copy.
        const QStringView key = QStringView(*date).mid(8);
        for (int i = 0; i < 7; ++i)
            if (key == QLatin1String(keys[i])) return uiText(texts::weekdays[i]);
        return uiText(texts::someDate);
    }
    // The formatter takes a date-time, so the day is given a time. Noon exists on every day, while
    // midnight can be skipped where the clocks go forward at that hour.
    if (const QDate day = QDate::fromString(*date, Qt::ISODate); day.isValid())
        return formatDayMonthShort(QDateTime(day, QTime(12, 0)));
    QDateTime instant = QDateTime::fromString(*date, Qt::ISODateWithMs);
    if (!instant.isValid()) instant = QDateTime::fromString(*date, Qt::ISODate);
    if (instant.isValid()) return formatDayMonthShort(instant);
    return uiText(texts::someDate);
}

AssistantCard cardFromIntent(const Json& intent, const std::optional<QString>& confirmId,
                             const std::optional<QString>& bodyText) {
    // Anything but an object with a string "intent" gives an empty name, which leads to the
    // general request card instead of an exception from at() or get().
    const QString name = intent.is_object() && intent.contains("intent") && intent.at("intent").is_string()
                             ? QString::fromStdString(intent.at("intent").get<std::string>())
                             : QString();
    // Stays an empty object when "slots" is missing or is no object, so the slot lookups below
    // simply find nothing.
    Json slotMap = Json::object();
    if (intent.is_object())
        if (const auto it = intent.find("slots"); it != intent.end() && it->is_object()) slotMap = *it;
    const Names names = namesOf(name);
    const QString button = uiText(names.button);
    const bool booking = name.startsWith(QLatin1String("booking."));

    const std::optional<QString> time = slotText(slotMap, "time");
    const std::optional<QString> guests = slotText(slotMap, "guests");
    const std::optional<QString> restaurant = slotText(slotMap, "restaurant");
    const std::optional<QString> date = slotText(slotMap, "date");

    AssistantCard card;
    card.title = uiText(names.title);
    card.kind = booking ? QStringLiteral("booking") : QStringLiteral("request");
    card.tone = QStringLiteral("info");
    if (booking) {
        // The day is the label under the time. Unlike in the question, a missing date reads
        // "Today" here, because dateWord gets the absent value itself: "19:30" alone gives the
        // number "19:30" labelled "Today".
        if (time) card.nums.push_back(CardNumber{*time, dateWord(date), std::nullopt, std::nullopt});
        if (guests) card.nums.push_back(CardNumber{*guests, uiText(texts::guests), std::nullopt, std::nullopt});
        if (time) card.title += (currentIsEnglish() ? QStringLiteral(" at ") : QStringLiteral(" на ")) + *time;
        card.body = uiText(texts::bookingBody);
    } else if (bodyText && !bodyText->isEmpty()) {
        card.body = cutWhole(*bodyText, 300);
    }
    // Applies to an intent of any kind that names a restaurant. These guillemets are fixed,
    // whereas quoted() changes them with the language.
    if (restaurant) card.sup = QStringLiteral("«") + *restaurant + QStringLiteral("»");

    QString question;
    if (booking)
        question = bookingQuestion(restaurant, whenText(date, time), guests);
    else if (name == QLatin1String("message.send"))
        question = messageQuestion(button, slotMap);
    else if (name == QLatin1String("reminder.create"))
        question = reminderQuestion(button, slotMap);
    else
        question = button + QLatin1Char('?');

    CardAction send;
    send.id = QStringLiteral("send");
    send.text = button;
    send.primary = true;
    send.confirm = question;
    // The intent travels whole and unchanged. The cuts made by slotText affect only what is shown,
    // not what the action carries.
    send.intent = intent;
    send.confirmId = confirmId;
    card.actions.push_back(std::move(send));
    return card;
}

// The number defaults to 112 and is replaced only by a string "call", cut to 8 characters; a
// numeric "call" is ignored. The same value goes into the title and the big number, so the two
// cannot differ.
AssistantCard emergencyCard(const Json& data) {
    QString call = QStringLiteral("112");
    if (data.is_object())
        if (const auto it = data.find("call"); it != data.end() && it->is_string())
            call = cutWhole(QString::fromStdString(it->get<std::string>()), 8);
    AssistantCard card;
    card.title = uiText(texts::callPrefix) + call;
    card.kind = QStringLiteral("redflag");
    card.tone = QStringLiteral("err");
    // Only the exact text "103" is labelled as the ambulance; every other number, the default
    // included, gets the general label.
    const TextPair label = call == QLatin1String("103") ? texts::ambulance : texts::emergencyServices;
    card.nums.push_back(CardNumber{call, uiText(label), std::nullopt, std::nullopt});
    if (data.is_object())
        if (const auto it = data.find("reply"); it != data.end() && it->is_string())
            card.body = cutWhole(QString::fromStdString(it->get<std::string>()), 1000);
    return card;
}

}  // namespace orvel::assistant
