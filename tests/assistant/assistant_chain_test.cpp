/*
 * Tests the chain that turns a typed request into an assistant reply. A request goes first to an
 * intent parser; a complete intent of a local kind becomes a card at once, and the rest goes to a
 * fallback answerer, here a recorder or the fixed demo samples. The routing test builds the router
 * by hand, while the DemoChain tests read it from assistantBackendProvider, with a fake runtime
 * and a model controller in the container, to see when it is rebuilt. The last tests cover the
 * removal of intent JSON from reply text, partly by comparison with two regular expressions.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <random>

#include "AssistantTesting.h"
#include "account/settings/AssistantSwitches.h"
#include "assistant/chain/AssistantBackendProvider.h"
#include "assistant/chain/DemoAssistantBackend.h"
#include "assistant/chain/IntentRoutingBackend.h"
#include "assistant/chain/StripIntentJson.h"
#include "core/providers/AppProviders.h"
#include "data/net/NetProviders.h"
#include "ondevice/controller/OnDeviceModelController.h"
#include "support/AwaitTask.h"
#include "support/QtPrinters.h"
#include "support/SettingsKit.h"

namespace orvel::assistant {

using ondevice::llmRuntimeProvider;
using ondevice::MemoryInfo;
using ondevice::ModelStore;
using ondevice::OnDeviceModelController;
using ondevice::onDeviceModelProvider;
using ondevice::OnDeviceState;

namespace {

using orvel::test::awaitTask;
using test::json;
using test::Json;
using test::UseLanguage;

// An answerer that records what reaches it.
class RecordingBackend final : public AssistantBackend {
public:
    // Requests in order of arrival. An empty list after a reply means that the router answered
    // without the fallback.
    QStringList asked;

protected:
    // Replies with a fixed text and no card, so a test can tell this answer from a card the router
    // made.
    QCoro::Task<AssistantReply> answer(QString text, ReplyProgress) override {
        asked << text;
        co_return AssistantReply{QStringLiteral("fallback"), std::nullopt};
    }
};

TEST(DemoAnswerer, KeywordGroupsInOrder) {
    struct Case {
        const char* request;
        const char* title;
    };
    // The order of the groups decides when several match: "напомни, какая погода" names both a
    // reminder and the weather and gets the reminder. "notebook" holds "book" inside a longer word
    // and still gets the booking card, and the capitals in the first row make no difference.
    const Case cases[] = {
        {"ЗАБРОНИРУЙ столик на вечер", "Столик на 19:30"},
        {"Open my notebook", "Столик на 19:30"},
        {"напомни, какая погода", "Напомню завтра"},
        {"Погода?", "Погода сегодня"},
        {"привет", "Пока это пример"},
    };
    for (const Case& c : cases) {
        const AssistantReply reply = demoAssistantReply(QString::fromUtf8(c.request));
        ASSERT_TRUE(reply.card) << c.request;
        EXPECT_EQ(reply.card->title, QString::fromUtf8(c.title)) << c.request;
    }
    const AssistantReply booking = demoAssistantReply(QStringLiteral("столик"));
    EXPECT_EQ(booking.text, QStringLiteral("Нашёл столик в «Ракушке» на 19:30, четверо. Бронирую?"));
    EXPECT_EQ(booking.card->env, QStringLiteral("personal"));
    ASSERT_EQ(booking.card->actions.size(), 2u);
    const data::CardAction& book = booking.card->actions[0];
    EXPECT_EQ(book.text, QStringLiteral("Забронировать"));
    EXPECT_EQ(book.confirm, QStringLiteral("Бронирую столик на 19:30 на четверых?"));
    // JSON equality compares types too, so a slot holding the text "4" would not equal the number
    // 4.
    EXPECT_EQ(book.intent->at("slots").at("guests"), 4) << "a number, not a text";
    EXPECT_FALSE(booking.card->actions[1].intent);
    EXPECT_TRUE(demoAssistantReply(QStringLiteral("привет")).card->actions.empty());
    EXPECT_EQ(demoAssistantReply(QStringLiteral("погода")).card->srcText, QStringLiteral("пример без сервера"));
    // Every fixed sample says it is one.
    for (const char* request : {"столик", "напомни", "погода", "привет"}) {
        const AssistantReply reply = demoAssistantReply(QString::fromUtf8(request));
        const data::AssistantCard& card = *reply.card;
        // The word may stand in the title, the sup or the source line. The separator keeps the end
        // of one field and the start of the next from forming it together.
        const QString says = card.title + u'|' + card.sup.value_or(QString()) + u'|' + card.srcText.value_or(QString());
        EXPECT_TRUE(says.contains(QStringLiteral("пример"))) << request << ": " << says.toStdString();
    }

    // Comes last because the checks above expect the Russian strings.
    UseLanguage english(AppStrings::english());
    EXPECT_EQ(demoAssistantReply(QStringLiteral("remind me")).card->title, QStringLiteral("Reminder for tomorrow"));
}

TEST(IntentRouting, LocalCompleteIntentsBecomeCards) {
    struct Case {
        const char* parsed;  // nullptr: the parser answers none; "throw": it fails
        bool local;
    };
    // A card needs three things: a valid shape, a local intent and nothing missing. Row two leaves
    // out "missing" and "ask" and still counts as complete; row three is of a local kind but lacks
    // the time; row four is complete but not local. A parser that answers none or fails sends the
    // request to the fallback as well.
    const Case cases[] = {
        {R"({"intent":"booking.cancel","slots":{},"missing":[],"ask":null})", true},
        {R"({"intent":"reminder.create","slots":{"what":"x"}})", true},
        {R"({"intent":"booking.create","slots":{},"missing":["time"],"ask":"Когда?"})", false},
        {R"({"intent":"weather.show","slots":{},"missing":[],"ask":null})", false},
        {R"({"intent":5})", false},
        {nullptr, false},
        {"throw", false},
    };
    for (const Case& c : cases) {
        auto fallback = std::make_shared<RecordingBackend>();
        // A std::string must not be built from a null pointer, so null becomes the empty string,
        // which the parser below answers with none.
        const std::string parsed = c.parsed ? c.parsed : "";
        // The captured string lives in the lambda object, not in the coroutine frame, so the
        // lambda has to outlive the task. Both parser and router last until the end of the
        // iteration, after awaitTask has returned.
        IntentParser parser = [parsed](QString) -> QCoro::Task<std::optional<Json>> {
            // Thrown inside a coroutine, the exception is stored in the task and appears when the
            // router awaits it, not when it calls the parser.
            if (parsed == "throw") throw std::runtime_error("parser broke");
            if (parsed.empty()) co_return std::nullopt;
            co_return Json::parse(parsed);
        };
        auto router = std::make_shared<IntentRoutingBackend>(parser, fallback);
        // The outer spaces make a trim on the way to the fallback visible.
        const AssistantReply reply = awaitTask(router->ask(QStringLiteral(" отмени бронь ")));
        SCOPED_TRACE(parsed);
        if (c.local) {
            EXPECT_TRUE(fallback->asked.isEmpty());
            EXPECT_EQ(reply.text, QString());
            ASSERT_TRUE(reply.card);
            EXPECT_EQ(reply.card->actions.at(0).confirmId, std::nullopt);
        } else {
            EXPECT_EQ(fallback->asked, QStringList{QStringLiteral(" отмени бронь ")}) << "the text goes on unchanged";
            EXPECT_EQ(reply.text, QStringLiteral("fallback"));
        }
    }
}

// The order of the fields matters: they are initialised from top to bottom, and the initialiser of
// model calls makeModel(), which reads models and runtime. The container comes last because it
// takes the settings, the runtime and the model; it is also destroyed first, while they still
// exist.
class DemoChain : public ::testing::Test {
protected:
    // The model controller over an empty models folder on a computer with 16 GiB: a refresh finds
    // the chosen model missing. It never downloads, so it has no HTTP client.
    std::shared_ptr<OnDeviceModelController> makeModel() {
        ModelStore::Options options{models.path(), QUrl(QStringLiteral("https://models.test/")),
                                    [](const QUrl&) { return std::unique_ptr<data::HttpClient>(); },
                                    [] { return true; }};
        OnDeviceModelController::Parts parts;
        parts.runtime = runtime;
        parts.store = std::make_shared<ModelStore>(std::move(options));
        // 16LL << 30 is 16 × 1,073,741,824 = 17,179,869,184 bytes. The LL is needed because that
        // does not fit in a 32-bit int.
        parts.memory = [] { return MemoryInfo{16LL << 30}; };
        return std::make_shared<OnDeviceModelController>(std::move(parts));
    }

    orvel::test::SettingsKit settings;
    QTemporaryDir models;
    // The tests, the controller and the container share this one object, so a change to loaded or
    // answer in a test body reaches a chain that is already set up.
    std::shared_ptr<orvel::test::FakeLlmRuntime> runtime = std::make_shared<orvel::test::FakeLlmRuntime>();
    std::shared_ptr<OnDeviceModelController> model = makeModel();
    ProviderContainer container{
        {settings.override(), data::serverConfigProvider.overrideWithValue(data::ServerConfig{}),
         llmRuntimeProvider.overrideWithValue(runtime), onDeviceModelProvider.overrideWithValue(model)}};
};

TEST_F(DemoChain, TypedRequestsGetSampleCards) {
    // With no model loaded the parser has nothing to run, so the demo sample answers and the
    // runtime sees no request.
    runtime->loaded = false;
    const AssistantReply reply =
        awaitTask(container.read(assistantBackendProvider)->ask(QStringLiteral("ЗАБРОНИРУЙ столик")));
    ASSERT_TRUE(reply.card);
    EXPECT_EQ(reply.card->title, QStringLiteral("Столик на 19:30"));
    EXPECT_TRUE(runtime->requests.empty());
}

TEST_F(DemoChain, AParsedBookingIsAnsweredOnTheDevice) {
    runtime->answer = {R"({"intent":"booking.cancel","slots":{}})", false};
    const AssistantReply reply =
        awaitTask(container.read(assistantBackendProvider)->ask(QStringLiteral("Отмени бронь")));
    ASSERT_TRUE(reply.card);
    // This title belongs to none of the demo samples, so the card must come from the parsed
    // intent. The empty text points the same way.
    EXPECT_EQ(reply.card->title, QStringLiteral("Отмена брони"));
    EXPECT_EQ(reply.text, QString());
    EXPECT_EQ(runtime->requests.size(), 1u);
}

TEST_F(DemoChain, RebuiltWhenTheParserChangesOnly) {
    // Holding the old chain keeps its address in use, so a rebuilt one cannot land there and
    // compare equal by chance.
    const std::shared_ptr<AssistantBackend> first = container.read(assistantBackendProvider);
    awaitTask(container.notifier(account::assistantSwitchesProvider).setWakeWord(true));
    EXPECT_EQ(container.read(assistantBackendProvider), first) << "another switch keeps the chain";
    awaitTask(container.notifier(account::assistantSwitchesProvider).setOnDeviceAi(false));
    const std::shared_ptr<AssistantBackend> second = container.read(assistantBackendProvider);
    EXPECT_NE(second, first) << "the on-device switch rebuilds the parser and the chain";
    awaitTask(second->ask(QStringLiteral("столик")));
    EXPECT_TRUE(runtime->requests.empty()) << "on-device AI is off";
}

TEST_F(DemoChain, RebuiltWhenTheModelsStateChanges) {
    const std::shared_ptr<AssistantBackend> first = container.read(assistantBackendProvider);
    // Two reads with no change between them give the same object, so the difference checked below
    // comes from the refresh.
    EXPECT_EQ(container.read(assistantBackendProvider), first);
    ASSERT_EQ(awaitTask(model->refresh()), OnDeviceState::needsDownload);
    EXPECT_NE(container.read(assistantBackendProvider), first);
}

TEST(StripIntentJson, OnlyAfterAProposal) {
    struct Case {
        const char* text;
        bool proposal;
        const char* out;
    };
    // A fenced object goes even without an intent in it, and the spaces around it stay, hence the
    // double spaces in "A  B  C". An unfenced object goes if it ends the text; the cut starts at
    // the brace nearest before "intent", so {"b": is left over in the nested row. Text after the
    // object, or a fence that does not close, keeps everything in place.
    const Case cases[] = {
        {"Бронирую.\n```json\n{\"intent\":\"booking.create\"}\n```", true, "Бронирую."},
        {"Бронирую.\n```json\n{\"intent\":\"booking.create\"}\n```", false,
         "Бронирую.\n```json\n{\"intent\":\"booking.create\"}\n```"},
        {"A ```{1}``` B ```{2} ``` C", true, "A  B  C"},
        {"Готово {\"intent\":\"x\",\"slots\":{\"a\":1}}  ", true, "Готово"},
        {"Скобки {a} и {\"b\":{\"intent\":1}}", true, "Скобки {a} и {\"b\":"},
        {"Текст {\"intent\":\"x\"} и хвост", true, "Текст {\"intent\":\"x\"} и хвост"},
        {"``` {без конца", true, "``` {без конца"},
        {"  просто текст  ", true, "просто текст"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stripIntentJson(QString::fromUtf8(c.text), c.proposal), QString::fromUtf8(c.out)) << c.text;
}

// The two patterns the stripping stands for, applied by the regular-expression engine.
QString stripByPatterns(QString text) {
    // The lazy middle ends a block at the first closing brace followed by a fence, so two blocks
    // are removed one by one and the text between them survives.
    static const QRegularExpression fenced(QStringLiteral("```(?:json)?\\s*\\{[\\s\\S]*?\\}\\s*```"));
    // No brace may stand between the opening one and "intent", which is why an outer object is not
    // taken as the start.
    static const QRegularExpression trailing(QStringLiteral("\\{[^{}]*\"intent\"[\\s\\S]*\\}\\s*$"));
    // Fences go first because that can bring an object to the end of the text: {"intent"}```{}```
    // becomes {"intent"}, which the second pattern then removes.
    text.remove(fenced);
    const QRegularExpressionMatch m = trailing.match(text);
    if (m.hasMatch()) text.remove(m.capturedStart(), m.capturedLength());
    return text.trimmed();
}

TEST(StripIntentJson, AgreesWithThePatterns) {
    const QStringList pieces = {"{", "}", "```", "json", "\"intent\"", " ", "\n", "a", ":"};
    // A fixed seed gives the same texts on each run, so a mismatch can be repeated. Each text has
    // 0 to 13 pieces.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int n = int(random() % 14);
        for (int i = 0; i < n; ++i) text += pieces[int(random() % pieces.size())];
        ASSERT_TRUE(stripIntentJson(text, true) == stripByPatterns(text)) << text.toStdString();
    }
}

TEST(StripIntentJson, LongAdversarialTextsFinish) {
    QString braces;
    // Each piece has 10 characters, so the text reaches a million. Scanning to the end again from
    // each of the 100,000 braces would take about 50 billion steps.
    for (int i = 0; i < 100000; ++i) braces += QStringLiteral("{\"intent\" ");
    // Compared inside EXPECT_TRUE so that a failure does not print a million characters.
    EXPECT_TRUE(stripIntentJson(braces + QStringLiteral("x"), true) == (braces + QStringLiteral("x")).trimmed())
        << "no closing brace: nothing goes";
    QString fences;
    for (int i = 0; i < 100000; ++i) fences += QStringLiteral("```json {");
    EXPECT_TRUE(stripIntentJson(fences, true) == fences.trimmed()) << "no fence closes";
}

}  // namespace
}  // namespace orvel::assistant
