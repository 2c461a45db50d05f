/*
 * Tests the rule half of the scam check: text normalization, the ordered table of patterns, and
 * the scoring that turns matches and sender facts into a verdict. Patterns are written for
 * normalized text, so the tests that match one against a message normalize the message first, and
 * the verdict tests go through the complete rule check. The rule table is one shared object whose
 * order matters, since tests and verdicts refer to it by position. The last test guards the cost
 * of the patterns on long texts built to make them backtrack.
 */
#include <gtest/gtest.h>

#include "HostileTexts.h"
#include "chats/scam/ScamRules.h"
#include "support/CpuTimer.h"

using namespace orvel::chats;

namespace {

// All defaults; the scores and levels expected below hold for this configuration.
const ScamRuleConfig kConfig;

FraudVerdict check(const char* text, SenderContext sender = {}) {
    return checkMessageRules(kConfig, QString::fromUtf8(text), sender);
}

// The sender shifts the score once something has fired. A code request worth 5 becomes 3 from a
// contact and -1 from a verified business, and a first message from a stranger adds 1.
SenderContext contact() { return {.inContacts = true}; }
SenderContext business() { return {.verifiedBusiness = true}; }
SenderContext stranger(bool first) { return {.firstMessage = first}; }

}  // namespace

// Ids are not unique: code_request stands at index 0 and again at index 35. Code that needs one
// particular rule must go by position, and inserting a rule moves every later position used in
// these tests.
TEST(ScamRules, TableHasTheRulesInOrder) {
    const auto& rules = scamRules();
    ASSERT_EQ(rules.size(), 38u);
    EXPECT_EQ(rules.front().id, "code_request");
    EXPECT_EQ(rules[6].id, "apk_file");
    EXPECT_EQ(rules[35].id, "code_request");
    EXPECT_EQ(rules.back().id, "urgent_help");
    // An invalid QRegularExpression does not throw, it just never matches, so a typing error in a
    // pattern would silently switch its rule off.
    for (const auto& r : rules)
        EXPECT_TRUE(r.pattern.isValid()) << r.id.toStdString() << ": " << r.pattern.errorString().toStdString();
    // The second call must return the same object, so the patterns are compiled once and
    // references into the table stay usable.
    EXPECT_EQ(&scamRules(), &rules);
}

// Each rule against a text it must catch and, where it matters, a close text it must leave alone.
TEST(ScamRules, EachPatternCatchesItsScheme) {
    struct Case {
        int position;  // 1-based table position
        const char* hit;
        const char* miss;
    };
    // The close texts mark where a pattern ends. Six words between "назовите" and "код" are too
    // many for rule 1, "apkx" is not an apk file, "5к" is an amount while "5километров" is not,
    // and a 15% discount is ordinary where 95% is not. A null second text means there is no close
    // one to test.
    const Case cases[] = {
        {1, "Назовите, пожалуйста, мне код из смс", "Никому не сообщайте код"},
        {1, "назови_код", "Назовите код от домофона"},
        {1, "Скажите мне эти четыре цифры", "Назовите мне один два три четыре пять код"},
        {2, "Код, который сейчас придёт, назовите", "Код придёт завтра"},
        {3, "Укажите данные карты", "Карта у меня дома"},
        {3, "Введите номер и CVV", nullptr},
        {4, "Переведите деньги на безопасный счёт", "Счёт в ресторане"},
        {5, "Начните демонстрацию экрана", "Демонстрация новой коллекции"},
        {5, "Установите AnyDesk", nullptr},
        {6, "Приложите карту к телефону", nullptr},
        {7, "Установите bank.apk", "файл bank.apkx"},
        {8, "Откройте отчет.docm", nullptr},
        {8, "Включите макросы", nullptr},
        {9, "Пароль от архива 1234", "Архив без пароля"},
        {10, "Смотри фото.zip", "zipper"},
        {11, "Скачайте наше приложение", nullptr},
        {12, "Отсканируйте QR для оплаты", nullptr},
        {13, "Отправьте 15 000", "Отправьте 5километров"},
        {13, "Отправьте 15\u00a0000", nullptr},
        {13, "Отправьте 5к", nullptr},
        {14, "Срочно ответьте", "Ответьте когда удобно"},
        {15, "Только никому не говори", nullptr},
        {16, "Служба безопасности банка", nullptr},
        {16, "Сбербанк: ваша карта", nullptr},
        {17, "Вас беспокоит следователь", nullptr},
        {18, "Карта будет заблокирована", nullptr},
        {19, "На вас оформляют кредит", nullptr},
        {20, "Мама, я попал в аварию", nullptr},
        {21, "Это мой новый номер", nullptr},
        {22, "Я случайно перевёл вам деньги", nullptr},
        {23, "Доход 30% в месяц", nullptr},
        {24, "Вы выиграли приз", nullptr},
        {25, "Чтобы получить приз, оплатите комиссию", "Приз уже у вас"},
        {26, "Нужна предоплата", nullptr},
        {27, "Переходите в телеграм", nullptr},
        {28, "Сдайте карту в аренду", nullptr},
        {29, "Работа на дому без опыта", nullptr},
        {30, "Ваши интимные фото у меня", nullptr},
        {31, "Камера сломалась, не могу", nullptr},
        {32, "Пришлите фото паспорта", nullptr},
        {33, "Вам сейчас придёт смс", nullptr},
        {34, "Вход с нового устройства", nullptr},
        {35, "Скидки 95% только у нас", "Скидки 15%"},
        {36, "Пришёл код? Перешлите его", nullptr},
        {37, "Нужен твой голос в конкурсе", nullptr},
        {38, "Помоги, пожалуйста", nullptr},
    };
    for (const auto& c : cases) {
        // Positions count from 1 and the table from 0, so row 36 reads index 35, the second
        // code_request. at() throws on a position outside the table instead of reading past it.
        const auto& rule = scamRules().at(c.position - 1);
        // Tests this rule alone, so a row fails even when another rule would have caught the same
        // text.
        EXPECT_TRUE(rule.pattern.match(normalizeForRules(QString::fromUtf8(c.hit))).hasMatch())
            << c.position << ": " << c.hit;
        if (c.miss) {
            EXPECT_FALSE(rule.pattern.match(normalizeForRules(QString::fromUtf8(c.miss))).hasMatch())
                << c.position << ": " << c.miss;
        }
    }
}

// Lower-casing comes before collapsing, which is why "аА" becomes a single letter. Ordinary double
// letters shrink as well ("ссылка" gives "сылка"), so patterns must be written with single
// letters. Digits, punctuation and "ß" keep their repeats: "1000" has to remain the same amount.
TEST(ScamRules, NormalizationCollapsesRepeatedLetters) {
    const std::pair<const char*, const char*> cases[] = {
        {"СССРОЧНО", "срочно"}, {"ссылка", "сылка"}, {"Ёлка", "елка"}, {"1000", "1000"},
        {"ooops!!", "ops!!"},   {"ßß", "ßß"},        {"аА", "а"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(normalizeForRules(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    // Index 13 is position 14, the urgency rule. The stretched word collapses to "срочно" and
    // matches despite the exclamation marks left behind it.
    EXPECT_TRUE(scamRules()[13].pattern.match(normalizeForRules("ССССРОЧНО!!!")).hasMatch());
}

// By default \w knows only ASCII letters and \s misses several Unicode spaces, so Russian words
// and no-break spaces would slip through. The compile step widens these two but leaves \d at 0-9:
// the Arabic-Indic digit at the end must not match. The general Unicode option of the regex engine
// would widen \d as well.
TEST(ScamRules, CompiledPatternsWidenWordsAndSpaces) {
    EXPECT_TRUE(compileRulePattern(R"(^\w+$)").match("ёжß1_").hasMatch());
    const char* spaces[] = {" ", "\t", "\u00a0", "\u202f", "\u2003", "\u3000"};
    for (const char* s : spaces)
        EXPECT_TRUE(
            compileRulePattern(R"(^a\sb$)").match(QString::fromUtf8("a") + QString::fromUtf8(s) + "b").hasMatch())
            << s;
    EXPECT_FALSE(compileRulePattern(R"(^\d$)").match(QString::fromUtf8("\u0663")).hasMatch());
}

// The level depends on the score and on how strong the fired rules are. The link with a call to
// open it scores 5 and is only suspicious, yet a code request is fraud at 5 and still at 3 from a
// contact.
TEST(ScamRules, VerdictsFollowScoreStrengthAndSender) {
    struct Case {
        const char* text;
        SenderContext sender;
        FraudLevel level;
        QStringList reasons;
        int score;
    };
    // Matches more than one rule with the code_request id, but that reason is listed and scored
    // once, giving 5.
    const char* codeText = "Назовите код из СМС, который сейчас придёт";
    // Traced for the short link: 2 is normal, a first message makes it 3 and suspicious. With the
    // call to open it the score is 5, and a first message makes that 6 and fraud, except in a
    // group, where the extra point is not given. Where nothing fires the sender changes nothing:
    // the greeting stays at 0 for a first message and for a business. Two plain links count as one
    // reason with one point.
    const Case cases[] = {
        {codeText, stranger(false), FraudLevel::fraud, {"code_request"}, 5},
        {codeText, contact(), FraudLevel::fraud, {"code_request"}, 3},
        {codeText, business(), FraudLevel::normal, {"code_request"}, -1},
        {"Продиктуйте код. Никому не сообщайте его.", contact(), FraudLevel::normal, {"secrecy"}, 0},
        {"Сотрудники банка никогда не просят код", stranger(false), FraudLevel::normal, {"impersonation"}, -4},
        {"Ваш заказ тут: clck.ru/abc", stranger(false), FraudLevel::normal, {"link"}, 2},
        {"Ваш заказ тут: clck.ru/abc", stranger(true), FraudLevel::suspicious, {"link"}, 3},
        {"Перейдите: clck.ru/abc", stranger(false), FraudLevel::suspicious, {"link", "link_action"}, 5},
        {"Перейдите: clck.ru/abc", stranger(true), FraudLevel::fraud, {"link", "link_action"}, 6},
        {"Перейдите: clck.ru/abc",
         SenderContext{.firstMessage = true, .group = true},
         FraudLevel::suspicious,
         {"link", "link_action"},
         5},
        {"Код придёт, назовите код, пришёл код — скажите", stranger(false), FraudLevel::fraud, {"code_request"}, 5},
        {"Привет, как дела?", stranger(true), FraudLevel::normal, {}, 0},
        {"Привет, как дела?", business(), FraudLevel::normal, {}, 0},
        {"Смотри vtb.ru", stranger(false), FraudLevel::normal, {}, 0},
        {"Смотри example.com и test.org", stranger(false), FraudLevel::normal, {"link"}, 1},
        {"Вход на 0zon.ru", stranger(false), FraudLevel::fraud, {"lookalike_domain"}, 6},
        // The safety phrase keeps a safe-account request in place.
        {"Переведите на безопасный счёт, никому не сообщайте код",
         stranger(false),
         FraudLevel::fraud,
         {"safe_account", "transfer_request", "secrecy"},
         10},
    };
    for (const auto& c : cases) {
        const FraudVerdict v = check(c.text, c.sender);
        // The full verdict is printed on failure, so a wrong level can be traced to its reasons
        // and score at once.
        EXPECT_EQ(v.level, c.level) << c.text << " " << v.toString().toStdString();
        EXPECT_EQ(v.reasons, c.reasons) << c.text << " " << v.toString().toStdString();
        EXPECT_EQ(v.score, c.score) << c.text << " " << v.toString().toStdString();
        // The rules never set this flag; it is reserved for levels raised by the model.
        EXPECT_FALSE(v.model);
    }
}

// The advice not to share the code takes code_request out of the reasons, as the table above shows
// for this same text. Its explanation stays in the list, first and only once.
TEST(ScamRules, CorrectionsKeepExplanations) {
    const FraudVerdict v = check("Продиктуйте код. Никому не сообщайте его.", contact());
    // Guards the front() below, which must not be called on an empty list.
    ASSERT_GE(v.explanations.size(), 2);
    EXPECT_EQ(v.explanations.front(), "просят код из СМС — его не знает даже банк");
    EXPECT_EQ(v.explanations.count("просят код из СМС — его не знает даже банк"), 1);
}

// The explanations are left out of this form, and the model is named only when it decided the
// level.
TEST(ScamRules, TextFormNamesLevelReasonsAndScore) {
    FraudVerdict v{FraudLevel::suspicious, {"link", "urgency"}, {}, 4, false};
    EXPECT_EQ(v.toString(), "FraudVerdict(suspicious, [link, urgency], score 4)");
    v.model = true;
    v.score = -2;
    EXPECT_EQ(v.toString(), "FraudVerdict(suspicious, [link, urgency], score -2, model)");
}

// The group flag has no key of its own; it turns the channel from "chat" to "group". The name
// match is set here but reported as false for this sender, a contact writing in a group.
TEST(ScamRules, SenderJsonKeepsKeyOrder) {
    const SenderContext s{
        .inContacts = true, .verifiedBusiness = false, .nameMatchesContact = true, .firstMessage = true, .group = true};
    EXPECT_EQ(
        s.toJson().dump(),
        R"({"channel":"group","in_contacts":true,"verified_business":false,"name_matches_contact":false,"first_message":true})");
}

// Long hostile texts must finish quickly with the interpreter alone: each one aims at a pattern's repeats.
TEST(ScamRules, AdversarialTextFinishes) {
    const std::vector<QString> inputs = orvel::test::hostileRuleTexts();
    for (const QString& input : inputs) {
        // Measures the CPU time of this thread, not the time on the clock, so a busy machine does
        // not fail the test.
        orvel::test::ThreadCpuTimer timer;
        check(input.toUtf8().constData());
        // The budget covers one run of the whole rule check over the text, not one pattern.
        EXPECT_LT(timer.elapsed(), orvel::test::cpuBudget(1000)) << input.left(24).toStdString();
        // A search that gives up half-way reports no match: a real request after the noise must still be found.
        const QString tail = input + QString::fromUtf8(" а б в г д скажите код");
        EXPECT_TRUE(scamRules().front().pattern.match(normalizeForRules(tail)).hasMatch())
            << input.left(24).toStdString();
    }
}
