// The confirmation sheet for pasted pictures on a real page stack: its filled send button and
// Ctrl+Enter from the caption.

#include <gtest/gtest.h>

#include <QColor>
#include <optional>

#include "ChatListScene.h"
#include "chats/conversation/QuickConversationUi.h"
#include "design/theme/OrvelTheme.h"
#include "support/FakeMotion.h"

namespace orvel::chats {
namespace {

// The caller owns what the reference and the pointers lead to and must keep it until the coroutine
// ends. The answer is written before done is set, so a test that sees done may read the answer.
QCoro::Task<> awaitConfirm(QuickConversationUi& ui, std::optional<ConfirmFilesAnswer>* answer, bool* done) {
    ConfirmFilesRequest request;
    request.files.push_back(PickedFile{QString::fromUtf8("Снимок.png"), QByteArray("1")});
    *answer = co_await ui.confirmFiles(std::move(request));
    *done = true;
}

class ConfirmSheetQml : public test::ChatListScene {
protected:
    void open() {
        ASSERT_TRUE(load("PageStackView { initialPage: Component { Item { objectName: \"page\" } } }", {420, 700}));
        settle();
        ui.emplace(item("page"), alive);
        task.emplace(awaitConfirm(*ui, &answer, &done));
        // Thirty steps of 16 ms give the sheet 480 ms of fake time to open, with no real waiting.
        for (int i = 0; i < 30; ++i) {
            motion.run(16);
            settle();
        }
        ASSERT_TRUE(visible("send-go"));
    }
    // Sends one key click per byte, so it suits plain ASCII text only.
    void typeText(const char* text) {
        for (const char* c = text; *c; ++c) QTest::keyClick(window.get(), *c);
    }

    test::FakeMotion motion;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    std::optional<QuickConversationUi> ui;
    std::optional<ConfirmFilesAnswer> answer;
    bool done = false;
    // Declared last so that it is destroyed first, while ui, answer and done, which the coroutine
    // refers to, still exist.
    std::optional<QCoro::Task<>> task;
};

TEST_F(ConfirmSheetQml, TheSendButtonIsFilledAnd48High) {
    open();
    QQuickItem* send = visible("send-go");
    EXPECT_EQ(send->height(), 48.0);
    EXPECT_EQ(send->property("color").value<QColor>(), design::OrvelTheme::instance()->colors().accent);
}

TEST_F(ConfirmSheetQml, CtrlEnterSendsWithTheCaptionAndEnterAloneDoesNot) {
    open();
    // Nothing is clicked first, so these keys reach the caption only if it has the focus once the
    // sheet is open.
    typeText("hi");
    QTest::keyClick(window.get(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(done) << "Enter alone starts a new line";
    typeText("you");
    QTest::keyClick(window.get(), Qt::Key_Return, Qt::ControlModifier);
    // The answer may come only after the sheet has moved away, so time runs on for up to 480 ms
    // and stops as soon as it is there.
    for (int i = 0; i < 30 && !done; ++i) {
        motion.run(16);
        settle();
    }
    ASSERT_TRUE(done);
    ASSERT_TRUE(answer);
    // The line break between the words is the plain Enter from above, and Ctrl+Enter adds none.
    EXPECT_EQ(answer->caption, QStringLiteral("hi\nyou"));
}

}  // namespace
}  // namespace orvel::chats
