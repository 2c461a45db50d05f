/*
 * Checks how phrases typed to the assistant turn into memory commands, and what a backend placed
 * in front of another one does with them. The first test calls the classifier directly. The others
 * send text through ask() to a MemoryCommandBackend, which answers commands from an
 * AssistantMemory and hands ordinary requests to an echoing inner backend. A reply that starts
 * with "inner: " and the inner backend's request list therefore show which way a request went,
 * while the shared memory object shows what was stored on the way.
 */
#include <gtest/gtest.h>

#include "AssistantTesting.h"
#include "assistant/chain/MemoryCommandBackend.h"
#include "assistant/chain/MemoryCommands.h"
#include "support/AwaitTask.h"
#include "support/InMemorySecureStore.h"
#include "support/QtPrinters.h"

namespace orvel::assistant {
namespace {

using orvel::test::awaitTask;

// An expected std::nullopt means the text is an ordinary request. The other rows compare the kind
// of command together with its cleaned text and flag.
TEST(MemoryCommands, RequestsAreRecognisedAfterTheAssistantsName) {
    struct Case {
        const char* text;
        std::optional<MemoryCommand> command;
    };
    // Several rows are near pairs that mark a boundary: "Всегда отвечай коротко" is a command, but
    // with a question mark it is not, and "Я живу в Казани" counts as a fact only beside a word
    // such as "Кстати" or "теперь". Expected texts start with a capital and lose the final full
    // stop. The flag of ImplicitFactCommand is true where the fact ends an earlier one, as with
    // the allergy, but false for "Я больше не ем мясо", which is itself kept as a fact.
    const Case cases[] = {
        {"Орвел, что ты обо мне знаешь?", ListMemoryCommand{}},
        {"orvel: что ты помнишь про меня", ListMemoryCommand{}},
        {"Покажи мою память", ListMemoryCommand{}},
        {"Забудь все что помнишь", ForgetAllCommand{}},
        {"Сотри всё!", ForgetAllCommand{}},
        {"Забудь про кофейню", ForgetAboutCommand{"Кофейню"}},
        {"Запомни, пожалуйста, что я не ем орехи", RememberCommand{"Я не ем орехи", false}},
        {"Орвул, запиши: мой город — Казань.", RememberCommand{"Мой город — Казань", false}},
        {"Нет, пиши короче и без смайликов", RememberCommand{"Пиши короче и без смайликов", true}},
        {"Нет, надо короче", RememberCommand{"Короче", true}},
        {"Нет, надо", std::nullopt},
        {"Не так, давай вот так: списком", RememberCommand{"Списком", true}},
        {"Всегда отвечай коротко", RememberCommand{"Всегда отвечай коротко", true}},
        {"Всегда отвечай коротко?", std::nullopt},
        {"Кстати, я живу в Казани, что посоветуешь на выходные", ImplicitFactCommand{"Я живу в Казани", false}},
        {"Я теперь живу в Самаре", ImplicitFactCommand{"Я живу в Самаре", false}},
        {"У меня больше нет аллергии на орехи", ImplicitFactCommand{"У меня больше нет аллергии на орехи", true}},
        {"Я больше не ем мясо", ImplicitFactCommand{"Я больше не ем мясо", false}},
        {"Я живу в Казани", std::nullopt},
        {"Какая погода?", std::nullopt},
        {"  Орвел!  ", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(classifyMemoryCommand(c.text), c.command) << c.text;
}

// Answers every request it gets with "inner: <request>".
class EchoBackend : public AssistantBackend {
public:
    std::vector<QString> requests;

protected:
    // Records the request before replying, so a test can count what arrived even if it ignores the
    // reply.
    QCoro::Task<AssistantReply> answer(QString text, ReplyProgress) override {
        requests.push_back(text);
        co_return AssistantReply{QStringLiteral("inner: ") + text, std::nullopt};
    }
};

class MemoryBackend : public ::testing::Test {
protected:
    // Waits for the whole reply and keeps only its text.
    QString ask(const QString& text) { return awaitTask(backend->ask(text)).text; }

    std::shared_ptr<orvel::test::InMemorySecureStore> store = std::make_shared<orvel::test::InMemorySecureStore>();
    qint64 nowMs = 1'760'000'000'000;
    // The clock moves on by one millisecond at each reading, so later readings give later times.
    // The lambda reads nowMs through the fixture, and the initialisers below use store, memory and
    // inner, so the order of these members matters.
    std::shared_ptr<AssistantMemory> memory =
        std::make_shared<AssistantMemory>(store, QStringLiteral("ov.assistant.memory.v1"), [this] { return nowMs++; });
    std::shared_ptr<EchoBackend> inner = std::make_shared<EchoBackend>();
    std::shared_ptr<MemoryCommandBackend> backend = std::make_shared<MemoryCommandBackend>(inner, memory);
};

TEST_F(MemoryBackend, RemembersListsAndForgets) {
    EXPECT_EQ(ask("Что ты обо мне знаешь?"), "Пока ничего. Скажите «Запомни, что…» — и я буду учитывать.");
    EXPECT_EQ(ask("Запомни, пожалуйста, что я не ем орехи"),
              "Запомнил: «Я не ем орехи». Чтобы стереть, скажите «Забудь, что…».");
    // One record here shows that the question before it stored nothing.
    ASSERT_EQ(memory->records().size(), 1u);
    EXPECT_EQ(memory->records()[0].kind, MemoryKind::preference);
    // A refused text leaves no record, which is why the list asked for next still has a single
    // line.
    EXPECT_EQ(ask("Запомни, что мой пароль 1234"), "Не запомню: пароли и коды не храню — это небезопасно.");
    EXPECT_EQ(ask("Орвел, что ты обо мне знаешь?"),
              "Вот что я помню:\n• Я не ем орехи\nИзменить или стереть — Настройки → «Что Орвел обо мне знает».");
    EXPECT_EQ(ask("Забудь про Москву"), "Про это у меня ничего не записано.");
    EXPECT_EQ(ask("Забудь про орехи"), "Забыл: «Я не ем орехи».");
    ask("Запомни: я из Самары");
    EXPECT_EQ(ask("Забудь всё"), "Стёр всё, что помнил о вас. На сервере эти записи не хранятся.");
    EXPECT_TRUE(memory->records().empty());
    EXPECT_TRUE(inner->requests.empty()) << "commands never reach the chain";
}

TEST_F(MemoryBackend, TheListShowsTheFifteenOldestAndCountsTheRest) {
    // The letter moves on with i, from "ааа" for 0 to "ууу" for 19, so each text has a word of its
    // own and is not taken for a new wording of an earlier record.
    for (int i = 0; i < 20; ++i)
        ask(QStringLiteral("Запомни: запись %1 про %2").arg(i).arg(QString(3, QChar(u'а' + i))));
    ASSERT_EQ(memory->records().size(), 20u);
    const QString list = ask("Покажи память");
    EXPECT_TRUE(list.startsWith("Вот что я помню:\n• Запись 0 про ааа\n• Запись 1 про ббб\n")) << list.toStdString();
    // Records 0 to 14 make the fifteen that are shown, and the remaining 20 - 15 = 5 appear as "…
    // +5" at the end.
    EXPECT_TRUE(list.contains("• Запись 14 ")) << list.toStdString();
    EXPECT_FALSE(list.contains("• Запись 15 ")) << list.toStdString();
    EXPECT_TRUE(list.endsWith("\n… +5\nИзменить или стереть — Настройки → «Что Орвел обо мне знает»."))
        << list.toStdString();
}

TEST_F(MemoryBackend, AShortCorrectionIsStoredWithTheQuestionItCorrects) {
    EXPECT_EQ(ask("Как лучше всего добраться от вокзала до центра города Казани поздно вечером на такси?"),
              "inner: Как лучше всего добраться от вокзала до центра города Казани поздно вечером на такси?");
    // "Короче" says little alone, so it is stored with the question before it. The quoted part is
    // 60 characters long and ends after a whole word.
    ask("Нет, надо короче");
    ASSERT_EQ(memory->records().size(), 1u);
    EXPECT_EQ(memory->records()[0].text,
              "На вопрос «Как лучше всего добраться от вокзала до центра города Казани…» правильно: Короче");
    // This correction is clear without its question and is stored as it stands.
    ask("Нет, пиши короче и без смайликов");
    EXPECT_EQ(memory->records().back().text, "Пиши короче и без смайликов");
    // Neither correction took the place of the question as the last request, so a second
    // correction still refers to the same question.
    EXPECT_EQ(backend->lastRequest(),
              "Как лучше всего добраться от вокзала до центра города Казани поздно вечером на такси?");
}

TEST_F(MemoryBackend, FactsInOrdinaryRequestsAreStoredSilentlyAndTheRequestGoesOn) {
    const QString request = "Кстати, я живу в Казани, что посоветуешь на выходные";
    EXPECT_EQ(ask(request), "inner: " + request);
    ask("Я больше не ем мясо");
    ASSERT_EQ(memory->records().size(), 2u);
    EXPECT_EQ(memory->records()[0].text, "Я живу в Казани");
    EXPECT_EQ(memory->records()[1].text, "Я больше не ем мясо");
    // The topic comes from the text alone, and this one also makes the record always applied,
    // though the user gave no explicit command.
    EXPECT_EQ(memoryTopicKey(memory->records()[1].text), "диета");
    EXPECT_TRUE(memory->records()[1].alwaysApply);
    ask("У меня аллергия на орехи");  // no change statement: nothing noticed
    EXPECT_EQ(memory->records().size(), 2u);
    // All three requests went on to the inner backend, whether or not a fact was noticed in them.
    EXPECT_EQ(inner->requests.size(), 3u);
}

TEST_F(MemoryBackend, SwitchedOffItSaysSo) {
    awaitTask(memory->setEnabled(false));
    EXPECT_EQ(ask("Запомни, что я из Самары"), "Не запомню: память выключена.");
    test::UseLanguage english(AppStrings::english());
    // The command is still Russian, so the language of the answer follows the application's
    // strings and not the request.
    EXPECT_EQ(ask("Запомни, что я из Самары"), "I won't remember that: memory is turned off.");
}

TEST_F(MemoryBackend, ALockedKeyringAnswersCommandsAndNeverBlocksOrdinaryRequests) {
    // Set before the memory is first used, so loading it fails as well as writing. Commands must
    // report this, while the request below contains a fact that cannot be stored and still gets
    // its ordinary answer.
    store->failAll = true;
    EXPECT_EQ(ask("Запомни, что я из Самары"),
              "Память сейчас недоступна: системное хранилище паролей заблокировано или не запущено.");
    EXPECT_EQ(ask("Что ты обо мне знаешь?"),
              "Память сейчас недоступна: системное хранилище паролей заблокировано или не запущено.");
    const QString request = "Кстати, я живу в Казани, что посоветуешь на выходные";
    EXPECT_EQ(ask(request), "inner: " + request);
}

}  // namespace
}  // namespace orvel::assistant
