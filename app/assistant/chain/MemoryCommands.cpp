/*
 * Turns one Russian request into a memory command, or into nothing when it should go on as an
 * ordinary request. classifyMemoryCommand strips the spoken name, then tries its anchored patterns
 * in a fixed order, and the first that matches decides. When no explicit command, correction or
 * standing rule fits, detectImplicitFact looks for a first-person statement of change. No state is
 * kept apart from the patterns, which are compiled once on first use.
 */
#include "assistant/chain/MemoryCommands.h"

#include <QRegularExpression>

#include "assistant/memory/MemoryText.h"

namespace orvel::assistant {
namespace {

// With dotAll a capture such as (.+)$ also runs over line breaks, so a remembered text may span
// several lines.
QRegularExpression pattern(const char16_t* text, bool dotAll = false, bool ignoreCase = true) {
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (ignoreCase) options |= QRegularExpression::CaseInsensitiveOption;
    if (dotAll) options |= QRegularExpression::DotMatchesEverythingOption;
    return QRegularExpression(QString::fromUtf16(text), options);
}

const QRegularExpression& wakePrefix() {
    static const QRegularExpression p = pattern(uR"(^\s*(?:(?:орвел|орвул|orvel)[\s,!.:-]*)?)");
    return p;
}

QString firstUpper(const QString& text) { return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1); }
QString firstLower(const QString& text) { return text.isEmpty() ? text : text.left(1).toLower() + text.mid(1); }

}  // namespace

// A text qualifies by a lead-in word, or by «я» or «у меня» followed by «теперь», «уже» or
// «больше», and must then speak in the first person. «Я теперь живу в Казани, что посмотреть?» is
// cut at the comma, loses «теперь» and gives «Я живу в Казани», not negated.
std::optional<ImplicitFactCommand> detectImplicitFact(const QString& input) {
    static const QRegularExpression leadIn = pattern(
        uR"(^(?:теперь|сейчас|с сегодняшнего дня|с этого дня|отныне|вообще-то|на самом деле|кстати)[\s,]+(.+)$)", true);
    static const QRegularExpression change = pattern(uR"(^(?:я|у меня)\s+(?:теперь|уже|больше)\s)");
    static const QRegularExpression firstPerson = pattern(uR"(^(?:я|у меня|мой|моя|моё|мое|мои|меня|мне)\s)");
    static const QRegularExpression clause =
        pattern(uR"([.!?;]|,\s*(?:что|как|какой|какую|какое|посоветуй|подскажи|предложи|можно)\s)");
    static const QRegularExpression nowWord = pattern(uR"(^(я|у меня)\s+теперь\s+)");
    // «я больше не работаю в банке» is negated, since an old fact has ended. The lookahead exempts
    // verbs such as «ем» or «пью»: «я больше не ем мясо» is itself a fact to keep, so negated
    // stays false.
    static const QRegularExpression negation = pattern(
        uR"(^(?:я|у меня)\s+(?:теперь\s+)?(?:больше|уже)\s+(?:не|нет)\s+(?!(?:ем|ешь|пью|курю|употребляю|переношу|люблю|используй|пиши|говори|ставь|отвечай|зови|называй|присылай|напоминай)(?:\s|$)))");
    QString text = input;
    if (const auto m = leadIn.match(text); m.hasMatch())
        text = m.captured(1).trimmed();
    else if (!change.match(text).hasMatch())
        return std::nullopt;
    if (!firstPerson.match(text).hasMatch()) return std::nullopt;
    if (const auto m = clause.match(text); m.hasMatch()) text = text.left(m.capturedStart());
    if (const auto m = nowWord.match(text); m.hasMatch())
        text = m.captured(1) + QLatin1Char(' ') + text.mid(m.capturedEnd());
    text = normalizeMemoryText(text);
    if (text.size() < 3) return std::nullopt;
    return ImplicitFactCommand{text, negation.match(text).hasMatch()};
}

std::optional<MemoryCommand> classifyMemoryCommand(const QString& input) {
    static const QRegularExpression show = pattern(
        uR"(^(?:что ты (?:обо мне|про меня) (?:знаешь|помнишь)|что ты (?:знаешь|помнишь) (?:обо мне|про меня)|покажи (?:мою )?память)\s*\??$)");
    static const QRegularExpression forgetAll = pattern(
        uR"(^(?:забудь|сотри|удали)\s+(?:всё|все)(?:\s+(?:обо мне|про меня|что знаешь(?: обо мне)?|что помнишь))?\s*[.!]*$)");
    static const QRegularExpression forgetOne =
        pattern(uR"(^(?:забудь|не помни|удали из памяти|сотри из памяти)[\s,:]+(?:про|о|об|что)?\s*(.+)$)");
    // «запиши себе» stands before «запиши», otherwise «запиши себе: купить хлеб» would capture
    // «себе: купить хлеб».
    static const QRegularExpression rememberIt = pattern(
        uR"(^(?:запомни|запиши себе|запиши|учти|имей в виду|заруби себе на носу)(?:\s*,\s*|\s*:\s*|\s+)(?:пожалуйста[\s,]*)?(?:что\s+)?(.+)$)",
        true);
    static const QRegularExpression correction = pattern(
        uR"(^(?:нет|не так|неправильно|неверно|не то)[\s,.!:-]+(?:надо|нужно|правильно|должно быть|делай|пиши|говори|отвечай|давай)((?:\s.*)?)$)",
        true);
    static const QRegularExpression correctionVerb =
        pattern(uR"(^(?:нет|не так|неправильно|неверно|не то)[\s,.!:-]+(\S+))");
    static const QRegularExpression standingRule =
        pattern(uR"(^(?:всегда|никогда|больше не|впредь|в следующий раз)\s+.+$)", true);
    static const QRegularExpression filler = pattern(uR"(^\s*(?:так|вот так)?\s*[:,-]?\s*)", false, false);

    QString text = input.trimmed();
    // The patterns below are anchored at the start, so the name has to go first: «Орвел, забудь
    // всё» is matched as «забудь всё».
    if (const auto m = wakePrefix().match(text); m.hasMatch()) text = text.mid(m.capturedEnd());
    text = text.trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (show.match(text).hasMatch()) return ListMemoryCommand{};
    // Tested before forgetOne, which would also match «забудь всё» and take «всё» as the thing to
    // forget.
    if (forgetAll.match(text).hasMatch()) return ForgetAllCommand{};
    if (const auto m = forgetOne.match(text); m.hasMatch())
        return ForgetAboutCommand{normalizeMemoryText(m.captured(1))};
    if (const auto m = rememberIt.match(text); m.hasMatch())
        return RememberCommand{normalizeMemoryText(m.captured(1)), false};
    if (const auto m = correction.match(text); m.hasMatch()) {
        const QString verb = correctionVerb.match(text).captured(1);
        QString rest = m.captured(1);
        if (const auto f = filler.match(rest); f.hasMatch()) rest = rest.mid(f.capturedEnd());
        rest = normalizeMemoryText(rest);
        // «Нет, правильно» carries no instruction and ends here as an ordinary request.
        if (rest.isEmpty()) return std::nullopt;
        const QString lowerVerb = verb.toLower();
        // «Не так, пиши короче» becomes «Пиши короче», while «Нет, надо короче» becomes «короче»:
        // «надо» only introduces the instruction, but a verb such as «пиши» is part of it.
        if (lowerVerb != QStringLiteral("надо") && lowerVerb != QStringLiteral("нужно") &&
            lowerVerb != QStringLiteral("правильно") && lowerVerb != QStringLiteral("давай"))
            rest = firstUpper(verb) + QLatin1Char(' ') + firstLower(rest);
        return RememberCommand{rest, true};
    }
    // A question is not stored as a standing rule, so «Никогда не поздно учиться?» goes on as
    // usual, yet a fact inside a question is still noticed.
    if (text.endsWith(QLatin1Char('?'))) {
        if (auto fact = detectImplicitFact(text)) return *fact;
        return std::nullopt;
    }
    if (standingRule.match(text).hasMatch()) return RememberCommand{normalizeMemoryText(text), true};
    if (auto fact = detectImplicitFact(text)) return *fact;
    return std::nullopt;
}

}  // namespace orvel::assistant
