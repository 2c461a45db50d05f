/*
 * Reads an assistant card from JSON, accepting only version 2 with a title. Small readers return
 * an absent value for a missing, mistyped or empty field, so a bad optional part drops out and the
 * rest of the card survives. list() applies the item readers to arrays and caps what they yield,
 * and parseAssistantCard puts the pieces together.
 */
#include "assistant/cards/CardParser.h"

#include <QRegularExpression>
#include <QUrl>

#include "core/text/TextCut.h"

namespace orvel::assistant {

using data::AssistantCard;
using data::CardAction;
using data::CardAsk;
using data::CardLine;
using data::CardLink;
using data::CardNumber;
using data::CardSection;

namespace {

using Json = nlohmann::ordered_json;

// The pointer refers into the given JSON and is valid only as long as that is. A JSON null comes
// back as a pointer to null, not as nullptr, so callers check the type as well.
const Json* field(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A string value, trimmed and cut to `limit`; absent when empty or not a string.
std::optional<QString> text(const Json& object, const char* key, qsizetype limit) {
    const Json* value = field(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    const QString trimmed = QString::fromStdString(value->get<std::string>()).trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return cutWhole(trimmed, limit);
}

// Matches exactly, without trimming or case folding, so " ok" and "OK" are both absent.
std::optional<QString> oneOf(const Json& object, const char* key, std::initializer_list<const char*> allowed) {
    const Json* value = field(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    const std::string& s = value->get_ref<const std::string&>();
    for (const char* a : allowed)
        if (s == a) return QString::fromLatin1(a);
    return std::nullopt;
}

// The format with milliseconds is tried first, then the plain ISO one; text that fits neither
// gives an absent value.
std::optional<QDateTime> dateTime(const Json& object, const char* key) {
    const Json* value = field(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    const QString s = QString::fromStdString(value->get<std::string>());
    QDateTime parsed = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!parsed.isValid()) parsed = QDateTime::fromString(s, Qt::ISODate);
    if (!parsed.isValid()) return std::nullopt;
    return parsed;
}

// Up to `limit` items of the array under `key`; items that give nothing are not counted.
template <class T, class Read>
std::vector<T> list(const Json& object, const char* key, std::size_t limit, Read read) {
    std::vector<T> out;
    const Json* value = field(object, key);
    if (!value || !value->is_array()) return out;
    for (const Json& item : *value) {
        // Compares accepted items, not visited ones: with a limit of 3, two unusable entries
        // followed by four good ones still give three.
        if (out.size() >= limit) break;
        if (!item.is_object()) continue;
        if (std::optional<T> got = read(item)) out.push_back(std::move(*got));
    }
    return out;
}

std::optional<QString> itemTone(const Json& item) { return oneOf(item, "tone", {"ok", "bad", "warn"}); }

std::optional<CardNumber> number(const Json& item) {
    std::optional<QString> v = text(item, "v", 24);
    std::optional<QString> l = text(item, "l", 32);
    if (!v || !l) return std::nullopt;
    return CardNumber{*v, *l, text(item, "s", 60), itemTone(item)};
}

// Only the name is required. The price comes from "s", and from "p" only when "s" gives no text.
std::optional<CardLine> line(const Json& item) {
    std::optional<QString> n = text(item, "n", 200);
    if (!n) return std::nullopt;
    std::optional<QString> price = text(item, "s", 24);
    if (!price) price = text(item, "p", 24);
    return CardLine{*n, text(item, "q", 40), price, itemTone(item)};
}

// A heading is enough: a section whose lines are missing or all unusable is kept with an empty
// list.
std::optional<CardSection> section(const Json& item) {
    std::optional<QString> h = text(item, "h", 60);
    if (!h) return std::nullopt;
    return CardSection{*h, list<CardLine>(item, "lines", 200, line), text(item, "tot", 24)};
}

// Both the id and the label are required. Primary needs the JSON value true, so 1 or "true" leaves
// it off, and an intent is copied unchanged if it is an object.
std::optional<CardAction> action(const Json& item) {
    std::optional<QString> id = text(item, "id", 40);
    std::optional<QString> label = text(item, "text", 30);
    if (!id || !label) return std::nullopt;
    CardAction out;
    out.id = *id;
    out.text = *label;
    const Json* primary = field(item, "primary");
    out.primary = primary && primary->is_boolean() && primary->get<bool>();
    out.confirm = text(item, "confirm", 120);
    if (const Json* intent = field(item, "intent"); intent && intent->is_object()) out.intent = *intent;
    return out;
}

// Needs a label and a destination. A string "url" decides alone, so a refused one is not rescued
// by "t"; "t" counts only when "url" is missing or not a string. The destination is checked but
// not stored, and the result carries the label.
std::optional<CardLink> link(const Json& object) {
    const Json* open = field(object, "open");
    if (!open || !open->is_object()) return std::nullopt;
    std::optional<QString> label = text(*open, "text", 40);
    if (!label) return std::nullopt;
    const Json* url = field(*open, "url");
    if (url && url->is_string()) {
        static const QRegularExpression allowed(QStringLiteral("^(https://|#/|orvel://)"));
        const QString target = QString::fromStdString(url->get<std::string>());
        // An overlong target is refused rather than cut, since a shortened address would lead
        // elsewhere. The text is not trimmed, so a leading blank fails the pattern.
        if (target.size() > 500 || !allowed.match(target).hasMatch()) return std::nullopt;
        if (!QUrl(target, QUrl::StrictMode).isValid()) return std::nullopt;
        return CardLink{*label};
    }
    if (!text(*open, "t", 24)) return std::nullopt;
    return CardLink{*label};
}

}  // namespace

std::optional<AssistantCard> parseAssistantCard(const Json& json) {
    const Json* version = field(json, "v");
    // Compared as a double, so both 2 and 2.0 pass, while the string "2" does not.
    if (!version || !version->is_number() || version->get<double>() != 2.0) return std::nullopt;
    std::optional<QString> title = text(json, "title", 80);
    if (!title) return std::nullopt;

    AssistantCard card;
    card.title = *title;
    card.tone = oneOf(json, "tone", {"info", "ok", "warn", "err", "bad"});
    // At card level "bad" is folded into "err"; the tones of single items keep "bad". An absent
    // tone compares unequal and stays absent.
    if (card.tone == QLatin1String("bad")) card.tone = QStringLiteral("err");
    card.kind = text(json, "kind", 32);
    card.sup = text(json, "sup", 140);
    card.sub = text(json, "sub", 140);
    card.nums = list<CardNumber>(json, "nums", 3, number);
    // An ask without its "t" text is left out whole, even when it has a heading.
    if (const Json* ask = field(json, "ask"); ask && ask->is_object())
        if (std::optional<QString> t = text(*ask, "t", 300)) card.ask = CardAsk{text(*ask, "h", 60), *t};
    card.body = text(json, "body2", 1000);
    // "body" is the fallback, used also when "body2" is present but blank or not a string.
    if (!card.body) card.body = text(json, "body", 1000);
    card.sections = list<CardSection>(json, "sections", 8, section);
    card.open = link(json);
    card.foot = text(json, "foot", 200);
    card.actions = list<CardAction>(json, "actions", 4, action);
    // The source's text and time are read separately, so either may be set without the other.
    if (const Json* src = field(json, "src"); src && src->is_object()) {
        card.srcText = text(*src, "text", 80);
        card.srcAt = dateTime(*src, "at");
    }
    card.env = oneOf(json, "env", {"work", "personal"});
    card.until = dateTime(json, "until");
    return card;
}

}  // namespace orvel::assistant
