// Files from the composer: naming and counting, the pending-files panel, paste and the confirmation
// sheet, and the clipboard through the desktop channel.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoroTimer>
#include <QImage>

#include "ChatScreenFakes.h"
#include "chats/conversation/AttachConfirmModel.h"
#include "chats/conversation/AttachmentSource.h"
#include "chats/conversation/SendFilesPanelModel.h"
#include "core/host/DesktopEventHub.h"
#include "core/host/DesktopProviders.h"
#include "support/AwaitTask.h"
#include "support/FakeHost.h"
#include "support/QtPrinters.h"

namespace orvel::chats {
namespace {

using engine::EncodableList;
using engine::EncodableValue;
using test::awaitTask;
using test::FakeHost;
using test::spinUntil;
using Answer = FakeHost::Answer;

TEST(ChatScreenFileTexts, CountsNamesAndNotes) {
    struct Case {
        int count, photos;
        const char* ru;
        const char* en;
    };
    // Photos are named as such only when all the files are photos: 2 files with 1 photo are "2
    // files". A single one drops its number. The Russian rows cover the three plural forms, with
    // 21 taking the singular again.
    const Case cases[] = {
        {1, 1, "Фото", "Photo"},      {1, 0, "Файл", "File"},        {3, 3, "3 фото", "3 photos"},
        {2, 1, "2 файла", "2 files"}, {5, 0, "5 файлов", "5 files"}, {21, 2, "21 файл", "21 files"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatAttachmentCount(c.count, c.photos, AppStrings::russian()), QString::fromUtf8(c.ru));
        EXPECT_EQ(formatAttachmentCount(c.count, c.photos, AppStrings::english()), QString::fromUtf8(c.en));
    }
    // Single digits are padded with zeros, so 4:05:09 becomes 04.05.09. The time is parted by dots
    // because Windows allows no colon in a file name.
    EXPECT_EQ(screenshotFileName(QDateTime(QDate(2025, 3, 1), QTime(4, 5, 9)), AppStrings::russian()),
              QStringLiteral("Снимок 2025-03-01 04.05.09.png"));
    EXPECT_EQ(screenshotFileName(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 0)), AppStrings::english()),
              QStringLiteral("Screenshot 2025-12-31 23.59.00.png"));
    // The extension follows the MIME type, and image/bmp, which has no ending of its own here,
    // falls back to .png.
    const std::pair<const char*, const char*> images[] = {
        {"image/gif", "Картинка.gif"}, {"image/webp", "Картинка.webp"}, {"image/jpeg", "Картинка.jpg"},
        {"image/png", "Картинка.png"}, {"image/bmp", "Картинка.png"},
    };
    for (const auto& [mime, name] : images)
        EXPECT_EQ(insertedImageName(QString::fromLatin1(mime), AppStrings::russian()), QString::fromUtf8(name));
    // Both kinds of separator are understood whatever system the test runs on, as a path arrives
    // as plain text.
    EXPECT_EQ(pathBaseName(QStringLiteral("C:\\Users\\a\\b.pdf")), QStringLiteral("b.pdf"));
    EXPECT_EQ(pathBaseName(QStringLiteral("/home/a/c.png")), QStringLiteral("c.png"));
    EXPECT_EQ(notSentText({"a", "b", "c"}, AppStrings::russian()), QStringLiteral("Не отправлено: a; b; c"));
}

// Builds a host's answer of n numbered paths: pathList(2, "/clip") gives /clip0.txt and
// /clip1.txt. The number in a name is its place in the list, so tests can tell which entries
// survived a cut.
EncodableValue pathList(int n, const char* prefix) {
    EncodableList list;
    for (int i = 0; i < n; ++i) list.emplace_back(QStringLiteral("%1%2.txt").arg(QLatin1String(prefix)).arg(i));
    return list;
}

class ComposerFiles : public ::testing::Test {
protected:
    // The container is given sender and hub while it is built. Members are initialised in the
    // order they are declared, so both must stay above container in the class.
    ComposerFiles()
        : container(
              {chatFileSenderProvider.overrideWithValue(sender), desktopEventHubProvider.overrideWithValue(hub)}) {}

    QStringList pending() { return container.read(pendingFilesProvider); }
    void addPending(const QStringList& paths) { container.notifier(pendingFilesProvider).addPendingFiles(paths); }
    std::shared_ptr<AttachmentSource> source() { return container.read(attachmentSourceProvider); }

    // The fake host and the event hub share this messenger: the host answers on one side and the
    // hub asks from the app side. It must be declared before both.
    engine::EngineMessenger messenger;
    FakeHost host{messenger, "orvel/desktop"};
    std::shared_ptr<DesktopEventHub> hub = std::make_shared<DesktopEventHub>(messenger.appSide());
    std::shared_ptr<test::FakeFileSender> sender = std::make_shared<test::FakeFileSender>();
    std::shared_ptr<test::FakeConversationUi> ui = std::make_shared<test::FakeConversationUi>();
    ProviderContainer container;
};

// 15 pending files leave room for 5 of the 25 picked. The old ones keep their places 0 to 14, and
// /new0 to /new4 fill 15 to 19.
TEST_F(ComposerFiles, PickedFilesJoinThePendingOnesUpToTwenty) {
    QStringList old;
    for (int i = 0; i < 15; ++i) old << QStringLiteral("/old%1").arg(i);
    addPending(old);
    host.on("pickFiles", Answer::of(pathList(25, "/new")));
    // attachFiles does not store anything itself here: the picked paths come back through the
    // callback, which adds them to the pending list.
    awaitTask(attachFiles(hub, [this](const QStringList& p) { addPending(p); }));
    const QStringList now = pending();
    ASSERT_EQ(now.size(), 20);
    EXPECT_EQ(now[14], QStringLiteral("/old14"));
    EXPECT_EQ(now[15], QStringLiteral("/new0.txt"));
    EXPECT_EQ(now[19], QStringLiteral("/new4.txt"));
}

TEST_F(ComposerFiles, AHostWithoutAPickerSaysSoAndACancelledPickSaysNothing) {
    QStringList notices;
    auto tell = [&](const QString& text) { notices << text; };
    auto add = [this](const QStringList& p) { addPending(p); };
    awaitTask(attachFiles(hub, add, tell));  // nothing scripted: the host has no picker
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0], QStringLiteral("Выбора файлов в этой версии нет — вставьте файл в сообщение: Ctrl+V"));
    // A null answer is how this host reports a cancelled pick, unlike the missing handler above,
    // which leads to a notice.
    host.on("pickFiles", Answer::of(EncodableValue()));
    awaitTask(attachFiles(hub, add, tell));
    // The count is still the one from the first call, so the cancelled pick added no notice.
    EXPECT_EQ(notices.size(), 1) << "a pick that ends with no files is no failure";
    EXPECT_TRUE(pending().isEmpty());
}

TEST_F(ComposerFiles, ThePanelSendsThePendingFilesAndNotesTheFailures) {
    SendFilesPanelModel panel;
    panel.setChatId(QStringLiteral("dm:a:b"));
    // From here the panel follows the container's pending list, so the addPendingFiles call below
    // is enough to make it visible.
    panel.attach(container);
    EXPECT_FALSE(panel.visible());
    // Paths of both styles are mixed to show that the panel lists base names only.
    addPending({QStringLiteral("/x/a.pdf"), QStringLiteral("C:\\y\\b.png"), QStringLiteral("/c.txt")});
    EXPECT_TRUE(panel.visible());
    EXPECT_EQ(panel.names(), QStringLiteral("a.pdf, b.png, c.txt"));
    EXPECT_EQ(panel.countText(), QStringLiteral("3 файла к отправке"));

    // Three failures for three files: the whole batch fails, yet the call itself completes and
    // reports them.
    sender->answer.failures = QStringList{"a", "b", "c"};
    panel.send();
    ASSERT_TRUE(spinUntil([&] { return !panel.sending(); }));
    ASSERT_EQ(sender->pathBatches.size(), 1);
    EXPECT_EQ(sender->pathBatches[0].size(), 3);
    // The pending list is emptied even though the files failed. What went wrong lives on only in
    // the note, which keeps the panel visible with nothing pending.
    EXPECT_TRUE(pending().isEmpty());
    EXPECT_EQ(panel.note(), QStringLiteral("Не отправлено: a; b; c"));
    EXPECT_TRUE(panel.visible()) << "the note stays alone until it is dismissed";
    panel.dismissNote();
    EXPECT_FALSE(panel.visible());
}

// Holds its answer until released.
struct SlowSender : test::FakeFileSender {
    // Checked again after every millisecond of waiting, which lets a test do something in the
    // middle of a send.
    bool release = false;
    QCoro::Task<FileBatchResult> sendPickedFiles(QString, QStringList) override {
        while (!release) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return FileBatchResult{{}, 1};
    }
};

TEST(ChatScreenFilesPanel, APanelClosedDuringTheSendLeavesThePendingFiles) {
    auto slow = std::make_shared<SlowSender>();
    ProviderContainer container({chatFileSenderProvider.overrideWithValue(slow)});
    container.notifier(pendingFilesProvider).addPendingFiles({QStringLiteral("/a.pdf")});
    // Held by pointer so that the test can destroy the panel while its send is still waiting.
    auto panel = std::make_unique<SendFilesPanelModel>();
    panel->attach(container);
    panel->send();
    // The send goes on after the model is gone, so whatever follows its wait must not touch the
    // panel. The files were not cleared when the send began, and they must still be pending
    // afterwards.
    panel.reset();
    slow->release = true;
    test::drainEvents();
    EXPECT_EQ(container.read(pendingFilesProvider).size(), 1);
}

// The result tells the field what to do: true means the paste was taken care of, false that the
// field should paste text by itself. Files win over a picture, and a picture is looked for only
// when there are no files.
TEST_F(ComposerFiles, PasteTakesClipboardFilesFirstThenAPicture) {
    QStringList sunk;
    auto sink = [&](const QStringList& p) { sunk << p; };
    // A fixed time, because the name of a pasted picture is made from it.
    const QDateTime now(QDate(2025, 3, 1), QTime(14, 5, 9));

    // Nothing on the clipboard (and no handler at all): the field pastes text.
    EXPECT_FALSE(awaitTask(pasteIntoComposer(ui, source(), sender, "c", sink, now)));

    host.on("clipboardFiles", Answer::of(pathList(2, "/clip")));
    EXPECT_TRUE(awaitTask(pasteIntoComposer(ui, source(), sender, "c", sink, now)));
    EXPECT_EQ(sunk, (QStringList{"/clip0.txt", "/clip1.txt"}));
    // Files from the clipboard go straight to the sink and open no confirmation sheet.
    EXPECT_TRUE(ui->sheets.empty());

    // An empty list, not a missing handler, is what moves the paste on to the picture here.
    host.on("clipboardFiles", Answer::of(EncodableList{}));
    host.on("clipboardImage", Answer::clipboardPicture());
    EXPECT_TRUE(awaitTask(pasteIntoComposer(ui, source(), sender, "c", sink, now)));
    // The paste can report true before the sheet has been asked for, so the sheet is awaited
    // separately.
    ASSERT_TRUE(spinUntil([&] { return !ui->sheets.empty(); }));
    ASSERT_EQ(ui->sheets[0].files.size(), 1u);
    EXPECT_EQ(ui->sheets[0].files[0].name, QStringLiteral("Снимок 2025-03-01 14.05.09.png"));
    // These are the first four bytes of the PNG signature, which shows that the picture is handed
    // on as an encoded file and matches its .png name.
    EXPECT_TRUE(ui->sheets[0].files[0].bytes.startsWith("\x89PNG"));
    EXPECT_TRUE(sender->pickedBatches.empty()) << "the sheet was dismissed";
    EXPECT_TRUE(ui->notices.isEmpty());

    // A screen that closed meanwhile takes nothing.
    ui->shown = false;
    EXPECT_FALSE(awaitTask(pasteIntoComposer(ui, source(), sender, "c", sink, now)));
}

TEST_F(ComposerFiles, ClipboardThroughTheHost) {
    // A host that does not know these calls gives empty results, not an error, so a paste can fall
    // through to text.
    EXPECT_TRUE(awaitTask(source()->clipboardFiles()).isEmpty()) << "no handler";
    EXPECT_FALSE(awaitTask(source()->clipboardImage()));
    // Of 25 paths two are blank, at places 3 and 7. The list is cut to 20 first and the blanks are
    // dropped after that, which leaves 18 and makes /f19.txt the last. The other order would give
    // 20 files ending with /f21.txt.
    EncodableList answer = *pathList(25, "/f").asList();
    answer[3] = EncodableValue(QString());
    answer[7] = EncodableValue(QString());
    host.on("clipboardFiles", Answer::of(answer));
    // Starts like a bitmap but is far too short to hold one, so the bytes arrive and only the
    // decoding fails.
    host.on("clipboardImage", Answer::of(std::vector<uint8_t>{'B', 'M', 1, 2, 3}));
    const QStringList files = awaitTask(source()->clipboardFiles());
    EXPECT_EQ(files.size(), 18);
    EXPECT_EQ(files.last(), QStringLiteral("/f19.txt"));
    EXPECT_FALSE(awaitTask(source()->clipboardImage())) << "undecodable bytes are no picture";
    // An error from the host is treated like an empty clipboard and does not reach the caller as
    // an exception.
    host.on("clipboardFiles", Answer::error("clipboard_busy"));
    EXPECT_TRUE(awaitTask(source()->clipboardFiles()).isEmpty());
}

TEST_F(ComposerFiles, TheSheetSendsWithCaptionAndReportsFailures) {
    std::vector<PickedFile> files{{"a.png", "1"}, {"b.pdf", "2"}};
    // The first field is the choice to send as files, checked below as asFiles. The caption has
    // spaces around it to show that it is trimmed before it is sent.
    ui->sheetAnswer = ConfirmFilesAnswer{true, QStringLiteral("  подпись  ")};
    sender->answer.failures = QStringList{"b.pdf — слишком большой"};
    awaitTask(confirmAndSendFiles(ui, sender, "dm:a:b", files));
    ASSERT_EQ(sender->pickedBatches.size(), 1u);
    EXPECT_TRUE(sender->pickedBatches[0].asFiles);
    EXPECT_EQ(sender->pickedBatches[0].caption, QStringLiteral("подпись"));
    // The order matters: the progress notice comes before the upload, and the failures are told
    // once the sender has answered.
    EXPECT_EQ(ui->notices, (QStringList{"Отправляю 2 файла…", "Не отправлено: b.pdf — слишком большой"}));
    EXPECT_EQ(ui->hidden, 1);

    // Dismissed: nothing sent, nothing said.
    ui->notices.clear();
    // With no answer set, the fake sheet acts as one the user dismissed.
    ui->sheetAnswer.reset();
    awaitTask(confirmAndSendFiles(ui, sender, "dm:a:b", files));
    // Still the one batch from the first part, so the dismissed sheet reached no sender.
    EXPECT_EQ(sender->pickedBatches.size(), 1u);
    EXPECT_TRUE(ui->notices.isEmpty());

    // An inserted picture goes through the same sheet; empty bytes do not.
    awaitTask(sendInsertedImage(ui, sender, "dm:a:b", "image/gif", QByteArray()));
    // The two calls of confirmAndSendFiles above showed one sheet each, and the empty picture
    // added none.
    EXPECT_EQ(ui->sheets.size(), 2u);
    awaitTask(sendInsertedImage(ui, sender, "dm:a:b", "image/gif", "GIF89a"));
    ASSERT_EQ(ui->sheets.size(), 3u);
    // An inserted picture comes without a name, so it gets one from its MIME type.
    EXPECT_EQ(ui->sheets[2].files[0].name, QStringLiteral("Картинка.gif"));
}

TEST_F(ComposerFiles, AnOverLongCaptionIsRefusedBeforeAnyUpload) {
    // One photo and one PDF: the mixed pair is titled as files, and the photo in it is enough for
    // the switch to be offered.
    AttachConfirmModel sheet(ConfirmFilesRequest{{{"a.png", "1"}, {"b.pdf", "2"}}, false});
    EXPECT_EQ(sheet.title(), QStringLiteral("2 файла"));
    EXPECT_TRUE(sheet.showsSwitch());
    EXPECT_EQ(sheet.sendLabel(), QStringLiteral("Отправить (2)"));
    EXPECT_EQ(sheet.switchSubtitle(), QStringLiteral("Фото сожмём — уйдёт быстрее"));
    sheet.setSendAsFile(true);
    EXPECT_EQ(sheet.switchSubtitle(), QStringLiteral("Оригинал, полное качество"));
    // One character over the limit. confirm() then refuses and sets the error text, so the sheet
    // stays open with the caption still in it.
    sheet.setCaption(QString(4097, QLatin1Char('x')));
    EXPECT_FALSE(sheet.confirm());
    EXPECT_EQ(sheet.captionError(), QStringLiteral("Подпись слишком длинная."));
    // The text is 4100 characters long, but the limit applies after trimming, and 4096 just fits.
    // Changing the caption also clears the old error before confirm() is called again.
    sheet.setCaption(QStringLiteral("  ") + QString(4096, QLatin1Char('x')) + QStringLiteral("  "));
    EXPECT_TRUE(sheet.captionError().isEmpty());
    EXPECT_TRUE(sheet.confirm());

    // For a lone PDF there is no photo to compress, so the switch is gone, and the send label
    // carries no number for a single file.
    AttachConfirmModel one(ConfirmFilesRequest{{{"doc.pdf", "1"}}, false});
    EXPECT_EQ(one.title(), QStringLiteral("Файл"));
    EXPECT_FALSE(one.showsSwitch());
    EXPECT_EQ(one.sendLabel(), QStringLiteral("Отправить"));

    // Should a long caption get past the sheet, the flow still uploads nothing.
    ui->sheetAnswer = ConfirmFilesAnswer{false, QString(5000, QLatin1Char('y'))};
    // The scripted answer bypasses AttachConfirmModel and its check, so it is the flow itself that
    // refuses here, before the sender is called.
    awaitTask(confirmAndSendFiles(ui, sender, "c", {{"a.png", "1"}}));
    EXPECT_TRUE(sender->pickedBatches.empty());
    EXPECT_EQ(ui->notices, QStringList{QStringLiteral("Подпись слишком длинная.")});
}

}  // namespace
}  // namespace orvel::chats
