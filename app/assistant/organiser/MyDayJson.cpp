/*
 * Converts the organiser's document to its stored JSON text and back. Reading parses the text and
 * builds the records through small helpers, which throw an internal kind of damage that
 * parseMyDayDocument turns into the error callers see. Writing mirrors this, and both sides must
 * use the same short keys, since nothing else ties a stored field to its member. Optional fields
 * get defaults on reading, but one bad required value rejects the whole document.
 */
#include "assistant/organiser/MyDayJson.h"

#include <QTimeZone>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "assistant/organiser/MyDayErrors.h"

namespace orvel::organiser {

namespace {

using Json = nlohmann::ordered_json;  // keeps the stored order of "mealTimes"
using OrderedJson = nlohmann::ordered_json;

// The kinds of damage named after the damage prefix.
struct FormatError {};
struct TypeError {};

QString text(const Json& v) {
    if (!v.is_string()) throw TypeError{};
    return QString::fromStdString(v.get<std::string>());
}

// A missing key and a stored null both give nullptr, so the null that optionalText writes reads
// back as no value. The pointer leads into the parsed tree and must not outlive it.
const Json* field(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

// An absent or null required field is reported the same way as one of the wrong type.
const Json& required(const Json& object, const char* key) {
    const Json* v = field(object, key);
    if (!v) throw TypeError{};
    return *v;
}

QString requiredText(const Json& object, const char* key) { return text(required(object, key)); }

QString textOr(const Json& object, const char* key, const QString& fallback) {
    const Json* v = field(object, key);
    return v ? text(*v) : fallback;
}

// Accepts integers as well as fractions, so 2000 and 2000.0 read alike.
double number(const Json& v) {
    if (!v.is_number()) throw TypeError{};
    const double d = v.get<double>();
    if (!std::isfinite(d)) throw TypeError{};
    return d;
}

double numberOr(const Json& object, const char* key, double fallback) {
    const Json* v = field(object, key);
    return v ? number(*v) : fallback;
}

// Takes only numbers written as integers that fit an int: 14 passes, 14.0 is refused.
int integer(const Json& v) {
    if (!v.is_number_integer()) throw TypeError{};
    // Unsigned values are compared in their own type first: 18446744073709551615 read as a signed
    // 64-bit number would turn into -1 and pass the range check below.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) throw TypeError{};
        return static_cast<int>(u);
    }
    const auto i = v.get<std::int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) throw TypeError{};
    return static_cast<int>(i);
}

int integerOr(const Json& object, const char* key, int fallback) {
    const Json* v = field(object, key);
    return v ? integer(*v) : fallback;
}

// Anything but a JSON true counts as false, including a missing key, null, 1 or the text "true",
// and nothing is thrown. Consent is read this way, so a malformed flag can't grant it.
bool literalTrue(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

QDateTime dateTime(const Json& v) {
    const std::optional<QDateTime> at = parseStoredDateTime(text(v));
    if (!at) throw TypeError{};
    return *at;
}

QStringList textList(const Json& object, const char* key) {
    QStringList out;
    const Json* v = field(object, key);
    if (!v) return out;
    if (!v->is_array()) throw TypeError{};
    for (const Json& e : *v) out << text(e);
    return out;
}

// A missing or null list reads as empty, so a text stored before a list existed still opens. One
// element that is not an object, or that its reader refuses, fails the whole read rather than
// being skipped, since a later save would otherwise drop it for good.
template <class Record, class Read>
QList<Record> records(const Json& top, const char* key, Read read) {
    QList<Record> out;
    const Json* v = field(top, key);
    if (!v) return out;
    if (!v->is_array()) throw TypeError{};
    for (const Json& e : *v) {
        if (!e.is_object()) throw TypeError{};
        out << read(e);
    }
    return out;
}

NoteEntry readNote(const Json& o) { return {requiredText(o, "id"), requiredText(o, "t"), dateTime(required(o, "at"))}; }

PlanItem readPlan(const Json& o) {
    PlanItem p;
    p.id = requiredText(o, "id");
    p.title = requiredText(o, "t");
    p.at = requiredText(o, "at");
    p.place = textOr(o, "p", QString());
    // Without "d" the weekdays stay empty, and without "date" the optional date stays unset.
    if (const Json* d = field(o, "d")) {
        if (!d->is_array()) throw TypeError{};
        for (const Json& e : *d) p.weekdays << integer(e);
    }
    if (const Json* date = field(o, "date")) p.date = text(*date);
    return p;
}

Medicine readMedicine(const Json& o) {
    Medicine m;
    m.id = requiredText(o, "id");
    m.name = requiredText(o, "n");
    m.dose = textOr(o, "dose", QString());
    // These defaults apply when a field is absent or null: the rule is "fixed" and the offset 30
    // minutes. A field present with the wrong type still throws.
    m.rule = textOr(o, "rel", QStringLiteral("fixed"));
    m.offsetMinutes = integerOr(o, "off", 30);
    m.meals = textList(o, "meals");
    m.times = textList(o, "times");
    return m;
}

MealEntry readMeal(const Json& o) {
    MealEntry m;
    m.dish = requiredText(o, "t");
    m.kcal = number(required(o, "kcal"));
    m.p = numberOr(o, "p", 0);
    m.f = numberOr(o, "f", 0);
    m.c = numberOr(o, "c", 0);
    m.fb = numberOr(o, "fb", 0);
    m.at = dateTime(required(o, "at"));
    return m;
}

WeightEntry readWeight(const Json& o) { return {dateTime(required(o, "at")), number(required(o, "kg"))}; }

TodoItem readTodo(const Json& o) {
    TodoItem t;
    t.id = requiredText(o, "id");
    t.title = requiredText(o, "t");
    if (const Json* due = field(o, "due")) t.due = text(*due);
    t.list = textOr(o, "l", QStringLiteral("дела"));
    t.done = literalTrue(o, "done");
    return t;
}

PaymentReminder readPayment(const Json& o) {
    return {requiredText(o, "id"), requiredText(o, "t"), integer(required(o, "day")), numberOr(o, "a", 0)};
}

DeadlineItem readDeadline(const Json& o) {
    DeadlineItem d;
    d.id = requiredText(o, "id");
    d.title = requiredText(o, "t");
    d.date = dateTime(required(o, "d"));
    d.kind = textOr(o, "k", QStringLiteral("other"));
    d.warnDays = integerOr(o, "b", 14);
    return d;
}

ExpenseEntry readExpense(const Json& o) {
    return {requiredText(o, "t"), number(required(o, "a")), dateTime(required(o, "at")), textOr(o, "c", QString())};
}

HabitEntry readHabit(const Json& o) {
    return {dateTime(required(o, "at")), requiredText(o, "h"), number(required(o, "v"))};
}

// Fills a default-constructed document, so goal, budget, consent and meal times keep their
// defaults when their keys are absent. A top level that is not an object is the one case reported
// here as FormatError.
MyDayDocument readDocument(const Json& top) {
    if (!top.is_object()) throw FormatError{};
    MyDayDocument doc;
    doc.notes = records<NoteEntry>(top, "notes", readNote);
    doc.plan = records<PlanItem>(top, "plan", readPlan);
    doc.meds = records<Medicine>(top, "meds", readMedicine);
    doc.meals = records<MealEntry>(top, "meals", readMeal);
    doc.weights = records<WeightEntry>(top, "weights", readWeight);
    for (const QString& key : textList(top, "taken")) doc.taken.insert(key);
    // The stored meals replace the default ones instead of being added to them, and an empty
    // object leaves no meals at all. A value that is not an object is ignored and the defaults
    // stay, unlike the lists, which throw.
    if (const Json* meals = field(top, "mealTimes"); meals && meals->is_object()) {
        doc.mealTimes.clear();
        for (auto it = meals->begin(); it != meals->end(); ++it)
            doc.mealTimes.append({QString::fromStdString(it.key()), text(it.value())});
    }
    if (const Json* goal = field(top, "goal")) doc.goal = number(*goal);
    // Once the object is present it sets both flags, so one it leaves out becomes false.
    if (const Json* consent = field(top, "consent")) {
        if (!consent->is_object()) throw TypeError{};
        doc.consent = {literalTrue(*consent, "health"), literalTrue(*consent, "server")};
    }
    doc.todos = records<TodoItem>(top, "todos", readTodo);
    doc.payments = records<PaymentReminder>(top, "payments", readPayment);
    doc.deadlines = records<DeadlineItem>(top, "deadlines", readDeadline);
    doc.expenses = records<ExpenseEntry>(top, "expenses", readExpense);
    doc.habits = records<HabitEntry>(top, "habits", readHabit);
    if (const Json* budget = field(top, "budget")) doc.budget = number(*budget);
    return doc;
}

std::string utf8(const QString& s) { return s.toStdString(); }

// Stored numbers always carry a fraction part; nlohmann writes a double with one (2000.0).
OrderedJson decimal(double v) { return OrderedJson(static_cast<double>(v)); }

OrderedJson texts(const QStringList& list) {
    OrderedJson out = OrderedJson::array();
    for (const QString& s : list) out.push_back(utf8(s));
    return out;
}

OrderedJson when(const QDateTime& at) { return utf8(formatStoredDateTime(at)); }

template <class Record, class Write>
OrderedJson list(const QList<Record>& items, Write write) {
    OrderedJson out = OrderedJson::array();
    for (const Record& r : items) out.push_back(write(r));
    return out;
}

// Absence is written as an explicit null, which keeps the set of keys the same in every record;
// field() reads it as no value.
OrderedJson optionalText(const std::optional<QString>& v) { return v ? OrderedJson(utf8(*v)) : OrderedJson(nullptr); }

}  // namespace

// The text carries no zone, so it is converted to local time first, which is how
// parseStoredDateTime will read it back.
QString formatStoredDateTime(const QDateTime& at) {
    return at.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<QDateTime> parseStoredDateTime(const QString& text) {
    // Ten characters can only be a plain date such as 2025-03-07, which becomes local midnight.
    if (text.size() == 10) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (!date.isValid()) return std::nullopt;
        return QDateTime(date, QTime(0, 0));
    }
    // The shortest form with a time, 2025-03-07T09:15, has 16 characters, and the T must stand
    // right after the date.
    if (text.size() < 16 || text.at(10) != QLatin1Char('T')) return std::nullopt;
    const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid()) return std::nullopt;
    // Text without a zone already parses as local time. One with an offset keeps its instant:
    // 09:15+03:00 is 06:15 UTC, then shown in the local zone.
    return at.timeSpec() == Qt::LocalTime ? at : at.toLocalTime();
}

// Every kind of damage leaves here as a MyDayStateError, so callers handle one type. Text that is
// not JSON, including empty text, and a top level that is not an object give FormatError; wrong or
// missing values give TypeError. The parse_error handler has to come before the one for
// Json::exception, its base class, or broken syntax would be reported as TypeError.
MyDayDocument parseMyDayDocument(const QByteArray& stored) {
    const QString prefix = QStringLiteral("записи повреждены: ");
    try {
        const Json top = Json::parse(stored.constBegin(), stored.constEnd());
        return readDocument(top);
    } catch (const Json::parse_error&) {
        throw MyDayStateError(prefix + QStringLiteral("FormatError"));
    } catch (const FormatError&) {
        throw MyDayStateError(prefix + QStringLiteral("FormatError"));
    } catch (const TypeError&) {
        throw MyDayStateError(prefix + QStringLiteral("TypeError"));
    } catch (const Json::exception&) {
        throw MyDayStateError(prefix + QStringLiteral("TypeError"));
    }
}

// The order of the assignments is the order of the stored keys, because ordered_json keeps
// insertion order. A new field needs its key both here and in the matching reader, otherwise it is
// lost at the next load and save.
QByteArray serializeMyDayDocument(const MyDayDocument& doc) {
    OrderedJson top = OrderedJson::object();
    // A braced list of pairs that each start with a string becomes a JSON object, not an array.
    top["notes"] = list(doc.notes, [](const NoteEntry& n) {
        return OrderedJson{{"id", utf8(n.id)}, {"t", utf8(n.text)}, {"at", when(n.at)}};
    });
    top["plan"] = list(doc.plan, [](const PlanItem& p) {
        OrderedJson days = OrderedJson::array();
        for (int d : p.weekdays) days.push_back(d);
        return OrderedJson{{"id", utf8(p.id)},   {"t", utf8(p.title)}, {"at", utf8(p.at)},
                           {"p", utf8(p.place)}, {"d", days},          {"date", optionalText(p.date)}};
    });
    top["meds"] = list(doc.meds, [](const Medicine& m) {
        return OrderedJson{{"id", utf8(m.id)},       {"n", utf8(m.name)},      {"dose", utf8(m.dose)},
                           {"rel", utf8(m.rule)},    {"off", m.offsetMinutes}, {"meals", texts(m.meals)},
                           {"times", texts(m.times)}};
    });
    top["meals"] = list(doc.meals, [](const MealEntry& m) {
        return OrderedJson{{"t", utf8(m.dish)}, {"kcal", decimal(m.kcal)}, {"p", decimal(m.p)}, {"f", decimal(m.f)},
                           {"c", decimal(m.c)}, {"fb", decimal(m.fb)},     {"at", when(m.at)}};
    });
    top["weights"] = list(doc.weights, [](const WeightEntry& w) {
        return OrderedJson{{"at", when(w.at)}, {"kg", decimal(w.kg)}};
    });
    // The set is stored as a plain list of texts, and reading inserts them one by one.
    top["taken"] = texts(doc.taken.items());
    OrderedJson meals = OrderedJson::object();
    // Written as an object in list order, so the meals come back in the same order. If a key
    // occurred twice, the last time would win at the first one's place.
    for (const auto& [key, time] : doc.mealTimes) meals[utf8(key)] = utf8(time);
    top["mealTimes"] = meals;
    top["goal"] = decimal(doc.goal);
    top["consent"] = OrderedJson{{"health", doc.consent.health}, {"server", doc.consent.server}};
    top["todos"] = list(doc.todos, [](const TodoItem& t) {
        return OrderedJson{{"id", utf8(t.id)},
                           {"t", utf8(t.title)},
                           {"due", optionalText(t.due)},
                           {"l", utf8(t.list)},
                           {"done", t.done}};
    });
    top["payments"] = list(doc.payments, [](const PaymentReminder& p) {
        return OrderedJson{{"id", utf8(p.id)}, {"t", utf8(p.title)}, {"day", p.day}, {"a", decimal(p.amount)}};
    });
    top["deadlines"] = list(doc.deadlines, [](const DeadlineItem& d) {
        return OrderedJson{
            {"id", utf8(d.id)}, {"t", utf8(d.title)}, {"d", when(d.date)}, {"k", utf8(d.kind)}, {"b", d.warnDays}};
    });
    top["expenses"] = list(doc.expenses, [](const ExpenseEntry& e) {
        return OrderedJson{{"t", utf8(e.text)}, {"a", decimal(e.amount)}, {"at", when(e.at)}, {"c", utf8(e.category)}};
    });
    top["habits"] = list(doc.habits, [](const HabitEntry& h) {
        return OrderedJson{{"h", utf8(h.habit)}, {"v", decimal(h.value)}, {"at", when(h.at)}};
    });
    top["budget"] = decimal(doc.budget);
    return QByteArray::fromStdString(top.dump());
}

}  // namespace orvel::organiser
