// The composer's rules: the hard 4096-character limit, which send control shows, and that a text
// leaves the field only once its owner has taken it.

#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QSignalSpy>

#include "chats/conversation/ComposerInput.h"
#include "chats/conversation/MessageComposerModel.h"
#include "support/AwaitTask.h"
#include "support/QtPrinters.h"

namespace orvel::chats {
namespace {

using test::spinUntil;

// Each case feeds limitEdit the field's old text and the edited one, and compares both the text
// that remains and the number returned with it.
TEST(ChatScreenComposerLimit, RefusesWhatGoesBeyondTheLimit) {
    const QString full = QString(kComposerMaxLength, QLatin1Char('x'));
    // Two characters short of the limit, so of the pasted "abcdef" only "ab" fits and the other
    // four characters are dropped.
    const QString almost = QString(kComposerMaxLength - 2, QLatin1Char('x'));
    // This emoji takes two UTF-16 units in a QString. With 4095 characters in the field one unit
    // of room is left, and cutting there would keep half of a surrogate pair, so the whole emoji
    // has to go.
    const QString emoji = QString::fromUtf8("😀");
    struct Case {
        const char* what;
        QString previous, proposed;
        LimitedEdit expected;
    };
    // In the middle paste, "ab" plus 4092 characters is 4094 long, and "123" would make 4097. The
    // cut comes out of the pasted part, not off the end of the old text: "3" goes, the tail stays,
    // and the number 3 is the index just after "a12". An edit refused in a full field gives the
    // full length instead.
    const Case cases[] = {
        {"the 4097th character typed", full, full + "y", {full, kComposerMaxLength}},
        {"typing inside a full field", full, "y" + full, {full, kComposerMaxLength}},
        {"a paste cut to what fits", almost, almost + "abcdef", {almost + "ab", kComposerMaxLength}},
        {"a paste in the middle",
         "ab" + almost.left(kComposerMaxLength - 4),
         "a123b" + almost.left(kComposerMaxLength - 4),
         {"a12b" + almost.left(kComposerMaxLength - 4), 3}},
        {"no half emoji",
         QString(kComposerMaxLength - 1, 'x'),
         QString(kComposerMaxLength - 1, 'x') + emoji,
         {QString(kComposerMaxLength - 1, 'x'), kComposerMaxLength - 1}},
        {"within the limit", "ab", "abc", {"abc", 3}},
    };
    for (const Case& c : cases) EXPECT_EQ(limitEdit(c.previous, c.proposed, kComposerMaxLength), c.expected) << c.what;
}

TEST(ChatScreenComposerControls, MicrophoneUntilThereIsTextExceptWhenEmbedded) {
    MessageComposerModel composer;
    // The voice control needs this flag as well as an empty field. It stays set for the whole
    // test, so the later change of label comes from setEmbedded alone.
    composer.setHasVoice(true);
    QSignalSpy voice(&composer, &MessageComposerModel::voiceRequested);
    QSignalSpy submitted(&composer, &MessageComposerModel::submitted);

    // Text made only of spaces counts as no text, so the control goes on offering the microphone.
    composer.setText(QStringLiteral("   "));
    EXPECT_FALSE(composer.hasText());
    EXPECT_FALSE(composer.showsSendWord());
    EXPECT_EQ(composer.sendControlLabel(), QStringLiteral("Сказать голосом"));
    // send() is called directly here, past the choice that tapSendControl() makes between voice
    // and sending, to show that it drops blank text by itself.
    composer.send();
    EXPECT_EQ(submitted.size(), 0) << "only spaces send nothing";
    composer.tapSendControl();
    EXPECT_EQ(voice.size(), 1);

    // Embedded shows the send word whatever the field holds. A tap now goes to the sending side,
    // which ignores an empty text, so neither signal fires.
    composer.setEmbedded(true);
    EXPECT_TRUE(composer.showsSendWord());
    EXPECT_EQ(composer.sendControlLabel(), QStringLiteral("Отправить"));
    composer.tapSendControl();
    EXPECT_EQ(voice.size(), 1) << "the wide layout's send word does nothing while empty";
    EXPECT_EQ(submitted.size(), 0);

    composer.setText(QStringLiteral("  привет  "));
    EXPECT_TRUE(composer.hasText());
    composer.tapSendControl();
    // An ASSERT, because the next line reads the first recorded signal and there must be one.
    ASSERT_EQ(submitted.size(), 1);
    // The submitted text is trimmed at both ends, though the field itself held the spaces.
    EXPECT_EQ(submitted.first().first().toString(), QStringLiteral("привет"));
    EXPECT_TRUE(composer.text().isEmpty()) << "without an owner's sender the field clears at once";
}

TEST(ChatScreenComposerControls, TheFieldNeverHoldsMoreThanTheLimit) {
    MessageComposerModel composer;
    QSignalSpy changes(&composer, &MessageComposerModel::textChanged);
    composer.setText(QString(kComposerMaxLength + 10, QLatin1Char('z')));
    EXPECT_EQ(composer.text().size(), kComposerMaxLength);
    // The cut text equals the one already stored, so a setter that skips equal values would emit
    // nothing, and the field on screen would keep showing 4097 characters. The test therefore
    // demands one more textChanged although text() stays the same.
    const int before = int(changes.size());
    composer.setText(composer.text() + QLatin1Char('!'));
    EXPECT_EQ(composer.text().size(), kComposerMaxLength);
    EXPECT_EQ(changes.size(), before + 1) << "the field is told to drop what it showed beyond the limit";
}

// An owner whose answer the test gives.
struct GatedSender {
    QStringList texts;
    // While empty, every call keeps waiting. Once set it stays set, so it also answers calls that
    // start later.
    std::optional<bool> answer;
    // The lambda reaches the struct through this after each wait, so a GatedSender must live until
    // its sends have ended; the tests wait for sending() to turn false first. A coroutine lambda
    // keeps its captures in the closure, not in the coroutine frame, so the closure must outlive
    // the call as well.
    MessageComposerModel::Sender function() {
        return [this](QString text) -> QCoro::Task<bool> {
            // Recorded before the first wait, so a test can see which text was handed over as soon
            // as send() returns.
            texts << text;
            while (!answer) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            co_return *answer;
        };
    }
};

TEST(ChatScreenComposerSending, TakesTheTextOutAtOnceAndPutsItBackOnlyWhenRefused) {
    struct Case {
        const char* what;
        bool taken;
        QString typedMeanwhile;
        QString after;
    };
    // A refused text goes back in front of what was typed since, on a line of its own: "hello"
    // refused with "more" in the field gives "hello\nmore". A taken text leaves "more" untouched.
    const Case cases[] = {
        {"taken", true, QString(), QString()},
        {"refused", false, QString(), QStringLiteral("hello")},
        {"taken while the user typed more", true, QStringLiteral("more"), QStringLiteral("more")},
        {"refused while the user typed more", false, QStringLiteral("more"), QStringLiteral("hello\nmore")},
    };
    for (const Case& c : cases) {
        MessageComposerModel composer;
        GatedSender owner;
        composer.setSender(owner.function());
        composer.setText(QStringLiteral("hello"));
        composer.send();
        // The sender is still waiting for its answer, so the send cannot have ended here.
        ASSERT_TRUE(composer.sending()) << c.what;
        EXPECT_EQ(composer.text(), QString()) << c.what << ": the field is free while the text is on its way";
        // This has to happen before the answer is given, because the answer decides what is merged
        // with the newly typed text.
        if (!c.typedMeanwhile.isEmpty()) composer.setText(c.typedMeanwhile);
        owner.answer = c.taken;
        ASSERT_TRUE(spinUntil([&] { return !composer.sending(); })) << c.what;
        EXPECT_EQ(owner.texts, QStringList{QStringLiteral("hello")}) << c.what;
        EXPECT_EQ(composer.text(), c.after) << c.what;
    }
}

TEST(ChatScreenComposerSending, TextsSentMeanwhileEachGoOnceInOrder) {
    MessageComposerModel composer;
    GatedSender owner;
    composer.setSender(owner.function());
    for (const char* text : {"one", "two", "three"}) {
        composer.setText(QString::fromUtf8(text));
        composer.send();
    }
    EXPECT_EQ(composer.text(), QString());
    EXPECT_EQ(owner.texts, QStringList{QStringLiteral("one")}) << "the next waits until the first is taken";
    // One answer lets all three through, since the gate stays open. sending() must stay true until
    // the queue is empty, or the wait would end before "two" and "three" were handed over.
    owner.answer = true;
    ASSERT_TRUE(spinUntil([&] { return !composer.sending(); }));
    EXPECT_EQ(owner.texts, (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    EXPECT_EQ(composer.text(), QString());
}

TEST(ChatScreenComposerSending, AFailingOwnerLeavesTheText) {
    MessageComposerModel composer;
    // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
    // exception is thus stored in the task and comes out where the composer awaits it, not at the
    // call itself.
    composer.setSender([](QString) -> QCoro::Task<bool> {
        throw std::runtime_error("storage failed");
        co_return true;
    });
    composer.setText(QStringLiteral("keep me"));
    composer.send();
    ASSERT_TRUE(spinUntil([&] { return !composer.sending(); }));
    // An exception counts as a refusal: the text taken out by send() is put back.
    EXPECT_EQ(composer.text(), QStringLiteral("keep me"));
}

}  // namespace
}  // namespace orvel::chats
