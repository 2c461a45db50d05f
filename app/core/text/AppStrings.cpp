/*
 * Builds the user-visible text in Russian or English from two constant tables, one per language,
 * and a registry of keyed texts that other code fills. Counted phrases pass through `count`, which
 * asks `pluralForm` for the category and joins the number to the matching form. The current table
 * is an atomic pointer and the registry has a mutex, so both can be used from several threads.
 */
#include "core/text/AppStrings.h"

#include <QHash>
#include <QMutex>
#include <atomic>
#include <cmath>
#include <stdexcept>

#include "core/locale/LanguageCode.h"

namespace orvel {
namespace {

// Each form starts with a blank because `count` joins it straight to the number. The order is the
// Russian one, few and other, then the English one and other.
constexpr CountForms guestForms{u" гость", u" гостя", u" гостей", u" guest", u" guests"};
constexpr CountForms fileForms{u" файл", u" файла", u" файлов", u" file", u" files"};
constexpr CountForms chatForms{u" чат", u" чата", u" чатов", u" chat", u" chats"};
constexpr CountForms participantForms{u" участник", u" участника", u" участников", u" participant", u" participants"};
constexpr CountForms filesToSendForms{u" файл к отправке", u" файла к отправке", u" файлов к отправке",
                                      u" file to send", u" files to send"};
constexpr CountForms reviewForms{u" отзыв", u" отзыва", u" отзывов", u" review", u" reviews"};
constexpr CountForms dayForms{u" день", u" дня", u" дней", u" day", u" days"};
constexpr CountForms hourForms{u" час", u" часа", u" часов", u" hour", u" hours"};
constexpr CountForms taskForms{u" дело", u" дела", u" дел", u" task", u" tasks"};

QString fromU16(const char16_t* text) { return QString::fromUtf16(text); }

struct Registry {
    QMutex mutex;
    QHash<QString, TextPair> texts;
};

// A local static is built on first use, so tables can be registered during static initialization,
// whatever the order of the source files.
Registry& registry() {
    static Registry r;
    return r;
}

std::atomic<const AppStrings*>& currentSlot() {
    static std::atomic<const AppStrings*> slot{&AppStrings::russian()};
    return slot;
}

}  // namespace

AppStrings::AppStrings(TextLanguage language) : language_(language) {}

const AppStrings& AppStrings::russian() {
    static const AppStrings table(TextLanguage::Ru);
    return table;
}

const AppStrings& AppStrings::english() {
    static const AppStrings table(TextLanguage::En);
    return table;
}

const AppStrings& AppStrings::current() { return *currentSlot().load(std::memory_order_acquire); }

// Keeps the address, not a copy, so the table must outlive its use as the current one; `russian()`
// and `english()` last until the program ends.
void AppStrings::setCurrent(const AppStrings& table) { currentSlot().store(&table, std::memory_order_release); }

const AppStrings& AppStrings::forLanguageCode(const QString& code) {
    const QString language = canonicalLanguageCode(code);
    if (language == QLatin1String("en")) return english();
    if (language == QLatin1String("ru")) return russian();
    // An unsupported language throws instead of falling back to one of the tables.
    throw std::invalid_argument("no text table for the locale \"" + code.toStdString() + "\"");
}

QString AppStrings::localeName() const {
    return language_ == TextLanguage::En ? QStringLiteral("en") : QStringLiteral("ru");
}

QString AppStrings::pick(const TextPair& text) const {
    return fromU16(language_ == TextLanguage::En ? text.en : text.ru);
}

// CLDR's cardinal rules of the two languages. A count with a fraction is "other" in both; a
// negative count takes the category of its absolute value.
PluralForm AppStrings::pluralForm(double n) const {
    // 1.5, infinity and NaN end here, so the remainders below work on whole numbers.
    if (!std::isfinite(n) || n != std::trunc(n)) return PluralForm::Other;
    const double i = std::fabs(n);
    if (i == 1) return PluralForm::One;
    if (language_ == TextLanguage::En) return PluralForm::Other;
    const double last = std::fmod(i, 10);
    const double lastTwo = std::fmod(i, 100);
    // In Russian 21 gives last 1 and lastTwo 21, so One; 11 is kept out by the lastTwo test and
    // ends as Other.
    if (last == 1 && lastTwo != 11) return PluralForm::One;
    // 22 is Few, while 12 and 112 both have lastTwo 12 and fall through to Other, as do 0 and 5.
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) return PluralForm::Few;
    return PluralForm::Other;
}

QString AppStrings::count(const CountForms& forms, qint64 n) const {
    const PluralForm form = pluralForm(double(n));
    const char16_t* text = nullptr;
    if (language_ == TextLanguage::En) {
        text = form == PluralForm::One ? forms.enOne : forms.enOther;
    } else {
        text = form == PluralForm::One ? forms.ruOne : form == PluralForm::Few ? forms.ruFew : forms.ruOther;
    }
    return QString::number(n) + fromU16(text);
}

QString AppStrings::text(QStringView key) const {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    const auto it = r.texts.constFind(key.toString());
    // An unregistered key comes back as the text itself, so a missing entry shows up on screen
    // instead of failing.
    if (it == r.texts.constEnd()) return key.toString();
    return pick(*it);
}

QString AppStrings::guestCount(qint64 n) const { return count(guestForms, n); }
QString AppStrings::fileCount(qint64 n) const { return count(fileForms, n); }
QString AppStrings::chatCount(qint64 n) const { return count(chatForms, n); }
QString AppStrings::participantCount(qint64 n) const { return count(participantForms, n); }
QString AppStrings::filesToSendCount(qint64 n) const { return count(filesToSendForms, n); }

QString AppStrings::ratingSummary(const QString& ratingText, qint64 n) const {
    return QStringLiteral("★ ") + ratingText + QStringLiteral(" · ") + count(reviewForms, n);
}

QString AppStrings::waitPhrase(const CountForms& forms, qint64 n) const {
    const QString phrase = count(forms, n);
    if (language_ == TextLanguage::En)
        return QStringLiteral("In about ") + phrase + QStringLiteral(". We'll send you a notification.");
    return QStringLiteral("Примерно через ") + phrase + QStringLiteral(". Пришлём уведомление.");
}

QString AppStrings::waitDays(qint64 n) const { return waitPhrase(dayForms, n); }
QString AppStrings::waitHours(qint64 n) const { return waitPhrase(hourForms, n); }

// The tails follow the full stop directly, and the suffix follows the time, so each must bring its
// own leading blank. The count does not alter the sentence: with 0 it still names a first task.
QString AppStrings::todaySummary(qint64 n, const QString& first, const QString& time, const QString& timeSuffix,
                                 const QString& tail1, const QString& tail2) const {
    const QString phrase = count(taskForms, n);
    if (language_ == TextLanguage::En)
        return QStringLiteral("Today: ") + phrase + QStringLiteral(". First up — ") + first + QStringLiteral(" at ") +
               time + timeSuffix + QLatin1Char('.') + tail1 + tail2;
    return QStringLiteral("Сегодня ") + phrase + QStringLiteral(". Первое — ") + first + QStringLiteral(" в ") + time +
           timeSuffix + QLatin1Char('.') + tail1 + tail2;
}

void registerTextTable(std::span<const TextEntry> table) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // Entries are merged into a copy that replaces the registry at the end, so a duplicate key
    // throws with none of the table added. A key repeated within one table, or a table registered
    // a second time, is caught the same way.
    QHash<QString, TextPair> merged = r.texts;
    for (const TextEntry& entry : table) {
        const QString key = QLatin1String(entry.key);
        if (merged.contains(key)) throw std::logic_error(std::string("text key registered twice: ") + entry.key);
        merged.insert(key, entry.text);
    }
    r.texts = std::move(merged);
}

}  // namespace orvel
