/*
 * Drives a snack queue on fake time and compares the kit's fixed phrases in two languages. One
 * notice is on screen at a time and later ones wait until it has had 4000 ms or is hidden. The
 * checks sit 1 ms on either side of that limit.
 */
#include <gtest/gtest.h>

#include "core/text/ComingSoon.h"
#include "design/kit/KitTexts.h"
#include "design/kit/snacks/SnackQueue.h"
#include "support/FakeTime.h"

using namespace orvel::design;

TEST(SnackQueueTest, NoticesFollowEachOtherFourSecondsEach) {
    orvel::test::FakeTime time;
    SnackQueue q(&time);
    q.show("first");
    q.show("second");
    EXPECT_EQ(q.currentText(), "first");
    // The count covers waiting notices, not the one on screen: "second" is pending, "first" is
    // not.
    EXPECT_EQ(q.pending(), 1);
    time.advance(3999);
    EXPECT_EQ(q.currentText(), "first");
    time.advance(1);
    EXPECT_EQ(q.currentText(), "second");
    q.show("third");
    time.advance(4000);
    EXPECT_EQ(q.currentText(), "third");
    time.advance(4000);
    EXPECT_FALSE(q.showing());
    EXPECT_EQ(q.currentText(), "");
}

TEST(SnackQueueTest, HidingEarlyShowsTheNextWithItsFullTime) {
    orvel::test::FakeTime time;
    SnackQueue q(&time);
    q.show("a");
    q.show("b");
    time.advance(1000);
    q.hideCurrent();
    EXPECT_EQ(q.currentText(), "b");
    // The time of "b" runs from the hide at 1000 ms, so it is still up at 4999 and gone at 5000.
    time.advance(3999);
    EXPECT_EQ(q.currentText(), "b");
    time.advance(1);
    EXPECT_FALSE(q.showing());
}

TEST(KitTextsTest, ComingSoonAndOtherTextsInBothLanguages) {
    struct Case {
        const orvel::AppStrings& lang;
        QString soon, quoted, back, tick;
    };
    const Case cases[] = {
        {orvel::AppStrings::russian(), "Звонки — в следующей версии", "«Оплатить» — в следующей версии",
         "Назад: Профиль", "выбрано"},
        {orvel::AppStrings::english(), "Звонки is coming in the next version",
         "“Оплатить” is coming in the next version", "Back: Профиль", "selected"},
    };
    for (const Case& c : cases) {
        // The inserted word stays Russian in both rows; the phrase around it changes.
        EXPECT_EQ(comingSoonText("Звонки", c.lang), c.soon);
        EXPECT_EQ(comingSoonQuotedText("Оплатить", c.lang), c.quoted);
        EXPECT_EQ(kittext::backLinkLabel("Профиль", c.lang), c.back);
        EXPECT_EQ(kittext::selectedTick(c.lang), c.tick);
    }
}
