// The memory screen, its edit dialog and the settings row in a real QML engine and window on the
// offscreen platform, driven by clicks and keys, over a real memory on an in-memory secure store.

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include "AssistantScreens.h"
#include "assistant/memory/AssistantMemory.h"
#include "core/navigation/ScreenFlags.h"
#include "support/AwaitTask.h"
#include "support/InMemorySecureStore.h"
#include "support/QtPrinters.h"

namespace orvel::assistant::test {
namespace {

using orvel::test::awaitTask;

// Each test fills the memory first, then calls showPage(), then acts on items found by object
// name. Row names are built from record ids, so the id that remember() returns is the link between
// a record and its row.
class MemoryScreens : public AssistantScreens {
protected:
    void SetUp() override {
        AssistantScreens::SetUp();
        memory = std::make_shared<AssistantMemory>(store, QStringLiteral("ov.assistant.memory.v1"),
                                                   [this] { return nowMs++; });
        // Loaded before the test body starts, so tests can use records() and enabled() at once.
        awaitTask(memory->ensureLoaded());
    }
    void TearDown() override {
        // The long-press test switches this flag on. Resetting it here, which also runs after a
        // failed assertion, keeps it from reaching the next test.
        memoryScreenEnabled().setValue(false);
        AssistantScreens::TearDown();
    }
    // A refused text fails the test without stopping it and gives an empty id.
    QString remember(const char* text) {
        const MemorySaveResult saved = awaitTask(memory->remember(QString::fromUtf8(text)));
        EXPECT_TRUE(saved.record) << text;
        return saved.record ? saved.record->id : QString();
    }
    void showPage(const QByteArray& page) {
        // The scope has to carry this memory before the page is created, so that the page and the
        // test work on the same object.
        startScope({assistantMemoryProvider.overrideWithValue(memory)});
        show(page);
    }
    // Goes through the records in memory order and skips those without a row. The result tells
    // which records are shown and under what titles, not how they are ordered on the screen.
    QStringList rowTitles() {
        QStringList out;
        for (const MemoryRecord& r : memory->records()) {
            QQuickItem* row = item(QStringLiteral("memory-") + r.id);
            if (row) out << row->property("title").toString();
        }
        return out;
    }
    QString subtitleOf(const QString& id) {
        QQuickItem* row = item(QStringLiteral("memory-") + id);
        // The marker tells a missing row from a row whose subtitle is empty.
        return row ? row->property("subtitle").toString() : QStringLiteral("<none>");
    }
    void tapItem(const QString& name) { tap(name.toUtf8().constData()); }
    // Replaces the edit field's text through the keyboard and presses save.
    void typeIntoEditor(const QString& text) {
        QQuickItem* field = item("memory-edit-field");
        // Keys go to the window and from there to the focused item, so without focus the text
        // would land elsewhere. A failure here leaves only this helper, and the test itself goes
        // on.
        ASSERT_TRUE(field && field->hasActiveFocus());
        // Select all and delete, so that the new text replaces the old one instead of being added
        // to it.
        QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window.get(), Qt::Key_Delete);
        // The characters travel as the text of the key event, because Cyrillic letters are not
        // among the keys that QTest::keyClick takes as plain characters.
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, window.get(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        settle();
        tap("memory-edit-save");
    }
    // Settles the window before each look, so the condition sees the screen after pending changes.
    // Returns false if the condition was not met in time.
    bool waitFor(const std::function<bool()>& condition) {
        return spinUntil([&] {
            settle();
            return condition();
        });
    }

    std::shared_ptr<orvel::test::InMemorySecureStore> store = std::make_shared<orvel::test::InMemorySecureStore>();
    std::shared_ptr<AssistantMemory> memory;
    // Read and advanced by the memory's clock, so records saved later get later times.
    qint64 nowMs = 1'760'000'000'000;
};

TEST_F(MemoryScreens, ListsTheRecordsNewestFirstWithTheirKinds) {
    const QString city = remember("Я живу в Казани");
    const QString nuts = remember("Я не ем орехи");
    const QString brief = remember("Отвечай коротко");
    showPage("MemoryScreen { objectName: \"screen\" }");
    EXPECT_EQ(textOf("formTitle"), "Что Орвел обо мне знает");
    EXPECT_FALSE(item("memory-empty"));
    EXPECT_EQ(subtitleOf(city), "факт");
    // The subtitle gives the kind first and adds the second part only for records that are always
    // applied; the city above has the kind alone.
    EXPECT_EQ(subtitleOf(nuts), "вкусы · всегда учитываю");
    EXPECT_EQ(subtitleOf(brief), "как отвечать · всегда учитываю");
    // Scene coordinates make the two rows comparable wherever their parents are. A smaller y is
    // higher up, so the last record saved must have the smaller one.
    const double cityY = item(QStringLiteral("memory-") + city)->mapToScene({0, 0}).y();
    const double briefY = item(QStringLiteral("memory-") + brief)->mapToScene({0, 0}).y();
    EXPECT_LT(briefY, cityY) << "newest first";
}

TEST_F(MemoryScreens, SwitchedOffTheRecordsStayListedAndEditable) {
    const QString id = remember("Я живу в Казани");
    showPage("MemoryScreen { objectName: \"screen\" }");
    EXPECT_EQ(item("memory-switch")->property("subtitle").toString(), "");
    tap("memory-switch");
    ASSERT_TRUE(waitFor([&] { return !memory->enabled(); }));
    EXPECT_EQ(item("memory-switch")->property("subtitle").toString(),
              "Выключено: записи не пополняются и не используются");
    EXPECT_TRUE(item(QStringLiteral("memory-") + id));
    // Reads the stored JSON, which shows that the switch was saved and not only changed in the
    // running memory.
    EXPECT_EQ(QJsonDocument::fromJson(store->entries.value(memory->key()).toUtf8()).object().value("on"), false);

    tapItem(QStringLiteral("memory-") + id);
    ASSERT_TRUE(waitFor([&] { return item("memory-edit-field") != nullptr; }));
    typeIntoEditor(QStringLiteral("Я живу в Самаре"));
    ASSERT_TRUE(waitFor([&] { return item("memory-edit-field") == nullptr; })) << "saved: the dialog closes";
    EXPECT_EQ(memory->records().at(0).text, "Я живу в Самаре");
    // Saving gave revision 1 and the edit made it 2, even with the memory switched off.
    EXPECT_EQ(memory->records().at(0).revision, 2);
    EXPECT_EQ(rowTitles(), QStringList({"Я живу в Самаре"}));
}

TEST_F(MemoryScreens, RefusedAndVanishedEditsKeepTheDialogOpenWithTheReason) {
    const QString id = remember("Я живу в Казани");
    showPage("MemoryScreen { objectName: \"screen\" }");
    tapItem(QStringLiteral("memory-") + id);
    ASSERT_TRUE(waitFor([&] { return item("memory-edit-field") != nullptr; }));
    EXPECT_EQ(textOf("memory-edit-field"), "Я живу в Казани");
    // "Я живу в Казани" has 15 characters counting its three spaces, and the limit is 300.
    EXPECT_EQ(textOf("memory-edit-counter"), "15/300");

    typeIntoEditor(QStringLiteral("Мой пароль 1234"));
    ASSERT_TRUE(waitFor([&] { return !textOf("memory-edit-error").isEmpty(); }));
    EXPECT_EQ(textOf("memory-edit-error"), "Не сохраню: пароли и коды не храню — это небезопасно");
    EXPECT_EQ(memory->records().at(0).text, "Я живу в Казани");

    // Another path removes the record while the dialog is open.
    awaitTask(memory->forgetRecord(id));
    // Typing again works only because the refusal left the dialog open with its field focused.
    typeIntoEditor(QStringLiteral("Я живу в Самаре"));
    // Waits for the exact words, since the earlier refusal may still be showing and a mere check
    // for some error could pass too soon.
    ASSERT_TRUE(waitFor([&] { return textOf("memory-edit-error") == "Не сохраню: запись уже удалена"; }));
    EXPECT_TRUE(item("memory-edit-field"));
    EXPECT_TRUE(memory->records().empty());
}

TEST_F(MemoryScreens, OneRecordGoesAtOnceAndForgettingAllAsksFirst) {
    const QString city = remember("Я живу в Казани");
    const QString nuts = remember("Я не ем орехи");
    remember("Отвечай коротко");
    showPage("MemoryScreen { objectName: \"screen\" }");
    // The row's own delete button acts with no question, unlike the button for all records below.
    tapItem(QStringLiteral("memory-del-") + nuts);
    ASSERT_TRUE(waitFor([&] { return memory->records().size() == 2; }));
    EXPECT_FALSE(item(QStringLiteral("memory-") + nuts));
    EXPECT_TRUE(item(QStringLiteral("memory-") + city));

    tap("memory-forget-all");
    // The "yes" button exists only while the question is open, so finding it or missing it tells
    // whether the dialog is there.
    ASSERT_TRUE(waitFor([&] { return item("memory-forget-yes") != nullptr; }));
    EXPECT_EQ(textOf("confirmTitle"), "Забыть всё?");
    tap("confirm-cancel");
    ASSERT_TRUE(waitFor([&] { return item("memory-forget-yes") == nullptr; }));
    EXPECT_EQ(memory->records().size(), 2u);

    tap("memory-forget-all");
    ASSERT_TRUE(waitFor([&] { return item("memory-forget-yes") != nullptr; }));
    tap("memory-forget-yes");
    ASSERT_TRUE(waitFor([&] { return item("memory-empty") != nullptr; }));
    EXPECT_EQ(textOf("memory-empty"), "Пока ничего не запомнено.");
    // With no records left the button that forgets them goes away too.
    EXPECT_FALSE(item("memory-forget-all"));
    EXPECT_TRUE(memory->records().empty());
}

TEST_F(MemoryScreens, TheSettingsRowClearsAfterItsQuestionAndSaysSo) {
    remember("Я живу в Казани");
    // The row sits in a SnackHost because its result is reported as a snack message.
    showPage("SnackHost { objectName: \"screen\"; MemorySettingsRow { width: parent.width } }");
    EXPECT_EQ(item("memory-clear")->property("title").toString(), "Очистить память Орвел");
    tap("memory-clear");
    ASSERT_TRUE(waitFor([&] { return item("memory-clear-yes") != nullptr; }));
    EXPECT_EQ(textOf("confirmTitle"), "Очистить память Орвел?");
    tap("confirm-cancel");
    ASSERT_TRUE(waitFor([&] { return item("memory-clear-yes") == nullptr; }));
    EXPECT_EQ(memory->records().size(), 1u);

    tap("memory-clear");
    ASSERT_TRUE(waitFor([&] { return item("memory-clear-yes") != nullptr; }));
    tap("memory-clear-yes");
    ASSERT_TRUE(waitFor([&] { return memory->records().empty(); }));
    // A separate wait, because the records may be gone before the message appears.
    ASSERT_TRUE(waitFor([&] { return snackText() == "Память Орвел очищена"; })) << snackText().toStdString();
}

TEST_F(MemoryScreens, ALongPressOnTheSettingsRowOpensTheScreenOnlyWhileItMay) {
    showPage("SnackHost { objectName: \"screen\"; MemorySettingsRow { width: parent.width } }");
    const QString before = router->currentLocation();
    QQuickItem* press = item("memory-clear-press");
    ASSERT_TRUE(press);
    // The string form of the signal avoids needing the full type of QQuickMouseEvent, which
    // belongs to Qt Quick's private headers.
    QSignalSpy held(press, SIGNAL(pressAndHold(QQuickMouseEvent*)));
    const QPoint centre = press->mapToScene(QPointF(press->width() / 2, press->height() / 2)).toPoint();
    // Holds the button until the row reports the long press, then lets go.
    const auto longPress = [&] {
        // Counts from the present number of signals, so the second use waits for a new long press
        // and is not satisfied by the first.
        const int before = int(held.count());
        QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, centre);
        EXPECT_TRUE(spinUntil([&] { return held.count() > before; }));
        QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, centre);
        settle();
    };
    longPress();
    EXPECT_EQ(router->currentLocation(), before);
    EXPECT_FALSE(item("memory-clear-yes")) << "a long press is not a tap";
    // The page is not shown again, so the row has to notice the change of the flag while it is
    // already on the screen.
    memoryScreenEnabled().setValue(true);
    longPress();
    EXPECT_EQ(router->currentLocation(), "/memory");
}

TEST_F(MemoryScreens, AStoreThatCannotBeWrittenSaysSoInsteadOfClearing) {
    remember("Я живу в Казани");
    // Set after remember(), whose own write has to succeed first.
    store->failAll = true;
    showPage("SnackHost { objectName: \"screen\"; MemorySettingsRow { width: parent.width } }");
    tap("memory-clear");
    ASSERT_TRUE(waitFor([&] { return item("memory-clear-yes") != nullptr; }));
    tap("memory-clear-yes");
    ASSERT_TRUE(waitFor([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), "Память сейчас недоступна: системное хранилище паролей заблокировано или не запущено.");
}

}  // namespace
}  // namespace orvel::assistant::test
