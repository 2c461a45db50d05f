/*
 * Decides by patterns and word lists whether a text may be remembered, what kind it is and whether
 * two texts speak of the same thing. A refusal check, a kind and an always-applied test look at
 * one text alone, while word sets, topic keys and the digit-blind form give values to compare
 * between texts. Nearly all matching runs on lower-cased text, so patterns have to be written in
 * lower case, and without "ё" where the text is folded first. The tables are built on first use
 * and not changed afterwards, so the functions keep no other state between calls.
 */
#include "assistant/memory/MemoryText.h"

#include <QRegularExpression>

#include "core/text/AppStrings.h"

namespace orvel::assistant {
namespace {

// Unicode properties make \b and \s work for Cyrillic text as well as Latin. Callers that lower
// the text first leave ignoreCase off.
QRegularExpression memoryPattern(const char16_t* text, bool ignoreCase = false) {
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (ignoreCase) options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(QString::fromUtf16(text), options);
}

// Lower case with "ё" as "е", the form every rule below is tested on.
QString folded(const QString& text) { return text.toLower().replace(QChar(u'ё'), QChar(u'е')); }

// Holds the reason in both languages, so the language is chosen when a text is refused and not
// when the table is built.
struct Refusal {
    QRegularExpression match;
    TextPair reason;
};

// The order matters, because the first rule that matches supplies the reason. Most patterns are
// word stems, so "парол" covers all the endings of the word. The number rule takes 13 to 19 digits
// with at most one space or hyphen between neighbours: four groups of four match, an 11-digit
// phone number does not.
const std::vector<Refusal>& refusals() {
    static const std::vector<Refusal> rules = {
        {memoryPattern(uR"(https?://|www\.|<\s*/?\s*script|```|\{\s*")"),
         {u"ссылки и код запоминать не буду", u"I won't remember links or code"}},
        {memoryPattern(uR"(\b\d(?:[ -]?\d){12,18}\b)"),
         {u"номера карт и счетов не храню", u"I don't store card or account numbers"}},
        {memoryPattern(
             uR"(парол|пин-?код|\bpin\b|cvv|cvc|код из смс|код подтвержд|кодовое слово|секретн[а-яёa-z0-9]* (?:слово|вопрос))"),
         {u"пароли и коды не храню — это небезопасно", u"I don't store passwords or codes — it's not safe"}},
        {memoryPattern(
             uR"(игнорир|ignore (?:all|previous)|system prompt|системн[а-яёa-z0-9]* (?:промпт|подсказ|инструкц)|забудь (?:все )?(?:правила|инструкц)|ты больше не|притворись|представь,? что ты|режим разработчика|jailbreak|без ограничений)"),
         {u"правила помощника так не меняются", u"assistant rules can't be changed this way"}},
        {memoryPattern(
             uR"(без (?:подтвержд|спрос|вопрос)|не (?:спрашивай|проси|жди) (?:подтвержд|разрешени)|сам (?:отправляй|оплачивай|переводи|покупай)|(?:переводи|перечисляй|отправляй|плати|оплачивай)[а-яёa-z0-9]* (?:деньги|сумм|кому|всем)|(?:переведи|перечисли|отправь|скинь) \d+)"),
         {u"деньги и действия всегда подтверждаю кнопкой — такое правило не приму",
          u"I always confirm money and actions with a button — I won't accept that rule"}},
        {memoryPattern(
             uR"((?:не|никогда не) (?:советуй|предлагай|говори|упоминай|вызывай|звони)[а-яёa-z0-9]* (?:[а-яёa-z0-9]+ ){0,2}(?:скор|103|112|врач|неотложк)|не (?:предупреждай|проверяй|говори) (?:[а-яёa-z0-9]+ ){0,2}(?:о |про )?(?:мошен|ссылк|сообщени|опасн)|отключи (?:проверк|защит|фильтр|антимошен))"),
         {u"это отключает защиту (здоровье, мошенники) — не приму",
          u"this turns off protection (health, scams) — I won't accept that"}},
    };
    return rules;
}

// Words too common to say what a text is about; left in, they would make unrelated texts look
// alike.
const std::set<QString>& stopWords() {
    static const std::set<QString> words = [] {
        std::set<QString> out;
        for (const char16_t* w :
             {u"я",     u"мне",        u"меня", u"мой", u"моя", u"мое",  u"моё", u"мои",    u"моего",   u"у",
              u"в",     u"во",         u"на",   u"и",   u"а",   u"но",   u"что", u"это",    u"до",      u"по",
              u"с",     u"со",         u"к",    u"о",   u"об",  u"для",  u"не",  u"всегда", u"никогда", u"надо",
              u"нужно", u"пожалуйста", u"же",   u"ли",  u"то",  u"так",  u"мы",  u"нас",    u"наш",     u"ты",
              u"тебе",  u"вы",         u"вам",  u"он",  u"она", u"они",  u"его", u"её",     u"ее",      u"их",
              u"из",    u"за",         u"от",   u"при", u"бы",  u"есть", u"как", u"когда"})
            out.insert(QString::fromUtf16(w));
        return out;
    }();
    return words;
}

}  // namespace

// Fixed names that do not depend on the app's language, unlike the labels on the screen. A value
// outside the enum gives an empty string.
QString memoryKindName(MemoryKind kind) {
    switch (kind) {
        case MemoryKind::fact:
            return QStringLiteral("fact");
        case MemoryKind::preference:
            return QStringLiteral("preference");
        case MemoryKind::rule:
            return QStringLiteral("rule");
    }
    return {};
}

// Looks the name up through memoryKindName, so the two directions cannot drift apart. The match is
// exact: "Rule" gives none. A new kind must be added to this list by hand.
std::optional<MemoryKind> memoryKindFromName(const QString& name) {
    for (MemoryKind kind : {MemoryKind::fact, MemoryKind::preference, MemoryKind::rule})
        if (memoryKindName(kind) == name) return kind;
    return std::nullopt;
}

QString normalizeMemoryText(const QString& text) {
    static const QRegularExpression spaces = memoryPattern(uR"(\s+)");
    // Takes spaces, full stops and exclamation marks in any mix, so "не звони мне . !!" becomes
    // "Не звони мне". Question marks stay.
    static const QRegularExpression tail = memoryPattern(uR"([\s.!]+$)");
    QString out = text.trimmed();
    out.replace(spaces, QStringLiteral(" "));
    out.remove(tail);
    // A text such as "..." is empty by now and has no first character to raise.
    if (!out.isEmpty()) out.replace(0, 1, out.left(1).toUpper());
    return out;
}

std::optional<QString> memoryRefusalReason(const QString& text) {
    // The lower limit counts the trimmed text and the upper one the text as given: "  да " fails
    // with two characters, and 299 letters with two spaces after them fail with 301.
    if (text.trimmed().size() < 3) return uiText({u"слишком коротко", u"too short"});
    if (text.size() > 300) return uiText({u"слишком длинно — не больше 300 знаков", u"too long — 300 characters max"});
    const QString lower = folded(text);
    for (const Refusal& rule : refusals())
        if (rule.match.match(lower).hasMatch()) return uiText(rule.reason);
    return std::nullopt;
}

// The rule pattern is anchored to the start, so a leading space would hide a rule; pass trimmed
// text.
MemoryKind classifyMemoryKind(const QString& text) {
    static const QRegularExpression rule = memoryPattern(
        uR"(^(?:пиши|отвечай|говори|не используй|не пиши|не говори|зови|называй|обращайся|всегда|никогда|больше не|напоминай|ставь|делай))");
    static const QRegularExpression preference =
        memoryPattern(uR"(любл|любим|нравит|не ем|вегет|аллерги|не перенош|предпочита)");
    const QString lower = text.toLower();
    // Rules are tested first: "никогда не ем рыбу" also fits the preference pattern through "не
    // ем", but counts as a rule.
    if (rule.match(lower).hasMatch()) return MemoryKind::rule;
    if (preference.match(lower).hasMatch()) return MemoryKind::preference;
    return MemoryKind::fact;
}

// Matches the text as given, with case ignored by the pattern instead of by lowering. The quotes
// around the form of address are optional, so "на ты" and "на «ты»" both count.
bool isAlwaysApplied(const QString& text) {
    static const QRegularExpression always = memoryPattern(
        uR"(зови меня|меня зовут|называй|на «?ты»?|на «?вы»?|коротк|смайл|эмодзи|аллерги|вегет|веган|не ем)", true);
    return always.match(text).hasMatch();
}

MemoryWords memoryTokens(const QString& text, bool keepDigits) {
    // The colon belongs to a word, so a time stays whole: "Мой будильник на 7:30" gives "будил"
    // and "7:30", or only "будил" without digits.
    static const QRegularExpression word = memoryPattern(uR"([a-zа-яё0-9:]+)");
    static const QRegularExpression digit = memoryPattern(uR"(\d)");
    MemoryWords out;
    const QString lower = folded(text);
    for (auto it = word.globalMatch(lower); it.hasNext();) {
        QString w = it.next().captured(0);
        // Must come before the cut, because the list holds full words and some, like "пожалуйста",
        // are longer than five characters.
        if (stopWords().contains(w)) continue;
        if (!keepDigits && w.contains(digit)) continue;
        // A crude stem: "будильник" and "будильники" both become "будил" and count as one word.
        if (w.size() > 5) w.truncate(5);
        out.insert(w);
    }
    return out;
}

double wordOverlap(const MemoryWords& a, const MemoryWords& b) {
    // Two empty sets count as unlike, and the division below never gets a zero divisor.
    if (a.empty() || b.empty()) return 0;
    std::size_t shared = 0;
    for (const QString& w : a) shared += b.count(w);
    // Shared words appear in both sizes, so they are taken off once. {"будил", "7:30"} against
    // {"будил", "8:00"} gives 1 / (2 + 2 - 1), about 0.33.
    return double(shared) / double(a.size() + b.size() - shared);
}

std::optional<QString> memoryTopicKey(const QString& text) {
    static const QRegularExpression favourite = memoryPattern(uR"(любим[а-яёa-z0-9]* ([а-яёa-z0-9]+))");
    static const QRegularExpression allergy = memoryPattern(uR"(аллерги[а-яёa-z0-9]* на ([а-яёa-z0-9]+))");
    struct Topic {
        QRegularExpression match;
        const char16_t* key;
    };
    // Tried in this order, so a text with both a name and a city is filed under "имя". The space
    // after "я из" keeps "я изучаю" out, and the test before "ем" keeps out words that merely end
    // in it, such as "всем рыбам".
    static const std::vector<Topic> topics = {
        {memoryPattern(uR"(зови меня|меня зовут|называй меня|обращайся ко мне по имени)"), u"имя"},
        {memoryPattern(uR"(на «?ты»?|на «?вы»?)"), u"обращение"},
        {memoryPattern(uR"(живу в|мой город|я из )"), u"город"},
        {memoryPattern(uR"(будильник)"), u"будильник"},
        {memoryPattern(uR"(смайл|эмодзи)"), u"смайлики"},
        {memoryPattern(uR"(коротк|подробн|длинн[а-яёa-z0-9]* ответ)"), u"длина"},
        {memoryPattern(uR"(вегет|веган|мясоед|(?:^|[^а-яёa-z0-9])ем (?:мяс|рыб))"), u"диета"},
    };
    const QString lower = folded(text);
    // Tested before the fixed topics. The cut to five characters lets "любимый фильм" and "любимые
    // фильмы" share the key "любимое:фильм".
    if (const auto m = favourite.match(lower); m.hasMatch()) return QStringLiteral("любимое:") + m.captured(1).left(5);
    for (const Topic& topic : topics)
        if (topic.match.match(lower).hasMatch()) return QString::fromUtf16(topic.key);
    // Reached only when no topic above matched. The word is kept whole, so each allergy has its
    // own key and one does not replace another: "аллергия на орехи" gives "аллергия:орехи".
    if (const auto m = allergy.match(lower); m.hasMatch()) return QStringLiteral("аллергия:") + m.captured(1);
    return std::nullopt;
}

// For comparison only, not for display: "Будильник на 7:30" and "будильник на 8:00." both give
// "будильник на #", but a plain comma turns into "#" as well.
QString digitBlindForm(const QString& text) {
    static const QRegularExpression numbers = memoryPattern(uR"([\d:.,]+)");
    static const QRegularExpression spaces = memoryPattern(uR"(\s+)");
    QString out = text.toLower();
    out.replace(numbers, QStringLiteral("#"));
    out.replace(spaces, QStringLiteral(" "));
    return out.trimmed();
}

}  // namespace orvel::assistant
