// A booking card action from start to end, signed in against the test backend: the assistant's
// action runner reaches the installed booking flow, the consent dialog takes the contact through the
// keyboard, the duplicate-day question is answered yes, and both bookings are listed on the bookings
// screen, where one is cancelled.

#include <gtest/gtest.h>

#include "BookingWorld.h"
#include "assistant/requests/CardActions.h"
#include "assistant/requests/ConfirmDialogs.h"
#include "core/hooks/AreaInstall.h"
#include "social/SocialArea.h"
#include "social/bookings/BookingDialogs.h"

namespace orvel::social {
namespace {

// Runs booking actions through the real area installation, provider container and QML window, with
// only the service side played by the test backend. An action starts in the card runner, passes
// the consent dialog and, on a repeated day, the assistant's question, and ends as a notice and a
// stored booking. The dialogs layer has to be on screen before an action runs, since without it
// the flow ends as cancelled.
class BookingRoad : public test::BookingWorld {
protected:
    // The base sets up the world first, then the area is installed and the venue added; start()
    // comes last, so the session begins with both in place.
    void SetUp() override {
        BookingWorld::SetUp();
        AreaInstall install;
        installSocialArea(install);
        service.addVenue(QStringLiteral("Ракушка"),
                         {QStringLiteral("v-rak"), QStringLiteral("Ракушка"), QStringLiteral("Садовая 18")});
        start(Mode::server);
    }
    // The actions differ only in their time, so two of them fall on the same day at the same
    // venue, which is what brings up the duplicate-day question.
    static data::CardAction tableAt(const char* time) {
        data::CardAction action;
        action.id = QString::fromLatin1(time);
        action.text = QStringLiteral("Забронировать");
        action.primary = true;
        action.intent =
            data::Json{{"intent", "booking.create"},
                       {"slots", {{"restaurant", "Ракушка"}, {"date", "today"}, {"time", time}, {"guests", 2}}}};
        return action;
    }
};

TEST_F(BookingRoad, ACardActionGoesThroughConsentAndTheDuplicateRetryToTheList) {
    show("BookingDialogsLayer");
    QStringList notices;
    assistant::CardActionRunner runner(&container(), [&](const QString& text) { notices << text; });
    std::shared_ptr<BookingDialogs> dialogs = container().read(bookingDialogsProvider);
    std::shared_ptr<assistant::ConfirmDialogs> questions = container().read(assistant::confirmDialogsProvider);

    // Left running, because the action waits for the dialog that the test itself has to fill in;
    // waiting for its end here would block for good.
    orvel::test::Watched<void> first(runner.runCardAction(tableAt("19:00")));
    ASSERT_TRUE(orvel::test::spinUntil([&] { return dialogs->consentOpen(); }, 10000));
    qml.settle();
    EXPECT_EQ(textOf("book-venue"), QStringLiteral("Ракушка"));
    EXPECT_EQ(textOf("book-address"), QStringLiteral("Садовая 18"));
    EXPECT_EQ(item("book-name")->property("text").toString(), QStringLiteral("Анна"));
    EXPECT_FALSE(enabled("book-yes")) << "the profile's phone has too few digits";
    // Nine digits; the punctuation does not count.
    retype("book-phone", QStringLiteral("(912) 345-67-8"));
    EXPECT_FALSE(enabled("book-yes")) << "nine digits";
    // The key goes to the phone field, still focused after the retyping, and makes the tenth
    // digit.
    typeKeys(QStringLiteral("9"));
    EXPECT_TRUE(enabled("book-yes"));
    // The phone is good by now, so only the blank name can hold the button back.
    retype("book-name", QStringLiteral("  "));
    EXPECT_FALSE(enabled("book-yes")) << "a blank name";
    retype("book-name", QStringLiteral("Anna"));
    ASSERT_TRUE(enabled("book-yes"));
    tap("book-yes");
    ASSERT_TRUE(orvel::test::spinUntil([&] { return first.done(); }, 10000));
    EXPECT_EQ(notices, QStringList{"Заявка отправлена в «Ракушка». Ответ ресторана придёт сюда."});
    ASSERT_EQ(service.bookings().size(), 1);
    // The contact reaches the service as typed, with the phone's brackets and dashes kept.
    EXPECT_EQ(service.bookings()[0].contact, (data::Json{{"name", "Anna"}, {"phone", "(912) 345-67-89"}}));

    orvel::test::Watched<void> second(runner.runCardAction(tableAt("21:00")));
    ASSERT_TRUE(orvel::test::spinUntil([&] { return dialogs->consentOpen(); }, 10000));
    qml.settle();
    // The second consent gets a phone again before it is accepted; eleven digits pass as well as
    // ten.
    retype("book-phone", QStringLiteral("89123456789"));
    tap("book-yes");
    // This question comes from the assistant's own confirm dialogs, not from the booking dialogs,
    // so it is watched and answered through the other object.
    ASSERT_TRUE(orvel::test::spinUntil([&] { return questions->isOpen(); }, 10000));
    EXPECT_EQ(questions->question(), QStringLiteral("У вас уже есть бронь здесь в этот день. Отправить ещё одну?"));
    questions->answer(true);
    ASSERT_TRUE(orvel::test::spinUntil([&] { return second.done(); }, 10000));
    EXPECT_EQ(notices.last(), QStringLiteral("Заявка отправлена в «Ракушка». Ответ ресторана придёт сюда."));
    ASSERT_EQ(service.bookings().size(), 2);

    qml.close();
    show("BookingsScreen");
    // Both cards are awaited, since the list is loaded from the service after the screen appears.
    ASSERT_TRUE(orvel::test::spinUntil([&] { return item("bk-1") && item("bk-2"); }, 10000));
    QQuickItem* card = item("bk-2");
    EXPECT_EQ(card->property("title").toString(), QStringLiteral("Заявка отправлена"));
    EXPECT_EQ(textOf("booking-time", card), QStringLiteral("21:00"));
    EXPECT_EQ(textOf("booking-place", card), QStringLiteral("Сегодня · Ракушка, Садовая 18"));
    EXPECT_EQ(textOf("booking-guests", card), QStringLiteral("2 гостя"));
    // The list may still be settling after its load: the button is pressed once it stays put.
    QQuickItem* cancel = nullptr;
    QRectF last;
    int still = 0;
    // The button is looked up inside bk-1, as each card may have one of that name. A click goes to
    // a point in the window, so a card still moving could be missed.
    ASSERT_TRUE(orvel::test::spinUntil(
        [&] {
            cancel = item("booking-cancel", item("bk-1"));
            if (!cancel) return false;
            const QRectF at = orvel::test::QmlHarness::sceneRect(cancel);
            // Counts the checks in a row that found the button at the same place; a move starts
            // the count again, and three are needed.
            still = at == last ? still + 1 : 0;
            last = at;
            return still >= 3;
        },
        10000));
    qml.click(cancel);
    ASSERT_TRUE(orvel::test::spinUntil([&] { return !item("bk-1"); }, 10000));
    EXPECT_TRUE(item("bk-2"));
    // Cancelling takes the card off the screen, but the service keeps the booking under its new
    // status.
    EXPECT_EQ(service.bookings()[0].status, QStringLiteral("cancelled_user"));
}

TEST_F(BookingRoad, WithoutTheChatShownTheFlowStopsBeforeAnyDialog) {
    QStringList notices;
    assistant::CardActionRunner runner(&container(), [&](const QString& text) { notices << text; });
    // Can be awaited directly: no dialog opens, so the action ends without any help from the test.
    orvel::test::awaitTask(runner.runCardAction(tableAt("19:00")));
    EXPECT_EQ(notices, QStringList{"Отменено."});
    EXPECT_FALSE(container().read(bookingDialogsProvider)->consentOpen());
    EXPECT_TRUE(service.bookings().isEmpty());
}

}  // namespace
}  // namespace orvel::social
