/*
 * Checks the memory itself: what it keeps, replaces, refuses and drops, and how its JSON document
 * reaches a secure store. Most tests open a memory through the fixture, which waits for loading,
 * then call it and compare both its records and the stored text. Opening a second memory on the
 * same store plays the part of a restart. Special stores hold writes back, trim values or fail on
 * demand, and one test goes through a real keyring daemon. Time in the fixture stands still unless
 * a test moves it.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <deque>

#include "AssistantTesting.h"
#include "assistant/memory/AssistantMemory.h"
#include "core/storage/SecureStore.h"
#include "support/AwaitTask.h"
#include "support/InMemorySecureStore.h"
#include "support/KeyringDaemon.h"
#include "support/QtPrinters.h"
#include "support/Requirement.h"

namespace orvel::assistant {
namespace {

using orvel::test::awaitTask;
using orvel::test::InMemorySecureStore;
using orvel::test::spinUntil;

const QString kKey = QStringLiteral("ov.assistant.memory.v1.u1");

// A secure store whose writes wait until the test lets each one through, and that remembers the
// largest value it was given.
class HeldWriteStore : public SecureStore {
public:
    // Gets a value only when its write has been let through, while writesStarted also counts
    // writes still waiting.
    QHash<QString, QString> entries;
    std::deque<data::Completer<void>> held;
    int writesStarted = 0;

    QCoro::Task<std::optional<QString>> read(QString key) override {
        if (!entries.contains(key)) co_return std::nullopt;
        co_return entries.value(key);
    }
    // Puts its gate in the queue before it waits, so release() can find it. The queue holds a copy
    // of the gate, and completing that copy wakes this coroutine, so copies must share one state.
    QCoro::Task<> write(QString key, QString value) override {
        ++writesStarted;
        data::Completer<void> gate;
        held.push_back(gate);
        QCoro::Task<> waiting = gate.future();
        co_await std::move(waiting);
        entries.insert(key, value);
    }
    QCoro::Task<> remove(QString key) override {
        entries.remove(key);
        co_return;
    }
    // Lets the oldest waiting write through. There must be one, as front() of an empty deque is
    // undefined. The gate leaves the queue before it is completed, because completing it may
    // resume code that starts the next write and adds a gate of its own.
    void release() {
        data::Completer<void> first = held.front();
        held.pop_front();
        first.complete();
    }
};

// Trims what it stores, as the system keyring does with the spaces at the ends of a secret.
class TrimmingStore : public InMemorySecureStore {
public:
    // If a long document were cut next to a space, that space would be lost here and the joined
    // text would differ, which the test of a document in parts would notice.
    QCoro::Task<> write(QString key, QString value) override {
        QCoro::Task<> writing = InMemorySecureStore::write(key, value.trimmed());
        co_await std::move(writing);
    }
};

class MemoryStore : public ::testing::Test {
protected:
    // Gives back a memory that has finished loading, over the fixture's store unless another is
    // passed. A failed load throws out of here, so tests that expect one build the memory
    // themselves.
    std::shared_ptr<AssistantMemory> open(std::shared_ptr<SecureStore> over = {}) {
        auto memory = std::make_shared<AssistantMemory>(over ? over : store, kKey, [this] { return nowMs; });
        awaitTask(memory->ensureLoaded());
        return memory;
    }
    // One stored record as JSON: "t" is the text, "k" the kind, "p" whether it is always applied,
    // "u" the time of the last update and "v" the revision. The text is not escaped, so it must
    // hold no quotes or backslashes.
    static QString item(const QString& id, const QString& text, const char* kind = "fact") {
        return QStringLiteral(R"({"id":"%1","t":"%2","k":"%3","p":false,"u":1,"v":1})")
            .arg(id, text, QLatin1String(kind));
    }
    // An absent or unreadable document gives an empty object, so checks on it need a default that
    // would make them fail.
    QJsonObject stored() const { return QJsonDocument::fromJson(store->entries.value(kKey).toUtf8()).object(); }
    int writes() const { return int(store->writeLog.size()); }

    std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
    qint64 nowMs = 1'760'000'000'000;
};

TEST_F(MemoryStore, ANewNameReplacesTheOldOneUnderTheSameId) {
    auto memory = open();
    const MemorySaveResult first = awaitTask(memory->remember("Меня зовут Аня"));
    ASSERT_TRUE(first.record);
    // The id is the time of creation in base 36 with a suffix.
    EXPECT_EQ(first.record->id, QString::number(nowMs, 36) + "-0");
    EXPECT_EQ(first.record->revision, 1);
    EXPECT_TRUE(first.record->alwaysApply);

    // The clock has to move, or the check of updatedAt could not tell the second save from the
    // first.
    nowMs += 5000;
    // Differs in name, case and final full stop. The topic is the same, so the record keeps its
    // id, and the text is stored with a capital and without the stop.
    const MemorySaveResult second = awaitTask(memory->remember("меня зовут Оля."));
    ASSERT_TRUE(second.record);
    EXPECT_EQ(second.record->id, first.record->id);
    EXPECT_EQ(second.record->text, "Меня зовут Оля");
    EXPECT_EQ(second.record->revision, 2);
    EXPECT_EQ(second.record->updatedAt, nowMs);
    ASSERT_EQ(memory->records().size(), 1u);

    // The stored document: "on" then "items", each item's keys in order.
    EXPECT_EQ(
        store->entries.value(kKey),
        QStringLiteral(R"({"on":true,"items":[{"id":"%1","t":"Меня зовут Оля","k":"fact","p":true,"u":%2,"v":2}]})")
            .arg(first.record->id)
            .arg(nowMs));
}

TEST_F(MemoryStore, TheSameTextTwiceWritesOnce) {
    auto memory = open();
    awaitTask(memory->remember("Я не ем орехи"));
    const int after = writes();
    const MemorySaveResult again = awaitTask(memory->remember("я не ем орехи!"));
    ASSERT_TRUE(again.record);
    // The text differs only in case and punctuation, so the caller gets the existing record, its
    // revision does not rise and nothing is written.
    EXPECT_EQ(again.record->revision, 1);
    EXPECT_EQ(writes(), after);
}

TEST_F(MemoryStore, ReplacementFollowsTopicsTimesAndWordOverlap) {
    auto memory = open();
    awaitTask(memory->remember("Будильник на 7:00"));
    awaitTask(memory->remember("Хожу в бассейн по вторникам и четвергам"));
    awaitTask(memory->remember("Кофе"));
    // A changed time, words mostly shared, a one-word text equal but for case.
    awaitTask(memory->remember("Будильник на 7:30"));
    // All seven words of the earlier text are here and only "утром" is new, which is enough
    // overlap to replace it.
    awaitTask(memory->remember("Хожу в бассейн по вторникам и четвергам утром"));
    awaitTask(memory->remember("кофе"));
    awaitTask(memory->remember("Чай"));
    // Seven calls leave four records, since three of them met a record already there. A replaced
    // record keeps its place in the list.
    ASSERT_EQ(memory->records().size(), 4u);
    EXPECT_EQ(memory->records()[0].text, "Будильник на 7:30");
    EXPECT_EQ(memory->records()[1].text, "Хожу в бассейн по вторникам и четвергам утром");
    EXPECT_EQ(memory->records()[1].revision, 2);
    EXPECT_EQ(memory->records()[2].text, "Кофе");
    EXPECT_EQ(memory->records()[3].text, "Чай");
}

TEST_F(MemoryStore, AStoredDocumentLoadsAtMost200ValidItems) {
    QStringList items;
    for (int i = 0; i < 250; ++i)
        items << item(QStringLiteral("r%1").arg(i),
                      i == 3 ? QStringLiteral("Мой пароль qwerty") : QStringLiteral("Запись номер %1").arg(i));
    // An unknown kind and, below, an item that is not an object: both are skipped without spoiling
    // the rest of the document.
    items.insert(5, QStringLiteral(R"({"id":"bad","t":"Нет вида","k":"wish"})"));
    items.insert(6, QStringLiteral(R"("строка")"));
    store->entries.insert(kKey, QStringLiteral(R"({"on":false,"items":[)") + items.join(',') + "]}");
    auto memory = open();
    // The limit counts valid items, not positions. The password r3 and the two inserted items drop
    // out, so r0 to r2 and r4 to r200 give 3 + 197 = 200.
    ASSERT_EQ(memory->records().size(), 200u);
    EXPECT_EQ(memory->records()[3].id, "r4");
    EXPECT_EQ(memory->records().back().id, "r200");
    EXPECT_FALSE(memory->enabled());
}

TEST_F(MemoryStore, BrokenDocumentsLeaveAnEmptyMemoryOrAFailedLoad) {
    // Text that is not JSON at all counts as no document: the memory starts empty, switched on and
    // usable.
    store->entries.insert(kKey, "{не json");
    auto garbled = open();
    EXPECT_TRUE(garbled->records().empty());
    EXPECT_TRUE(garbled->enabled());
    EXPECT_FALSE(garbled->unavailable());

    // This is valid JSON, but "items" is an object and not a list. Here the load fails, and later
    // saves throw too, so the document is not overwritten by a nearly empty one.
    store->entries.insert(kKey, R"({"on":true,"items":{"a":1}})");
    auto memory = std::make_shared<AssistantMemory>(store, kKey, [this] { return nowMs; });
    EXPECT_THROW(awaitTask(memory->ensureLoaded()), std::runtime_error);
    EXPECT_TRUE(memory->unavailable());
    EXPECT_THROW(awaitTask(memory->remember("Я из Самары")), std::runtime_error);
    // The snapshot gives an empty list and does not throw, even when the memory could not be
    // loaded.
    EXPECT_TRUE(memory->memorySnapshot("Самара").isEmpty());
}

TEST_F(MemoryStore, SwitchedOffItRemembersNothingButStillRefusesFirstAndEdits) {
    auto memory = open();
    const MemorySaveResult kept = awaitTask(memory->remember("Я живу в Казани"));
    awaitTask(memory->setEnabled(false));
    EXPECT_EQ(awaitTask(memory->remember("Я из Самары")).refusal, "память выключена");
    // The text is checked before the switch, so a password gets its own reason even while the
    // memory is off.
    EXPECT_EQ(awaitTask(memory->remember("Мой пароль 1234")).refusal, "пароли и коды не храню — это небезопасно");
    EXPECT_FALSE(awaitTask(memory->rememberImplicit("Я живу в Самаре", false)));
    EXPECT_TRUE(memory->memorySnapshot("Казань").isEmpty());
    // std::nullopt from editText() means the edit was accepted; otherwise it returns the reason
    // for refusing.
    EXPECT_EQ(awaitTask(memory->editText(kept.record->id, "Я живу в Самаре")), std::nullopt);
    EXPECT_EQ(memory->records()[0].text, "Я живу в Самаре");
    // The default of true makes the check fail if "on" is missing from the document.
    EXPECT_FALSE(stored().value("on").toBool(true));
    {
        test::UseLanguage english(AppStrings::english());
        EXPECT_EQ(awaitTask(memory->remember("I live in Samara")).refusal, "memory is turned off");
    }
}

TEST_F(MemoryStore, EditingARemovedRecordSaysItIsGoneAndEditsAlwaysCount) {
    auto memory = open();
    const MemorySaveResult kept = awaitTask(memory->remember("Я люблю кофе"));
    EXPECT_EQ(awaitTask(memory->editText(kept.record->id, "Я люблю кофе")), std::nullopt);
    // An edit with the same words still raises the revision, whereas remember() with the same
    // words leaves it alone.
    EXPECT_EQ(memory->records()[0].revision, 2);
    EXPECT_EQ(awaitTask(memory->editText(kept.record->id, "Мой пароль 1")), "пароли и коды не храню — это небезопасно");
    awaitTask(memory->forgetRecord(kept.record->id));
    EXPECT_EQ(awaitTask(memory->editText(kept.record->id, "Я люблю чай")), "запись уже удалена");
    // Removing what is gone and clearing what is empty still write.
    const int before = writes();
    awaitTask(memory->forgetRecord(kept.record->id));
    awaitTask(memory->clearAll());
    // Both calls write although there was nothing to remove, unlike forgetAbout(), which writes
    // only when it finds something.
    EXPECT_EQ(writes(), before + 2);
}

TEST_F(MemoryStore, AFullMemoryDropsTheOldestEntryThatIsNotAlwaysApplied) {
    struct Case {
        const char* name;
        bool allFlagged;
        QString dropped;
    };
    // In the mixed case r0 to r4 are flagged, and r7 has time 10 against 100 or more for the
    // others, so r7 goes. With everything flagged r7 is still the oldest by time, yet r0 goes: the
    // first in the list is dropped then.
    for (const Case& c : {Case{"mixed", false, "r7"}, Case{"all flagged", true, "r0"}}) {
        QStringList items;
        for (int i = 0; i < 200; ++i) {
            const bool flagged = c.allFlagged || i < 5;
            items << QStringLiteral(R"({"id":"r%1","t":"Запись %1","k":"fact","p":%2,"u":%3,"v":1})")
                         .arg(i)
                         .arg(flagged ? "true" : "false")
                         .arg(i == 7 ? 10 : 100 + i);
        }
        // Replaces what the previous case left in the store, so each case starts from its own full
        // document.
        store->entries.insert(kKey, QStringLiteral(R"({"on":true,"items":[)") + items.join(',') + "]}");
        auto memory = open();
        ASSERT_TRUE(awaitTask(memory->remember("Я живу в Казани")).record) << c.name;
        // One record leaves and the new one is added at the end, so the size stays at 200.
        ASSERT_EQ(memory->records().size(), 200u) << c.name;
        EXPECT_TRUE(std::none_of(memory->records().begin(), memory->records().end(), [&](const MemoryRecord& r) {
            return r.id == c.dropped;
        })) << c.name;
        EXPECT_EQ(memory->records().back().text, "Я живу в Казани") << c.name;
    }
}

// For "Куда я хожу?" the order is the flagged c, then b, which shares "хожу", then d and a by
// time, 3 before 1. In the call with a budget of 30, c has 12 characters and b has 27, together
// 39. The next, d, has 13 and would give 25, but the choice has already stopped at b.
TEST_F(MemoryStore, TheSnapshotPrefersFlaggedMatchingAndNewerEntriesAndStopsAtTheFirstThatDoesNotFit) {
    store->entries.insert(kKey,
                          QStringLiteral(R"({"on":true,"items":[)") +
                              R"({"id":"a","t":"Люблю джаз","k":"fact","p":false,"u":1,"v":1},)" +
                              R"({"id":"b","t":"Хожу в бассейн по вторникам","k":"fact","p":false,"u":2,"v":1},)" +
                              R"({"id":"c","t":"Пиши коротко","k":"rule","p":true,"u":5,"v":1},)" +
                              R"({"id":"d","t":"Живу в Казани","k":"fact","p":false,"u":3,"v":1}]})");
    auto memory = open();
    EXPECT_EQ(memory->memorySnapshot("Куда я хожу?"),
              QStringList({"Пиши коротко", "Хожу в бассейн по вторникам", "Живу в Казани", "Люблю джаз"}));
    // The entry sharing "хожу" does not fit after the flagged one: the shorter ones after it are not tried.
    EXPECT_EQ(memory->memorySnapshot("Куда я хожу?", 30), QStringList({"Пиши коротко"}));
    // No record shares a word with this request, so time alone orders the unflagged ones, and the
    // last argument limits the result to two.
    EXPECT_EQ(memory->memorySnapshot("Погода", 1800, 2), QStringList({"Пиши коротко", "Живу в Казани"}));
    awaitTask(memory->setEnabled(false));
    EXPECT_TRUE(memory->memorySnapshot("Куда я хожу?").isEmpty());
}

TEST_F(MemoryStore, ForgettingByWordsMatchesCaseFormsThroughTheCut) {
    auto memory = open();
    awaitTask(memory->remember("Люблю кофейню у дома"));
    awaitTask(memory->remember("Живу в Казани"));
    // A word found in no record removes nothing.
    EXPECT_TRUE(awaitTask(memory->forgetAbout("пожалуйста")).empty());
    const int before = writes();
    // "кофейне" and the stored "кофейню" differ only in their ending, so words have to be compared
    // without it.
    const std::vector<MemoryRecord> removed = awaitTask(memory->forgetAbout("кофейне"));
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].text, "Люблю кофейню у дома");
    EXPECT_EQ(writes(), before + 1);
    EXPECT_TRUE(awaitTask(memory->forgetAbout("про Москву")).empty());
    // The count is unchanged since the last check, because a search without a match does not
    // write.
    EXPECT_EQ(writes(), before + 1);
}

TEST_F(MemoryStore, ImplicitFactsReplaceOrRemoveTheirTopic) {
    auto memory = open();
    EXPECT_TRUE(awaitTask(memory->rememberImplicit("Я живу в Казани", false)));
    // The result tells whether the memory changed, so repeating a known fact gives false.
    EXPECT_FALSE(awaitTask(memory->rememberImplicit("Я живу в Казани", false)));
    EXPECT_TRUE(awaitTask(memory->rememberImplicit("Я живу в Самаре", false)));
    EXPECT_FALSE(awaitTask(memory->rememberImplicit("Я устал", false))) << "no topic";
    EXPECT_TRUE(awaitTask(memory->rememberImplicit("У меня аллергия на орехи", false)));
    // Ending an allergy to honey must not remove the one to nuts, so what the allergy is to
    // matters as well as its kind.
    EXPECT_FALSE(awaitTask(memory->rememberImplicit("У меня больше нет аллергии на мёд", true)));
    EXPECT_TRUE(awaitTask(memory->rememberImplicit("У меня больше нет аллергии на орехи", true)));
    ASSERT_EQ(memory->records().size(), 1u);
    EXPECT_EQ(memory->records()[0].text, "Я живу в Самаре");
    // The move to Samara replaced the first record, raising its revision from 1 to 2, and the
    // repeated fact before it did not count.
    EXPECT_EQ(memory->records()[0].revision, 2);
}

TEST_F(MemoryStore, WritesGoOutOneAtATimeAndTheLatestStateIsStoredLast) {
    auto held = std::make_shared<HeldWriteStore>();
    auto memory = open(held);
    bool firstDone = false;
    bool secondDone = false;
    // The lambda captures nothing and takes the memory and the flag as parameters. A coroutine
    // keeps its parameters in its own frame, while captures would belong to a temporary closure
    // that is gone when the statement ends. The flags are references, so they have to outlive both
    // coroutines.
    auto first = [](std::shared_ptr<AssistantMemory> m, bool& done) -> QCoro::Task<> {
        QCoro::Task<MemorySaveResult> saving = m->remember("Я живу в Казани");
        co_await std::move(saving);
        done = true;
    }(memory, firstDone);
    auto second = [](std::shared_ptr<AssistantMemory> m, bool& done) -> QCoro::Task<> {
        QCoro::Task<MemorySaveResult> saving = m->remember("Я люблю кофе");
        co_await std::move(saving);
        done = true;
    }(memory, secondDone);
    ASSERT_TRUE(spinUntil([&] { return held->writesStarted == 1; }));
    // Gives a second write the chance to start too early, so that the check below means something.
    QCoreApplication::processEvents();
    EXPECT_EQ(held->writesStarted, 1) << "the second write waits for the first";
    held->release();
    // The first caller is done as soon as its own write has finished and does not wait for the
    // second.
    ASSERT_TRUE(spinUntil([&] { return firstDone && held->writesStarted == 2; }));
    held->release();
    ASSERT_TRUE(spinUntil([&] { return secondDone; }));
    const QString last = held->entries.value(kKey);
    EXPECT_TRUE(last.contains("Я живу в Казани") && last.contains("Я люблю кофе")) << last.toStdString();
}

TEST_F(MemoryStore, AFailedWriteReachesItsCallerAndKeepsTheChangeInMemory) {
    auto memory = open();
    // Only writes to this key fail. The memory has already loaded, so the failure comes from
    // saving.
    store->failingWrites.insert(kKey);
    EXPECT_THROW(awaitTask(memory->remember("Я живу в Казани")), SecureStoreError);
    EXPECT_EQ(memory->records().size(), 1u);
    store->failingWrites.clear();
    EXPECT_TRUE(awaitTask(memory->remember("Я люблю кофе")).record);
    // Each write carries the whole list, so the next one that succeeds also stores the record
    // whose own write failed.
    EXPECT_EQ(stored().value("items").toArray().size(), 2);
}

// 110 records of nearly 300 characters, each of words no other record has: a document of more than
// 64 KiB, far larger than one entry of the store.
QStringList bigTexts() {
    const QString letters = QStringLiteral("абвгдежзийклмнопрстуфхцчшщъыьэюя");
    // Writes n as two letters in base 32: 0 gives "аа", 33 gives "бб" and 109 gives "гн". The 1024
    // possible pairs are more than enough for the numbers used here.
    const auto pair = [&](int n) { return QString(letters[n / 32 % 32]) + letters[n % 32]; };
    QStringList texts;
    for (int i = 0; i < 110; ++i) {
        QString text = QStringLiteral("Запись");
        // Each word joins the record's pair with the word's pair, so two records share only
        // "Запись" and do not replace each other. A text has 6 + 58 × 5 = 296 characters, under
        // the limit of 300. In UTF-8 that is 534 bytes, or 58,740 for all 110 texts, and the JSON
        // around them brings the document past 64 KiB.
        for (int j = 0; j < 58; ++j) text += QLatin1Char(' ') + pair(i) + pair(j);
        texts << text;
    }
    return texts;
}

void fill(AssistantMemory& memory, const QStringList& texts) {
    // Stops at the first refused text and names it by its first 12 characters. The failure ends
    // this helper only, not the test that called it.
    for (const QString& t : texts) ASSERT_TRUE(awaitTask(memory.remember(t)).record) << t.left(12).toStdString();
}

TEST_F(MemoryStore, ADocumentLargerThanOneEntryIsStoredInPartsAndSurvivesARestart) {
    // Has to replace the fixture's store before open() hands it to a memory.
    store = std::make_shared<TrimmingStore>();
    auto memory = open();
    fill(*memory, bigTexts());
    const QString document = memory->documentText();
    ASSERT_GT(document.toUtf8().size(), 64 * 1024);
    for (auto it = store->entries.cbegin(); it != store->entries.cend(); ++it)
        EXPECT_LE(it.value().size(), MemoryDocuments::kEntryChars) << it.key().toStdString();

    // The next start reads the same document; an edit then replaces the parts of the last write.
    auto restarted = open();
    EXPECT_EQ(restarted->documentText(), document);
    // The edit puts 15 characters in place of 296, so the document shrinks. More entries than
    // before would mean that parts of the earlier write were left behind.
    const int partsBefore = int(store->entries.size());
    ASSERT_EQ(awaitTask(restarted->editText(restarted->records()[0].id, "Я живу в Казани")), std::nullopt);
    EXPECT_LE(int(store->entries.size()), partsBefore);
    EXPECT_EQ(open()->records()[0].text, "Я живу в Казани");

    // A part that went missing makes the memory unavailable rather than empty, so nothing overwrites it.
    for (auto it = store->entries.begin(); it != store->entries.end(); ++it)
        if (it.key().contains(".part.")) {
            // Erasing invalidates the iterator, so the loop must end here. One missing part is
            // enough for the test.
            store->entries.erase(it);
            break;
        }
    auto broken = std::make_shared<AssistantMemory>(store, kKey, [this] { return nowMs; });
    EXPECT_THROW(awaitTask(broken->ensureLoaded()), MemoryDocumentError);
    EXPECT_TRUE(broken->unavailable());
}

TEST(MemoryKeyring, ALargeDocumentSurvivesARestartThroughTheSystemKeyring) {
    // Static, so the daemon stays up until the test program ends and outlasts the stores made
    // below.
    static orvel::test::KeyringDaemon keyring;
    ORVEL_REQUIRE(keyring.problem().isEmpty(), keyring.problem().toStdString());
    qint64 nowMs = 1'760'000'000'000;
    const QString service = QStringLiteral("OrvelTest");
    const QString key = QStringLiteral("ov.assistant.memory.v1.keyring-test");
    auto store = std::make_shared<KeychainSecureStore>(service);
    // The daemon takes a moment to own its name on the bus.
    ASSERT_TRUE(spinUntil(
        [&] {
            // A failed write becomes false, so spinUntil() tries again until the daemon answers or
            // the time is up. The probe has a key of its own and does not touch the document.
            try {
                awaitTask(store->write(key + ".probe", "1"));
                return true;
            } catch (const SecureStoreError&) {
                return false;
            }
        },
        10000));
    // The document of a full memory, stored once through the keyring.
    auto full = std::make_shared<AssistantMemory>(nullptr, key, [&] { return nowMs++; });
    // This memory was given no store, so filling it with 110 records builds the document without
    // going to the keyring for each of them.
    awaitTask(full->ensureLoaded());
    fill(*full, bigTexts());
    const QString document = full->documentText();
    ASSERT_GE(document.toUtf8().size(), 64 * 1024);
    // Writes the finished text through the document layer directly, with no AssistantMemory in
    // between.
    MemoryDocuments documents(store);
    awaitTask(documents.write(key, document));
    // Builds a new store object as well as a new memory, so what it loads must come from the
    // keyring and not from anything held by the earlier objects.
    const auto restart = [&] {
        auto memory = std::make_shared<AssistantMemory>(std::make_shared<KeychainSecureStore>(service), key,
                                                        [&] { return nowMs++; });
        awaitTask(memory->ensureLoaded());
        return memory;
    };
    auto first = restart();
    EXPECT_FALSE(first->unavailable());
    EXPECT_EQ(first->documentText(), document);
    ASSERT_EQ(awaitTask(first->editText(first->records()[0].id, "Я живу в Казани")), std::nullopt);
    auto second = restart();
    // Still 110 records: the edit replaced the first one in place, and the check of the second
    // shows that its neighbour came through unchanged.
    ASSERT_EQ(second->records().size(), 110u);
    EXPECT_EQ(second->records()[0].text, "Я живу в Казани");
    EXPECT_EQ(second->records()[1].text, bigTexts()[1]);
}

TEST(MemoryKeyring, ALockedKeyringMakesTheMemoryUnavailable) {
    auto store = std::make_shared<InMemorySecureStore>();
    // An in-memory store that fails every call stands in for the locked keyring, so this test
    // needs no daemon.
    store->failAll = true;
    auto memory = std::make_shared<AssistantMemory>(store, kKey, [] { return qint64(1); });
    // The store's own error reaches whoever asked for the load, while the snapshot below just
    // comes back empty.
    EXPECT_THROW(awaitTask(memory->ensureLoaded()), SecureStoreError);
    EXPECT_TRUE(memory->unavailable());
    EXPECT_TRUE(memory->memorySnapshot("что угодно").isEmpty());
}

}  // namespace
}  // namespace orvel::assistant
