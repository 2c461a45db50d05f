// The receptionist's script: greetings, the turn table from caller answers to the next question and
// the closing summary, and the extraction rules it is built from.

#include <gtest/gtest.h>

#include "calls/secretary/SecretaryDialog.h"
#include "support/QtPrinters.h"

namespace orvel::calls {
namespace {

using namespace secretary_rules;

SecretarySettings settingsWith(QString greeting, QString owner) {
    SecretarySettings s;
    s.greeting = std::move(greeting);
    s.ownerName = std::move(owner);
    return s;
}

// Carries its own leading and trailing space, because the expected greetings are joined from parts
// without separators.
const QString kTail = QStringLiteral(" Я передам ваше сообщение текстом, голос не записывается. ");

struct GreetingCase {
    const char* greeting;
    const char* owner;
    const char* caller;
    // The full text, so a stray space or a missing sentence at a joint fails as well.
    QString expected;
};

TEST(SecretaryGreeting, OpensWithTheDisclosureUnlessTheOwnGreetingNamesTheAssistantAsAWord) {
    // Three inputs shape the text. An empty greeting gives the standard one, with the trimmed
    // owner name if there is one. An own greeting replaces the disclosure when it names the
    // assistant as a separate word; the last two merely contain such letters, "ии" inside
    // "совещании" and "бот" inside "работе". An unknown caller is also asked to introduce
    // themselves.
    const GreetingCase cases[] = {
        {"", "", "",
         QStringLiteral("Здравствуйте! Это Орвел, ИИ-ассистент. Хозяин телефона сейчас не может ответить.") + kTail +
             QStringLiteral("Представьтесь, пожалуйста, и скажите, по какому вопросу звоните.")},
        {"", " Боб ", "Алиса",
         QStringLiteral("Здравствуйте! Это Орвел, ИИ-ассистент — помощник Боб. Боб сейчас не может ответить.") + kTail +
             QStringLiteral("Скажите, по какому вопросу вы звоните?")},
        {"Я бот Анны.", "", "Алиса",
         QStringLiteral("Я бот Анны.") + kTail + QStringLiteral("Скажите, по какому вопросу вы звоните?")},
        {"Отвечает ИИ-помощник.", "", "Алиса",
         QStringLiteral("Отвечает ИИ-помощник.") + kTail + QStringLiteral("Скажите, по какому вопросу вы звоните?")},
        // Words that only contain the letters: the disclosure stays.
        {"Анна на совещании до 16:00.", "", "Алиса",
         QStringLiteral("Здравствуйте! Это Орвел, ИИ-ассистент. Анна на совещании до 16:00.") + kTail +
             QStringLiteral("Скажите, по какому вопросу вы звоните?")},
        {"Я на работе.", "", "Алиса",
         QStringLiteral("Здравствуйте! Это Орвел, ИИ-ассистент. Я на работе.") + kTail +
             QStringLiteral("Скажите, по какому вопросу вы звоните?")},
    };
    for (const GreetingCase& c : cases) {
        // The table holds plain char literals, so they are decoded as UTF-8 explicitly before the
        // dialog sees them.
        const SecretaryDialog dialog(settingsWith(QString::fromUtf8(c.greeting), QString::fromUtf8(c.owner)),
                                     QString::fromUtf8(c.caller));
        EXPECT_EQ(dialog.greeting(), c.expected) << c.greeting;
    }
}

// One conversation: what the caller says (empty: silence) and what the receptionist answers.
struct Turn {
    const char* said;
    QString reply;
    // False by default, so that the table spells it out just on the turns that end the call.
    bool hangUp = false;
};
struct ScriptCase {
    const char* name;
    const char* caller;
    // Played in order against one dialog. The fields after it describe the state once the last
    // turn has been answered.
    std::vector<Turn> turns;
    const char* topic;
    const char* callback;
    SecretaryUrgency urgency;
    bool leftMessage;
};

// The question depends on whether the caller's name is known: this one for a known caller, the
// next for an unknown one.
const QString kAskTopic = QStringLiteral("Скажите, по какому вопросу вы звоните?");
const QString kAskIntro = QStringLiteral("Представьтесь, пожалуйста, и скажите, по какому вопросу звоните.");
const QString kAskUrgency = QStringLiteral("Понятно. Это срочно?");

TEST(SecretaryScript, CallerAnswersLeadToTheNextQuestionAndTheClosingSummary) {
    // An answer can skip steps: urgency heard with the topic closes the call at once. At the
    // urgency question "Нет" means not urgent, while "ничего не надо" is a refusal, which keeps
    // the topic but clears leftMessage. A robot question is answered and the pending question
    // repeated. Silences count only in a row: after a word in between, the next one is again a
    // first and gets a retry. Five unclear answers are asked again and the sixth closes, with
    // leftMessage still true although no topic was found.
    const std::vector<ScriptCase> cases = {
        {"urgent at once",
         "Алиса",
         {{"Это срочно, прорвало трубу",
           QStringLiteral("Спасибо! Передам: Это срочно, прорвало трубу. Отмечу, что срочно. До свидания!"), true}},
         "Это срочно, прорвало трубу",
         "",
         SecretaryUrgency::urgent,
         true},
        {"introduction then urgency no",
         "",
         {{"Меня зовут Вера Игоревна, по поводу договора", kAskUrgency},
          {"Нет", QStringLiteral("Спасибо! Передам: Договора. До свидания!"), true}},
         "Договора",
         "",
         SecretaryUrgency::normal,
         true},
        {"call-back request",
         "Алиса",
         {{"Перезвоните мне завтра после 5", kAskUrgency},
          {"да, очень",
           QStringLiteral(
               "Спасибо! Передам: просит перезвонить, перезвонить завтра после 5. Отмечу, что срочно. До свидания!"),
           true}},
         "просит перезвонить",
         "завтра после 5",
         SecretaryUrgency::urgent,
         true},
        {"urgency not understood",
         "Алиса",
         {{"Насчёт ремонта", kAskUrgency},
          {"не знаю", QStringLiteral("Спасибо! Передам: Ремонта. До свидания!"), true}},
         "Ремонта",
         "",
         SecretaryUrgency::unknown,
         true},
        {"no topic asks again",
         "Алиса",
         {{"ну", QStringLiteral("Я записываю. По какому вопросу вы звоните?")},
          {"Про отпуск, не срочно", QStringLiteral("Спасибо! Передам: Про отпуск, не срочно. До свидания!"), true}},
         "Про отпуск, не срочно",
         "",
         SecretaryUrgency::normal,
         true},
        {"robot question keeps the step",
         "Алиса",
         {{"Насчёт ремонта", kAskUrgency},
          {"ты что, робот?", QStringLiteral("Да, я ИИ-ассистент Орвел, не человек. Это срочно?")},
          {"угу", QStringLiteral("Спасибо! Передам: Ремонта. Отмечу, что срочно. До свидания!"), true}},
         "Ремонта",
         "",
         SecretaryUrgency::urgent,
         true},
        {"refusal after a topic",
         "Алиса",
         {{"Насчёт ремонта", kAskUrgency},
          {"ничего не надо", QStringLiteral("Хорошо. Передам только, что вы звонили. До свидания!"), true}},
         "Ремонта",
         "",
         SecretaryUrgency::unknown,
         false},
        {"two silences end it",
         "",
         {{"", QStringLiteral("Вас не слышно. ") + kAskIntro},
          {"", QStringLiteral("Вас не слышно. Передам, что вы звонили. До свидания!"), true}},
         "",
         "",
         SecretaryUrgency::unknown,
         false},
        {"a word between silences resets them",
         "Алиса",
         {{"", QStringLiteral("Вас не слышно. ") + kAskTopic},
          {"Насчёт ремонта", kAskUrgency},
          {"   ", QStringLiteral("Простите, плохо слышно. Это срочно — да или нет?")},
          {"", QStringLiteral("Вас не слышно. Передам, что вы звонили. До свидания!"), true}},
         "Ремонта",
         "",
         SecretaryUrgency::unknown,
         true},
        {"the sixth turn closes",
         "Алиса",
         {{"ну", QStringLiteral("Я записываю. По какому вопросу вы звоните?")},
          {"ну", QStringLiteral("Я записываю. По какому вопросу вы звоните?")},
          {"ну", QStringLiteral("Я записываю. По какому вопросу вы звоните?")},
          {"ну", QStringLiteral("Я записываю. По какому вопросу вы звоните?")},
          {"ну", QStringLiteral("Я записываю. По какому вопросу вы звоните?")},
          {"ну", QStringLiteral("Спасибо! Передам: вы звонили. До свидания!"), true}},
         "",
         "",
         SecretaryUrgency::unknown,
         true},
    };
    for (const ScriptCase& c : cases) {
        // Names the script in each failure, since several share the same replies.
        SCOPED_TRACE(c.name);
        // The dialog carries step, topic and silence count from turn to turn, so every script
        // needs its own.
        SecretaryDialog dialog(SecretarySettings{}, QString::fromUtf8(c.caller));
        for (const Turn& turn : c.turns) {
            const QString said = QString::fromUtf8(turn.said);
            // The choice between silence and speech is made here, so the turn of three spaces
            // reaches the dialog as a silence.
            const SecretaryReply reply = said.trimmed().isEmpty() ? dialog.onSilence() : dialog.onUtterance(said);
            // Compares the text and the hang-up flag together, so a right sentence that ends the
            // call too early or too late still fails.
            EXPECT_EQ(reply, (SecretaryReply{turn.reply, turn.hangUp})) << turn.said;
        }
        // Each script has to finish; one that leaves a question open fails here even if its
        // replies matched.
        EXPECT_EQ(dialog.step(), SecretaryDialog::Step::done);
        EXPECT_EQ(dialog.topic(), QString::fromUtf8(c.topic));
        EXPECT_EQ(dialog.callback(), QString::fromUtf8(c.callback));
        EXPECT_EQ(dialog.urgency(), c.urgency);
        EXPECT_EQ(dialog.leftMessage(), c.leftMessage);
        // Once done, both entry points answer with an empty text and the hang-up flag, so a late
        // input cannot restart the script.
        EXPECT_EQ(dialog.onUtterance(QStringLiteral("ещё")), (SecretaryReply{QString(), true}))
            << "nothing after the end";
        EXPECT_EQ(dialog.onSilence(), (SecretaryReply{QString(), true}));
    }
}

TEST(SecretaryScript, KeepsNamesUtterancesAndLongTopicsWithinTheirLimits) {
    SecretaryDialog named(SecretarySettings{}, QString());
    named.onUtterance(QStringLiteral("Меня зовут Вера Игоревна, по поводу договора"));
    // The name takes both words and stops at the comma, so the reason for calling does not leak
    // into it.
    EXPECT_EQ(named.callerName(), QStringLiteral("Вера Игоревна"));

    SecretaryDialog longOne(SecretarySettings{}, QStringLiteral("Алиса"));
    // "Трубы " has 6 characters and 594 more make 600, above the 500 kept for an utterance.
    const QString topic = QStringLiteral("Трубы ") + QString(594, QChar(u'ж'));
    longOne.onUtterance(topic);
    ASSERT_EQ(longOne.utterances().size(), 1);
    EXPECT_EQ(longOne.utterances()[0].size(), 500);
    EXPECT_EQ(longOne.topic().size(), 600) << "the topic comes from the whole utterance";
    // The summary shortens the topic to 120 characters, 119 of the text and the ellipsis; the full
    // stop after it belongs to the sentence.
    EXPECT_TRUE(
        longOne.summary().startsWith(QStringLiteral("Спасибо! Передам: ") + topic.left(119) + QStringLiteral("….")));
}

TEST(SecretaryRules, RecogniseRobotQuestionsRefusalsAndCallbacks) {
    EXPECT_TRUE(isRobotQuestion(QStringLiteral("вы живой человек?")));
    EXPECT_TRUE(isRobotQuestion(QStringLiteral("это бот?")));
    // "работа" contains the letters "бот", which must not count unless they stand as a word.
    EXPECT_FALSE(isRobotQuestion(QStringLiteral("работа")));
    EXPECT_FALSE(isRobotQuestion(QStringLiteral("скажите пожалуйста это робот или нет ладно")))
        << "longer than 40 characters";
    // Time words and politeness around the request do not make it a topic. The third example gives
    // a reason for the call, so it has to be treated as one.
    EXPECT_TRUE(onlyAsksForCallback(QStringLiteral("перезвоните мне завтра после 5")));
    EXPECT_TRUE(onlyAsksForCallback(QStringLiteral("наберите меня в 18:30, пожалуйста")));
    EXPECT_FALSE(onlyAsksForCallback(QStringLiteral("перезвоните насчёт договора")));
    // A promise to ring back oneself also counts as a refusal. The last example opens with the
    // same "ничего" but goes on to a topic, so the first word alone must not decide.
    EXPECT_TRUE(isRefusal(QStringLiteral("нет, ничего.")));
    EXPECT_TRUE(isRefusal(QStringLiteral("я сама перезвоню")));
    EXPECT_FALSE(isRefusal(QStringLiteral("ничего страшного, по поводу ремонта")));
    // Two time phrases are taken without the "или" between them and joined by a single space; the
    // third, "в пятницу", is left out.
    EXPECT_EQ(extractCallback(QStringLiteral("позвоните сегодня вечером или   в 18:30 или в пятницу")),
              QStringLiteral("сегодня вечером в 18:30"));
    EXPECT_EQ(extractCallback(QStringLiteral("через 15 минут")), QStringLiteral("через 15 минут"));
    // "это" can introduce a name or just a description; here it is a description, so no name may
    // come out of it.
    EXPECT_EQ(extractCallerName(QStringLiteral("Это сосед снизу")), QString());
    // The name follows the greeting and is brought to a capital and small letters, even with "Ё"
    // in it.
    EXPECT_EQ(extractCallerName(QStringLiteral("Здравствуйте, это ПЁТР")), QStringLiteral("Пётр"));
    // Greeting, introduction and the polite lead-in are removed in turn, and what remains is
    // capitalised.
    EXPECT_EQ(extractTopic(QStringLiteral("Здравствуйте! Меня зовут Анна из банка, хотела узнать про кредит")),
              QStringLiteral("Про кредит"));
    // Text exactly at the limit stays whole. One character more is cut to 4 plus the ellipsis, so
    // the result is still 5 long.
    EXPECT_EQ(cutWithEllipsis(QStringLiteral("абвгд"), 5), QStringLiteral("абвгд"));
    EXPECT_EQ(cutWithEllipsis(QStringLiteral("абвгде"), 5), QStringLiteral("абвг…"));
}

}  // namespace
}  // namespace orvel::calls
