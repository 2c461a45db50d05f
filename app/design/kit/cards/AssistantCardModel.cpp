/*
 * Turns one card map and three caller inputs (now, the busy action id, the link switch) into ready
 * strings, roles and lists. Each setter stores its input and emits inputsChanged, the notify
 * signal of every property here, so bindings read the getters again and each getter computes its
 * value afresh. Two decisions are shared: expired() disables the action buttons, and summary()
 * moves the "sup" text from supLine() to tag().
 */
#include "design/kit/cards/AssistantCardModel.h"

#include "core/locale/LanguageChanges.h"
#include "core/text/AppStrings.h"

namespace orvel::design {
namespace {

// An absent key gives an empty string, so callers treat missing and empty text alike.
QString str(const QVariantMap& map, const char* key) { return map.value(QString::fromLatin1(key)).toString(); }

// A missing or unconvertible value gives an invalid QDateTime, which callers test with isValid().
QDateTime time(const QVariantMap& map, const char* key) {
    const QVariant value = map.value(QString::fromLatin1(key));
    return value.isValid() ? value.toDateTime() : QDateTime();
}

// Skips empty parts so that no separator is left dangling: "a", "", "b" gives "a · b", and all
// parts empty gives "".
QString joinPresent(const QStringList& parts) {
    QStringList present;
    for (const QString& part : parts)
        if (!part.isEmpty()) present << part;
    return present.join(QStringLiteral(" · "));
}

}  // namespace

AssistantCardModel::AssistantCardModel(QObject* parent) : QObject(parent) {
    // The getters pick translated words when they are read, so a language change has to make
    // bindings read them again although no input changed.
    connect(&LanguageChanges::instance(), &LanguageChanges::changed, this, &AssistantCardModel::inputsChanged);
}

void AssistantCardModel::setCard(const QVariantMap& card) {
    card_ = card;
    emit inputsChanged();
}

void AssistantCardModel::setNow(const QDateTime& now) {
    if (now_ == now) return;
    now_ = now;
    emit inputsChanged();
}

void AssistantCardModel::setBusyActionId(const QString& id) {
    if (busyActionId_ == id) return;
    busyActionId_ = id;
    emit inputsChanged();
}

void AssistantCardModel::setLinkEnabled(bool enabled) {
    if (linkEnabled_ == enabled) return;
    linkEnabled_ = enabled;
    emit inputsChanged();
}

QString AssistantCardModel::text(const char* key) const { return str(card_, key); }

// The end moment itself still counts as valid: with "until" at 12:00:00, now at 12:00:00 is not
// expired and 12:00:01 is. If either time is missing or invalid the card does not expire.
bool AssistantCardModel::expired() const {
    const QDateTime until = time(card_, "until");
    return until.isValid() && now_.isValid() && now_ > until;
}

// Any non-empty "env", even one tag() does not know, stops a card from being a summary; its "sup"
// then shows in supLine() and not as the tag.
bool AssistantCardModel::summary() const { return text("kind") == QLatin1String("summary") && text("env").isEmpty(); }

QString AssistantCardModel::tag() const {
    const QString env = text("env");
    if (env == QLatin1String("work")) return uiText({u"Работа", u"Work"});
    if (env == QLatin1String("personal")) return uiText({u"Личное", u"Personal"});
    return summary() ? text("sup") : QString();
}

// Card tones say "err" where number and line tones say "bad", so the two mappings are not
// interchangeable: "bad" given here yields the empty role.
QString AssistantCardModel::cardToneRole(const QString& tone) {
    if (tone == QLatin1String("err")) return QStringLiteral("danger");
    if (tone == QLatin1String("warn")) return QStringLiteral("warning");
    if (tone == QLatin1String("ok")) return QStringLiteral("positive");
    return {};
}

QString AssistantCardModel::itemToneRole(const QString& tone) {
    if (tone == QLatin1String("bad")) return QStringLiteral("danger");
    if (tone == QLatin1String("warn")) return QStringLiteral("warning");
    if (tone == QLatin1String("ok")) return QStringLiteral("positive");
    return {};
}

// Every entry of "nums" yields one row; missing keys become empty strings instead of dropping the
// row.
QVariantList AssistantCardModel::numbers() const {
    QVariantList out;
    for (const QVariant& item : card_.value(QStringLiteral("nums")).toList()) {
        const QVariantMap number = item.toMap();
        out << QVariantMap{{QStringLiteral("v"), str(number, "v")},
                           {QStringLiteral("l"), str(number, "l")},
                           {QStringLiteral("s"), str(number, "s")},
                           {QStringLiteral("tone"), itemToneRole(str(number, "tone"))}};
    }
    return out;
}

QString AssistantCardModel::askHeading() const { return str(card_.value(QStringLiteral("ask")).toMap(), "h"); }

QString AssistantCardModel::askText() const { return str(card_.value(QStringLiteral("ask")).toMap(), "t"); }

QVariantList AssistantCardModel::sections() const {
    QVariantList out;
    for (const QVariant& item : card_.value(QStringLiteral("sections")).toList()) {
        const QVariantMap section = item.toMap();
        QVariantList lines;
        for (const QVariant& lineItem : section.value(QStringLiteral("lines")).toList()) {
            const QVariantMap line = lineItem.toMap();
            const QString q = str(line, "q");
            const QString s = str(line, "s");
            // A line with neither "q" nor "s" has just its "n" text and is marked as a bullet.
            lines << QVariantMap{{QStringLiteral("n"), str(line, "n")},
                                 {QStringLiteral("q"), q},
                                 {QStringLiteral("s"), s},
                                 {QStringLiteral("tone"), itemToneRole(str(line, "tone"))},
                                 {QStringLiteral("bullet"), q.isEmpty() && s.isEmpty()}};
        }
        const QString tot = str(section, "tot");
        // An empty "tot" must leave the total empty, or the view would get the bare word "Total ";
        // a "tot" of "5" reads "Total 5" in English.
        out << QVariantMap{{QStringLiteral("h"), str(section, "h")},
                           {QStringLiteral("lines"), lines},
                           {QStringLiteral("total"), tot.isEmpty() ? QString() : uiText({u"Итого ", u"Total "}) + tot}};
    }
    return out;
}

QString AssistantCardModel::footer() const {
    const QDateTime at = time(card_, "srcAt");
    // The time is converted to the local zone before formatting. With "srcText" as "Mail", a local
    // time of 09:05 and "foot" as "Draft", the footer reads "Mail · 09:05 · Draft".
    const QString meta = joinPresent({text("srcText"), at.isValid() ? at.toLocalTime().toString(u"HH:mm") : QString()});
    return joinPresent({meta, text("foot")});
}

QVariantList AssistantCardModel::buttons() const {
    QVariantList out;
    // One running action disables all action buttons, not just its own, and so does expiry. With
    // actions "a" and "b" and busy id "a", both are disabled and only the label of "a" gains the
    // "…".
    const bool actionsEnabled = !expired() && busyActionId_.isEmpty();
    for (const QVariant& item : card_.value(QStringLiteral("actions")).toList()) {
        const QVariantMap action = item.toMap();
        const QString id = str(action, "id");
        // The check for a non-empty busy id keeps an action without an id from matching the idle
        // state and showing as running.
        const bool running = !busyActionId_.isEmpty() && id == busyActionId_;
        out << QVariantMap{{QStringLiteral("id"), id},
                           {QStringLiteral("label"), str(action, "text") + (running ? QStringLiteral("…") : QString())},
                           {QStringLiteral("secondary"), !action.value(QStringLiteral("primary")).toBool()},
                           {QStringLiteral("enabled"), actionsEnabled},
                           {QStringLiteral("link"), false}};
    }
    const QVariantMap open = card_.value(QStringLiteral("open")).toMap();
    // The link depends on linkEnabled_ alone, so it stays usable on an expired card or during a
    // running action. The "link" flag tells it apart from an action whose id is also "open".
    if (!str(open, "text").isEmpty())
        out << QVariantMap{{QStringLiteral("id"), QStringLiteral("open")},
                           {QStringLiteral("label"), str(open, "text")},
                           {QStringLiteral("secondary"), false},
                           {QStringLiteral("enabled"), linkEnabled_},
                           {QStringLiteral("link"), true}};
    return out;
}

}  // namespace orvel::design
