/*
 * Holds the receptionist's script: a small state machine that takes what the caller said, or a
 * silence, and returns the next line to speak. The rules are Russian regular expressions that find
 * name, topic, urgency and callback time; most of them expect lower-case text. A conversation asks
 * for the topic, then for the urgency unless it is already clear, and ends with a summary.
 * Refusal, repeated silence or too many turns end it earlier, and once done it gives only empty
 * replies.
 */
#include "calls/secretary/SecretaryDialog.h"

#include <QRegularExpression>
#include <QSet>

namespace orvel::calls {

namespace {

const QString kTopicQuestion = QStringLiteral("Скажите, по какому вопросу вы звоните?");
const QString kIntroQuestion = QStringLiteral("Представьтесь, пожалуйста, и скажите, по какому вопросу звоните.");
const QString kUrgencyQuestion = QStringLiteral("Это срочно?");

// Any Unicode white space, as "\s" means in the patterns below (PCRE's own "\s" is ASCII only).
const QString kSpaceClass = QStringLiteral(
    "\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}");

// Compiles a pattern after replacing each \s with the wide space set. It walks the source and
// tracks whether it is inside square brackets, because the replacement differs there. The callers
// keep the result in a static, so each pattern is built once.
QRegularExpression pattern(const QString& source, bool caseInsensitive = false) {
    QString out;
    bool inClass = false;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        if (c == QLatin1Char('\\') && i + 1 < source.size()) {
            const QChar next = source[i + 1];
            ++i;
            if (next == QLatin1Char('s')) {
                // Inside a class the set is added bare, so [\s,] gains the spaces next to its
                // comma; outside it needs brackets of its own, so that \s+ repeats the whole set.
                out += inClass ? kSpaceClass : QStringLiteral("[") + kSpaceClass + QStringLiteral("]");
            } else {
                // Other escapes are copied as a pair, so an escaped bracket does not switch
                // inClass.
                out += c;
                out += next;
            }
            continue;
        }
        if (c == QLatin1Char('[') && !inClass)
            inClass = true;
        else if (c == QLatin1Char(']') && inClass)
            inClass = false;
        out += c;
    }
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    if (caseInsensitive) options |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression re(out, options);
    Q_ASSERT(re.isValid());
    return re;
}

bool matches(const QRegularExpression& re, const QString& text) { return re.match(text).hasMatch(); }

QString collapseSpaces(QString text) {
    static const QRegularExpression spaces = pattern(QStringLiteral("\\s+"));
    return text.replace(spaces, QStringLiteral(" "));
}

// Words that can follow "это" or "звонит" without being a name. extractCallerName() skips them and
// extractTopic() keeps them in the topic. Lookups use lower-case text, and spellings with ё and е
// are listed separately because nothing folds them together.
const QSet<QString>& stopWords() {
    static const QSet<QString> words{
        QStringLiteral("срочно"),   QStringLiteral("звоню"),  QStringLiteral("насчёт"),
        QStringLiteral("насчет"),   QStringLiteral("по"),     QStringLiteral("я"),
        QStringLiteral("он"),       QStringLiteral("она"),    QStringLiteral("сосед"),
        QStringLiteral("соседка"),  QStringLiteral("не"),     QStringLiteral("очень"),
        QStringLiteral("важно"),    QStringLiteral("вопрос"), QStringLiteral("касается"),
        QStringLiteral("про"),      QStringLiteral("опять"),  QStringLiteral("снова"),
        QStringLiteral("всё"),      QStringLiteral("все"),    QStringLiteral("просто"),
        QStringLiteral("нужно"),    QStringLiteral("надо"),   QStringLiteral("было"),
        QStringLiteral("будет"),    QStringLiteral("же"),     QStringLiteral("из"),
        QStringLiteral("ваш"),      QStringLiteral("ваша"),   QStringLiteral("курьер"),
        QStringLiteral("доставка"), QStringLiteral("банк"),   QStringLiteral("автоответчик"),
        QStringLiteral("робот"),    QStringLiteral("бот"),    QStringLiteral("правда"),
        QStringLiteral("хорошо"),   QStringLiteral("ничего"), QStringLiteral("для"),
        QStringLiteral("к"),        QStringLiteral("в"),      QStringLiteral("о"),
        QStringLiteral("об")};
    return words;
}

// Shared by extractCallback(), which collects these phrases, and onlyAsksForCallback(), which
// removes them. The alternative with a part of the day comes first, so "завтра утром" is one
// phrase and not "завтра" followed by "утром".
const QRegularExpression& callbackTimePattern() {
    static const QRegularExpression re = pattern(QStringLiteral(
        "(сегодня|завтра|послезавтра)?\\s*(утром|днём|днем|вечером|ночью|в обед)|(сегодня|завтра|послезавтра)|"
        "(после|до|в|к|около)\\s+\\d{1,2}(([:.]\\d{2})|(\\s*час\\w*))?|(в "
        "течение|через)\\s+(часа|\\d+\\s*минут\\w*|\\d+\\s*час\\w*|дня)|"
        "(в понедельник|во вторник|в среду|в четверг|в пятницу|в субботу|в воскресенье)|как освободится|когда "
        "освободится"));
    return re;
}

QString capitalizeWord(const QString& word) {
    if (word.isEmpty()) return word;
    return word.left(1).toUpper() + word.mid(1).toLower();
}

}  // namespace

QString secretaryUrgencyName(SecretaryUrgency urgency) {
    switch (urgency) {
        case SecretaryUrgency::urgent:
            return QStringLiteral("urgent");
        case SecretaryUrgency::normal:
            return QStringLiteral("normal");
        case SecretaryUrgency::unknown:
            break;
    }
    return QStringLiteral("unknown");
}

// Reverses secretaryUrgencyName(); an empty or unfamiliar name becomes unknown instead of an
// error.
SecretaryUrgency secretaryUrgencyFromName(const QString& name) {
    if (name == QLatin1String("urgent")) return SecretaryUrgency::urgent;
    if (name == QLatin1String("normal")) return SecretaryUrgency::normal;
    return SecretaryUrgency::unknown;
}

namespace secretary_rules {

// The result is at most n characters with the ellipsis included: for n = 120 a longer text keeps
// 119.
QString cutWithEllipsis(const QString& text, int n) {
    if (text.size() <= n) return text;
    return text.left(n - 1) + QStringLiteral("…");
}

// Compares whole words, so the "ии" at the end of "компании" does not count; only "искусственн" is
// matched as a prefix, to cover its endings.
bool mentionsAi(const QString& greeting) {
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    static const QSet<QString> words{QStringLiteral("ии"),      QStringLiteral("бот"),      QStringLiteral("бота"),
                                     QStringLiteral("ботом"),   QStringLiteral("робот"),    QStringLiteral("робота"),
                                     QStringLiteral("роботом"), QStringLiteral("нейросеть")};
    const QStringList tokens = greeting.toLower().split(separators, Qt::SkipEmptyParts);
    for (const QString& token : tokens)
        if (words.contains(token) || token.startsWith(QStringLiteral("искусственн"))) return true;
    return false;
}

bool isRobotQuestion(const QString& lower) {
    // A longer utterance is taken as a message that happens to contain such a word, not as a
    // question about the speaker.
    if (lower.size() > 40) return false;
    // "бот" needs a separator or an end on both sides, since it also occurs inside "работа".
    static const QRegularExpression re =
        pattern(QStringLiteral("робот|(^|[\\s,])бот([\\s?.!]|$)|автоответчик|нейросет|с человеком|живой "
                               "человек|(ты|вы)\\s+(что,?\\s+)?(живой|человек|машина)"));
    return matches(re, lower);
}

// The first alternative must cover the whole utterance: "нет, ничего." is a refusal, but "ничего
// срочного" is not and goes on to the urgency rules. The other alternatives match anywhere in the
// text.
bool isRefusal(const QString& lower) {
    static const QRegularExpression re = pattern(QStringLiteral(
        "^(нет,?\\s*)?(ничего|не надо|не нужно)(\\s+(не надо|передавать|записывать))?[.!]*$|"
        "не (надо|нужно) (ничего )?(передавать|записывать)|не хочу (ничего )?(оставлять|передавать|говорить)|"
        "я (сам|сама) (перезвоню|наберу|позвоню)|не записывайте"));
    return matches(re, lower.trimmed());
}

bool asksForCallback(const QString& lower) {
    static const QRegularExpression re = pattern(QStringLiteral("перезвон|набери|позвони(те)? мне|свяж(ись|итесь)"));
    return matches(re, lower);
}

// Looks for signs of urgency anywhere in the text and returns unknown when there are none, which
// makes the dialog ask.
SecretaryUrgency detectUrgency(const QString& lower) {
    static const QRegularExpression calm =
        pattern(QStringLiteral("не срочн|несрочн|не к спеху|не горит|не торопит|когда (будет "
                               ")?(время|удобно|сможет|освободится)|ничего срочного|"
                               "не важно|подождёт|подождет|терпит"));
    static const QRegularExpression urgent =
        pattern(QStringLiteral("срочн|немедленн|как можно скорее|побыстрее|сейчас же|прямо "
                               "сейчас|горит|авари|беда|пожар|скорая|больниц|в больнице|"
                               "умер|(^|\\s)чп($|[\\s,.!?])|очень важн|экстренн|asap"));
    // Calm phrases go first because they contain urgent ones: "не срочно" includes "срочн" and "не
    // горит" includes "горит".
    if (matches(calm, lower)) return SecretaryUrgency::normal;
    if (matches(urgent, lower)) return SecretaryUrgency::urgent;
    return SecretaryUrgency::unknown;
}

// Reads the reply to the direct question, where a bare yes or no is enough. Explicit wording wins
// over it, so "да, не срочно" is normal in spite of its first word.
SecretaryUrgency parseUrgencyAnswer(const QString& lower) {
    const SecretaryUrgency detected = detectUrgency(lower);
    if (detected != SecretaryUrgency::unknown) return detected;
    static const QRegularExpression no =
        pattern(QStringLiteral("^(нет|неа|не|нит|не очень|не особо|не то чтобы|да нет)($|[\\s,.!?])"));
    static const QRegularExpression yes = pattern(
        QStringLiteral("^(да|ага|угу|конечно|очень|естественно|ещё как|еще как|разумеется|желательно)($|[\\s,.!?])"));
    // "не знаю" is no answer, not a "no".
    static const QRegularExpression unsure = pattern(QStringLiteral("^не (знаю|уверен|уверена|помню)($|[\\s,.!?])"));
    const QString s = lower.trimmed();
    if (matches(unsure, s)) return SecretaryUrgency::unknown;
    // Tested before yes, because "да нет" also begins with "да".
    if (matches(no, s)) return SecretaryUrgency::normal;
    if (matches(yes, s)) return SecretaryUrgency::urgent;
    return SecretaryUrgency::unknown;
}

// Collects up to two different time phrases in spoken order: "перезвоните завтра после 18:30"
// gives "завтра после 18:30". The result is empty when no time is mentioned.
QString extractCallback(const QString& lower) {
    const QRegularExpression& re = callbackTimePattern();
    QStringList phrases;
    QRegularExpressionMatchIterator it = re.globalMatch(lower);
    while (it.hasNext() && phrases.size() < 2) {
        // A match can begin with the space before "утром", as the day in front of it is optional,
        // hence the trim. Collapsing inner spaces lets repeated phrases compare equal.
        const QString phrase = collapseSpaces(it.next().captured(0).trimmed());
        if (!phrase.isEmpty() && !phrases.contains(phrase)) phrases << phrase;
    }
    return phrases.join(QLatin1Char(' '));
}

// Removes the time, the request itself and polite filler, and checks that almost nothing remains.
// "перезвоните мне завтра" leaves an empty string, so it is true; with "по поводу договора" added,
// those words remain and it is false.
bool onlyAsksForCallback(const QString& lower) {
    if (!asksForCallback(lower)) return false;
    static const QRegularExpression request =
        pattern(QStringLiteral("[^\\s,.!?]*(перезвон|набери|позвони|свяж)[^\\s,.!?]*"));
    // The closing separator is only looked at, not consumed, so it can also open the next filler
    // word in "мне пожалуйста".
    static const QRegularExpression filler =
        pattern(QStringLiteral("(^|[\\s,.!?])(мне|пожалуйста|меня|нам)(?=$|[\\s,.!?])"));
    static const QRegularExpression rest = pattern(QStringLiteral("[\\s,.!?\\-–—]+"));
    QString left = lower;
    left.replace(callbackTimePattern(), QStringLiteral(" "))
        .replace(request, QStringLiteral(" "))
        .replace(filler, QStringLiteral(" "))
        .remove(rest);
    // One or two leftover characters, such as a stray particle, do not make a topic.
    return left.size() < 3;
}

// Returns the first introduced word that is not a stop word, with a patronymic if one follows. In
// "это сосед, меня зовут иван петрович" the first match is skipped and the result is "Иван
// Петрович"; without an introduction it is empty.
QString extractCallerName(const QString& text) {
    static const QRegularExpression re = pattern(
        QStringLiteral("(?:меня зовут|это|с вами "
                       "говорит|беспокоит|звонит)\\s+([а-яё]+)(?:\\s+([а-яё]+(?:вич|вна|ична)))?(?=$|[\\s,.!?])"),
        true);
    QRegularExpressionMatchIterator it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString first = m.captured(1);
        if (first.size() < 2 || stopWords().contains(first.toLower())) continue;
        QString name = capitalizeWord(first);
        if (m.hasCaptured(2) && !m.captured(2).isEmpty()) name += QLatin1Char(' ') + capitalizeWord(m.captured(2));
        return name;
    }
    return {};
}

// Peels greetings, introductions and lead-in phrases off the front until the subject is left.
// "Здравствуйте, это Анна, звоню по поводу договора" loses the greeting and the name in the first
// round, "звоню" in the second and "по поводу" in the third, which gives "Договора".
QString extractTopic(const QString& text) {
    static const QRegularExpression leadIn = pattern(
        QStringLiteral("^(здравствуйте|добрый (день|вечер)|доброе утро|алло|привет)[,.!]?\\s*|"
                       "^это\\s+(?=(по поводу|насчёт|насчет|по вопросу|про)\\s)|^(я\\s+)?(звоню|звонил[а]?)\\s*|"
                       "^(хотел[а]?\\s+(бы\\s+)?(сказать|спросить|узнать|обсудить)\\s*)|^(по поводу|насчёт|насчет|по "
                       "вопросу|вопрос по)\\s+"),
        true);
    static const QRegularExpression intro = pattern(
        QStringLiteral("^(меня зовут|это|с вами "
                       "говорит|беспокоит)\\s+([а-яё]+)(\\s+[а-яё]+(вич|вна|ична))?(\\s+из\\s+[^,]+)?[,.]?\\s*"),
        true);
    static const QRegularExpression edges = pattern(QStringLiteral("^[,.\\-–—\\s]+|[,\\s]+$"));
    QString str = text.trimmed();
    // Removing one phrase can bring another to the front, so both patterns run again until nothing
    // changes, for six rounds at most.
    for (int round = 0; round < 6; ++round) {
        QString result = str;
        if (const QRegularExpressionMatch m = leadIn.match(result); m.hasMatch())
            result = result.remove(m.capturedStart(), m.capturedLength()).trimmed();
        // The stop words keep "это сосед снизу" whole; without the check its subject would be cut
        // away as if it were a name.
        if (const QRegularExpressionMatch m = intro.match(result);
            m.hasMatch() && !stopWords().contains(m.captured(2).toLower()))
            result = result.remove(m.capturedStart(), m.capturedLength()).trimmed();
        if (result == str) break;
        str = result;
    }
    str = collapseSpaces(str).remove(edges);
    // Too short a remainder counts as no topic, so a bare greeting makes the dialog ask again.
    if (str.size() < 3) return {};
    // Only the first letter is changed; names and abbreviations inside keep the caller's case.
    return str.left(1).toUpper() + str.mid(1);
}

}  // namespace secretary_rules

using namespace secretary_rules;

SecretaryDialog::SecretaryDialog(SecretarySettings settings, QString callerName)
    : settings_(std::move(settings)), callerName_(std::move(callerName)) {}

// Asks for a name only while none is known, so the wording changes once extractCallerName() has
// found one.
QString SecretaryDialog::question() const { return callerName_.isEmpty() ? kIntroQuestion : kTopicQuestion; }

// Joins the opening, the notice that the voice is not recorded, and the first question. A custom
// greeting replaces the standard opening, owner name included.
QString SecretaryDialog::greeting() const {
    const QString g = settings_.greeting.trimmed();
    const QString owner = settings_.ownerName.trimmed();
    QString opening;
    if (!g.isEmpty()) {
        // The assistant introduces itself as an AI in front of a custom greeting that does not say
        // so already.
        opening = mentionsAi(g) ? g : QStringLiteral("Здравствуйте! Это Орвел, ИИ-ассистент. ") + g;
    } else {
        opening = QStringLiteral("Здравствуйте! Это Орвел, ИИ-ассистент");
        if (!owner.isEmpty()) opening += QStringLiteral(" — помощник ") + owner;
        opening += QStringLiteral(". ") + (owner.isEmpty() ? QStringLiteral("Хозяин телефона") : owner) +
                   QStringLiteral(" сейчас не может ответить.");
    }
    return opening + QStringLiteral(" Я передам ваше сообщение текстом, голос не записывается. ") + question();
}

SecretaryReply SecretaryDialog::finishDialog(const QString& text) {
    step_ = Step::done;
    return {text, true};
}

// Handles one answer; the order of checks matters. With no name known, "Это Анна, звоню по поводу
// договора" stores the name "Анна" and the topic "Договора" and asks about urgency; "да, завтра
// утром" then sets urgent and the callback "завтра утром" and ends with the summary.
SecretaryReply SecretaryDialog::onUtterance(const QString& raw) {
    const QString q = raw.trimmed();
    if (step_ == Step::done) return {QString(), true};
    if (q.isEmpty()) return onSilence();
    // Only silences in a row count towards hanging up, so an answer starts the count again.
    silences_ = 0;
    ++turns_;
    utterances_ << q.left(kMaxUtterance);
    // The rules match lower-case text, while name and topic are taken from the original wording.
    const QString s = q.toLower();
    // Answers and repeats the pending question without moving to another step, though the turn and
    // the words are still recorded.
    if (isRobotQuestion(s))
        return {QStringLiteral("Да, я ИИ-ассистент Орвел, не человек. ") +
                    (step_ == Step::urgency ? kUrgencyQuestion : question()),
                false};
    // Stands before the topic rules, or the refusal itself would be stored as the message.
    if (isRefusal(s)) {
        leftMessage_ = false;
        return finishDialog(QStringLiteral("Хорошо. Передам только, что вы звонили. До свидания!"));
    }
    // Ends the talk with what earlier turns gave; this turn's words are kept among the utterances
    // but not analysed.
    if (turns_ >= kTurnLimit) return finishDialog(summary());
    // Any answer to the urgency question closes the dialog, even an unclear one, which leaves the
    // urgency unknown. A callback time heard earlier is not replaced.
    if (step_ == Step::urgency) {
        urgency_ = parseUrgencyAnswer(s);
        if (callback_.isEmpty()) callback_ = extractCallback(s);
        return finishDialog(summary());
    }
    if (callerName_.isEmpty()) callerName_ = extractCallerName(q);
    // A turn that only asks to be called back has no topic of its own.
    if (const QString t = onlyAsksForCallback(s) ? QString() : extractTopic(q); !t.isEmpty())
        topic_ = topic_.isEmpty() ? t : topic_ + QStringLiteral(". ") + t;
    if (callback_.isEmpty()) callback_ = extractCallback(s);
    urgency_ = detectUrgency(s);
    // Reached by a bare greeting, for example; the step stays the same and the question is put
    // again. A callback request needs no topic and passes.
    if (topic_.isEmpty() && !asksForCallback(s))
        return {QStringLiteral("Я записываю. По какому вопросу вы звоните?"), false};
    // Gives a pure callback request a topic, so the card counts as a message: "перезвоните мне
    // завтра" yields this text and the callback "завтра".
    if (topic_.isEmpty()) topic_ = QStringLiteral("просит перезвонить");
    if (urgency_ == SecretaryUrgency::unknown) {
        step_ = Step::urgency;
        return {QStringLiteral("Понятно. Это срочно?"), false};
    }
    return finishDialog(summary());
}

// The first silence repeats the pending question and the second in a row ends the call. It counts
// as a message only if a topic was heard before.
SecretaryReply SecretaryDialog::onSilence() {
    if (step_ == Step::done) return {QString(), true};
    ++silences_;
    if (silences_ >= 2) {
        leftMessage_ = !topic_.isEmpty();
        return finishDialog(QStringLiteral("Вас не слышно. Передам, что вы звонили. До свидания!"));
    }
    if (step_ == Step::urgency) return {QStringLiteral("Простите, плохо слышно. Это срочно — да или нет?"), false};
    return {QStringLiteral("Вас не слышно. ") + question(), false};
}

// Reads back what will be passed on. The topic is cut to 120 characters to keep the spoken line
// short, while topic_ stays whole for the card. Without a topic, as can happen at the turn limit,
// it says only that the person called.
QString SecretaryDialog::summary() const {
    QString out = QStringLiteral("Спасибо! Передам: ");
    out += topic_.isEmpty() ? QStringLiteral("вы звонили") : cutWithEllipsis(topic_, 120);
    if (!callback_.isEmpty()) out += QStringLiteral(", перезвонить ") + callback_;
    out += QLatin1Char('.');
    if (urgency_ == SecretaryUrgency::urgent) out += QStringLiteral(" Отмечу, что срочно.");
    out += QStringLiteral(" До свидания!");
    return out;
}

}  // namespace orvel::calls
