/*
 * Copies a card record into nested maps and lists that views can read by field name. cardVariant
 * walks the record once and hands numbers, sections and actions to their own helpers, while the
 * put overloads leave absent optional fields out. The key strings are the contract with the views,
 * so renaming one here means renaming it there.
 */
#include "data/cards/CardVariant.h"

#include <QVariantList>

namespace orvel::data {
namespace {

// A value that is present but empty is still inserted, so a view can tell it from an absent one.
void put(QVariantMap& map, const char* key, const std::optional<QString>& value) {
    if (value) map.insert(QString::fromLatin1(key), *value);
}

void put(QVariantMap& map, const char* key, const std::optional<QDateTime>& value) {
    // A date-time that is set but invalid counts as absent, so a key in the map means a usable
    // date.
    if (value && value->isValid()) map.insert(QString::fromLatin1(key), *value);
}

QVariantMap numberVariant(const CardNumber& number) {
    QVariantMap out{{QStringLiteral("v"), number.v}, {QStringLiteral("l"), number.l}};
    put(out, "s", number.s);
    put(out, "tone", number.tone);
    return out;
}

QVariantMap lineVariant(const CardLine& line) {
    QVariantMap out{{QStringLiteral("n"), line.n}};
    put(out, "q", line.q);
    put(out, "s", line.s);
    put(out, "tone", line.tone);
    return out;
}

QVariantMap sectionVariant(const CardSection& section) {
    QVariantList lines;
    for (const CardLine& line : section.lines) lines << lineVariant(line);
    QVariantMap out{{QStringLiteral("h"), section.h}, {QStringLiteral("lines"), lines}};
    put(out, "tot", section.tot);
    return out;
}

// The intent is reduced to a flag and confirmId is not copied, so code that runs an action has to
// find the record again, for example by its id.
QVariantMap actionVariant(const CardAction& action) {
    QVariantMap out{{QStringLiteral("id"), action.id},
                    {QStringLiteral("text"), action.text},
                    {QStringLiteral("primary"), action.primary},
                    {QStringLiteral("hasIntent"), action.intent.has_value()}};
    put(out, "confirm", action.confirm);
    return out;
}

}  // namespace

QVariantMap cardVariant(const AssistantCard& card) {
    QVariantMap out{{QStringLiteral("title"), card.title}};
    put(out, "kind", card.kind);
    put(out, "tone", card.tone);
    put(out, "sup", card.sup);
    put(out, "sub", card.sub);
    QVariantList nums;
    for (const CardNumber& number : card.nums) nums << numberVariant(number);
    // Lists go in even when empty, unlike optional fields, so a view can take their length without
    // first testing for the key. The sections and actions below follow the same rule.
    out.insert(QStringLiteral("nums"), nums);
    if (card.ask) {
        QVariantMap ask{{QStringLiteral("t"), card.ask->t}};
        put(ask, "h", card.ask->h);
        out.insert(QStringLiteral("ask"), ask);
    }
    put(out, "body", card.body);
    QVariantList sections;
    for (const CardSection& section : card.sections) sections << sectionVariant(section);
    out.insert(QStringLiteral("sections"), sections);
    if (card.open) out.insert(QStringLiteral("open"), QVariantMap{{QStringLiteral("text"), card.open->text}});
    put(out, "foot", card.foot);
    QVariantList actions;
    for (const CardAction& action : card.actions) actions << actionVariant(action);
    out.insert(QStringLiteral("actions"), actions);
    put(out, "srcText", card.srcText);
    put(out, "srcAt", card.srcAt);
    put(out, "env", card.env);
    put(out, "until", card.until);
    return out;
}

}  // namespace orvel::data
