// The composer row in a real QML engine and window on the offscreen platform: the hard limit at the
// field, the send control, paste that hands files to the owner before text pastes, and the field's
// context menu.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <functional>

#include "ChatListScene.h"
#include "ChatScreenFakes.h"
#include "chats/conversation/AttachmentSource.h"
#include "chats/conversation/ComposerFiles.h"
#include "chats/conversation/MessageComposerModel.h"
#include "core/host/DesktopEventHub.h"
#include "core/host/DesktopProviders.h"
#include "support/AwaitTask.h"
#include "support/FakeHost.h"
#include "support/QtPrinters.h"

namespace orvel::chats {
namespace {

using test::spinUntil;

// Hosts one composer in a window, bound to the model below. Tests call show first, then type,
// click or paste, and compare the field's text with the model's.
class ComposerQml : public test::ChatListScene {
protected:
    // A failed ASSERT here leaves this helper but not the test that called it, so later lines of
    // the test still run, possibly with a null field.
    void show() {
        ASSERT_TRUE(create("import Orvel.Chats\nChatComposer {}\n",
                           {{QStringLiteral("model"), QVariant::fromValue(&model)}},
                           QUrl(QStringLiteral("qrc:/test/Composer.qml"))));
        ASSERT_TRUE(QmlHarness::show({420, 200}, true));
        field = root->property("field").value<QQuickItem*>();
        ASSERT_TRUE(field);
        // Key events go to the focused item, so typing and shortcuts would miss the field without
        // this.
        field->forceActiveFocus();
        settle();
    }
    void typeText(const char* text) {
        // Sends one key per char, so the text has to be ASCII: a Cyrillic letter would be split
        // into its UTF-8 bytes.
        for (const char* c = text; *c; ++c) QTest::keyClick(window.get(), *c);
    }
    QString fieldText() const { return field->property("text").toString(); }
    // The field's context menu lives over the whole window.
    QQuickItem* menu() const { return root->property("menu").value<QQuickItem*>(); }
    QQuickItem* entry(const char* key) {
        return findIn(window->contentItem(), QStringLiteral("composer-menu-") + QLatin1String(key), false);
    }
    // On the field's shown part (a long text scrolls inside the box).
    void rightClick() {
        // Two levels up from the field is the box it scrolls in. This follows the nesting in the
        // QML and has to change with it.
        QQuickItem* shown = field->parentItem()->parentItem();
        const QPointF at = shown->mapToScene(QPointF(20, shown->height() / 2));
        QTest::mouseClick(window.get(), Qt::RightButton, Qt::NoModifier, at.toPoint());
        settle();
    }
    void choose(const char* key) {
        QQuickItem* e = entry(key);
        ASSERT_TRUE(e) << key;
        // Finding an entry does not prove it is shown, so visibility is checked before a click is
        // sent to its place.
        ASSERT_TRUE(e->isVisible()) << key;
        pointer->click(e->mapToScene(QPointF(e->width() / 2, e->height() / 2)));
        settle();
    }

    MessageComposerModel model;
    // Null until show has run; the helpers for text and right click use it without a check.
    QQuickItem* field = nullptr;
};

TEST_F(ComposerQml, TheFieldTakesNoMoreThan4096Characters) {
    show();
    field->setProperty("text", QString(4095, QLatin1Char('a')));
    // Setting the text from code does not promise a cursor at its end, so it is moved there before
    // typing.
    QTest::keyClick(window.get(), Qt::Key_End, Qt::ControlModifier);
    // The field holds 4095 characters: "b" makes 4096 and "c" no longer fits.
    typeText("bc");
    settle();
    EXPECT_EQ(fieldText().size(), 4096);
    EXPECT_TRUE(fieldText().endsWith(QLatin1String("ab"))) << "the 4097th character is refused";
    EXPECT_EQ(model.text(), fieldText());

    QGuiApplication::clipboard()->setText(QStringLiteral("xyz"));
    // Leaves room for two characters, so of "xyz" the field accepts "xy".
    field->setProperty("text", QString(4094, QLatin1Char('a')));
    QTest::keyClick(window.get(), Qt::Key_End, Qt::ControlModifier);
    QTest::keySequence(window.get(), QKeySequence::Paste);
    settle();
    EXPECT_EQ(fieldText(), QString(4094, QLatin1Char('a')) + QStringLiteral("xy")) << "a paste is cut to what fits";
}

TEST_F(ComposerQml, PasteGivesFilesToTheOwnerAndTextToTheField) {
    // The handler reads this through a reference, so changing it later changes the next answer
    // without installing another handler.
    bool taken = true;
    int asked = 0;
    model.setPasteHandler([&]() -> QCoro::Task<bool> {
        ++asked;
        co_return taken;
    });
    show();
    QGuiApplication::clipboard()->setText(QStringLiteral("буфер"));
    QTest::keySequence(window.get(), QKeySequence::Paste);
    ASSERT_TRUE(spinUntil([&] { return asked == 1; }));
    // Once the handler has been asked, settling gives a wrongly pasted text time to appear before
    // the field is checked for being empty.
    settle();
    EXPECT_EQ(fieldText(), QString()) << "the owner took the files: no text";

    taken = false;
    QTest::keySequence(window.get(), QKeySequence::Paste);
    // The text is pasted after the handler has answered false, which happens asynchronously, so
    // the test waits for the result instead of reading it at once.
    ASSERT_TRUE(spinUntil([&] { return fieldText() == QStringLiteral("буфер"); }))
        << "the owner took nothing: the text pastes";
    EXPECT_EQ(asked, 2);
}

TEST_F(ComposerQml, SendClearsTheFieldAndSpacesKeepTheMicrophone) {
    show();
    QSignalSpy sent(&model, &MessageComposerModel::submitted);
    typeText("   ");
    settle();
    QQuickItem* send = root->findChild<QQuickItem*>(QStringLiteral("send"));
    ASSERT_TRUE(send);
    EXPECT_FALSE(model.showsSendWord());
    // The same control is clicked with nothing but spaces in the field, and no message may be
    // submitted.
    pointer->click(send->mapToScene(QPointF(send->width() / 2, send->height() / 2)));
    settle();
    EXPECT_EQ(sent.size(), 0);

    // The three spaces are still there, so the field holds "   hi", yet "hi" is submitted: the
    // ends are trimmed on sending.
    typeText("hi");
    settle();
    EXPECT_TRUE(model.showsSendWord());
    pointer->click(send->mapToScene(QPointF(send->width() / 2, send->height() / 2)));
    settle();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0][0].toString(), QStringLiteral("hi"));
    EXPECT_EQ(fieldText(), QString());
}

TEST_F(ComposerQml, RightClickOpensTheMenuWhoseEntriesEditTheField) {
    show();
    typeText("hello");
    settle();
    ASSERT_FALSE(menu()->isVisible());
    rightClick();
    ASSERT_TRUE(menu()->isVisible());
    const std::pair<const char*, const char*> labels[] = {
        {"cut", "Вырезать"}, {"copy", "Копировать"}, {"paste", "Вставить"}, {"select-all", "Выделить всё"}};
    for (const auto& [key, label] : labels) {
        ASSERT_TRUE(entry(key)) << key;
        EXPECT_EQ(entry(key)->property("entryLabel").toString(), QString::fromUtf8(label)) << key;
    }
    EXPECT_FALSE(entry("cut")->isEnabled()) << "nothing selected";
    EXPECT_FALSE(entry("copy")->isEnabled());
    choose("select-all");
    EXPECT_FALSE(menu()->isVisible()) << "a choice closes the menu";
    EXPECT_EQ(field->property("selectedText").toString(), QStringLiteral("hello"));

    // Opening the menu must not drop the selection, or cut and copy would have nothing to work on.
    rightClick();
    EXPECT_EQ(field->property("selectedText").toString(), QStringLiteral("hello"))
        << "the right click keeps the selection";
    // Cut has to reach three places: the field, the model bound to it and the clipboard.
    choose("cut");
    EXPECT_EQ(fieldText(), QString());
    EXPECT_EQ(model.text(), QString());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hello"));

    // The menu key opens it too; a press outside or Escape closes it without a choice.
    QTest::keyClick(window.get(), Qt::Key_Menu);
    settle();
    ASSERT_TRUE(menu()->isVisible());
    // A point near the top right corner of the 420 by 200 window, away from the open menu.
    pointer->click(QPointF(410, 5));
    settle();
    EXPECT_FALSE(menu()->isVisible());
    rightClick();
    ASSERT_TRUE(menu()->isVisible());
    QTest::keyClick(window.get(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(menu()->isVisible());
}

// The chat screen's paste handler over the desktop host's clipboard.
class ComposerMenuPaste : public ComposerQml {
protected:
    ComposerMenuPaste()
        : container(
              {chatFileSenderProvider.overrideWithValue(sender), desktopEventHubProvider.overrideWithValue(hub)}) {
        // The attachment source is read at the time of the paste. The fixed date makes the name of
        // a pasted picture predictable.
        model.setPasteHandler([this]() -> QCoro::Task<bool> {
            return pasteIntoComposer(
                ui, container.read(attachmentSourceProvider), sender, QStringLiteral("c"),
                [this](const QStringList& p) { sunk << p; }, QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9)));
        });
    }
    // The host reports no files but does have a picture, so the paste has to go on from the first
    // question to the second.
    void offerPicture() {
        host.on("clipboardFiles", test::FakeHost::Answer::of(engine::EncodableList{}));
        host.on("clipboardImage", test::FakeHost::Answer::clipboardPicture());
    }

    // Declaration order matters from here on: the host and the hub are built from the messenger.
    engine::EngineMessenger messenger;
    test::FakeHost host{messenger, "orvel/desktop"};
    std::shared_ptr<DesktopEventHub> hub = std::make_shared<DesktopEventHub>(messenger.appSide());
    std::shared_ptr<test::FakeFileSender> sender = std::make_shared<test::FakeFileSender>();
    std::shared_ptr<test::FakeConversationUi> ui = std::make_shared<test::FakeConversationUi>();
    // Must stay below the sender and the hub, because its overrides copy both pointers while it is
    // being constructed.
    ProviderContainer container;
    QStringList sunk;
};

TEST_F(ComposerMenuPaste, MenuPasteOffersAClipboardPictureAsTheShortcutDoes) {
    show();
    offerPicture();
    // The text is there as a decoy: if the picture were not taken, this would appear in the field.
    QGuiApplication::clipboard()->setText(QStringLiteral("буфер"));
    const struct {
        const char* way;
        std::function<void()> paste;
    } ways[] = {
        {"shortcut", [&] { QTest::keySequence(window.get(), QKeySequence::Paste); }},
        {"menu",
         [&] {
             rightClick();
             choose("paste");
         }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        // Both ways run in the same composer, so sheets pile up: the shortcut takes the count from
        // 0 to 1, the menu from 1 to 2.
        const size_t before = ui->sheets.size();
        w.paste();
        ASSERT_TRUE(spinUntil([&] { return ui->sheets.size() == before + 1; }));
        settle();
        ASSERT_EQ(ui->sheets.back().files.size(), 1u);
        // The name carries the handler's fixed time of 14:05:09, written with dots in place of
        // colons.
        EXPECT_EQ(ui->sheets.back().files[0].name, QStringLiteral("Снимок 2025-03-01 14.05.09.png"));
        EXPECT_TRUE(ui->sheets.back().files[0].bytes.startsWith("\x89PNG"));
        EXPECT_EQ(fieldText(), QString()) << "the picture was taken: no text";
        EXPECT_FALSE(menu()->isVisible());
    }
    // A picture goes to the sheet, so the callback that takes paths is not used.
    EXPECT_TRUE(sunk.isEmpty());
}

TEST_F(ComposerMenuPaste, MenuPasteWithOnlyTextInsertsWhatFitsUnderTheLimit) {
    show();
    QGuiApplication::clipboard()->setText(QStringLiteral("xyz"));
    field->setProperty("text", QString(4094, QLatin1Char('a')));
    QTest::keyClick(window.get(), Qt::Key_End, Qt::ControlModifier);
    rightClick();
    // The right click may have moved the cursor, so it is put back at the end while the menu is
    // open; otherwise the text could land inside the run of "a".
    QTest::keyClick(window.get(), Qt::Key_End, Qt::ControlModifier);
    choose("paste");
    // Menu paste asks the handler first as well, so the text arrives later: 4094 characters plus
    // "xy" make 4096, and "z" is dropped.
    ASSERT_TRUE(spinUntil([&] { return fieldText().size() == 4096; }));
    EXPECT_EQ(fieldText(), QString(4094, QLatin1Char('a')) + QStringLiteral("xy"));
    EXPECT_EQ(model.text(), fieldText());
    EXPECT_TRUE(ui->sheets.empty());
}

}  // namespace
}  // namespace orvel::chats
