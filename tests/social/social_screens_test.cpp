// The loyalty cards and bookings screens in a real window, in demo mode and with a server.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include "BookingWorld.h"

#include "core/text/AppStrings.h"
#include "core/text/ComingSoon.h"
#include "social/bookings/BookingRows.h"
#include "social/bookings/BookingsScreenModel.h"
#include "social/cards/LoyaltyCardsModel.h"
#include "support/NoteCardLook.h"

namespace orvel::social {
namespace {

// The tests call start with a mode first and show with a screen's name after it. Items are then
// found by object name, within another item when one is given, because every card repeats names
// such as card-points.
class SocialScreens : public test::BookingWorld {};

TEST_F(SocialScreens, DemoCardsShowPointsWithTheirWordAndTheCardToJoin) {
    start(Mode::demo);
    show("LoyaltyCardsScreen");
    ASSERT_TRUE(orvel::test::spinUntil([&] { return item("card-fasol") != nullptr; }));
    QQuickItem* fasol = item("card-fasol");
    EXPECT_EQ(textOf("card-points", fasol), QStringLiteral("870"));
    EXPECT_EQ(textOf("card-points-word", fasol), QStringLiteral("бонусов"));
    QQuickItem* dvor = item("card-dvor");
    ASSERT_TRUE(dvor);
    EXPECT_EQ(textOf("card-points", dvor), QStringLiteral("0"));
    // The colours of two cards are compared with each other, not with a fixed value, so a change
    // of palette does not break the test.
    EXPECT_NE(item("card-points", dvor)->property("color"), item("card-points", fasol)->property("color"))
        << "zero points are drawn in the secondary colour";
    // This one is not a card the user holds: it appears only as an offer to join, under
    // join-lavash.
    EXPECT_FALSE(item("card-lavash"));
    EXPECT_EQ(textOf("join-line", item("join-lavash")), QStringLiteral("Бонусы 3 % · вы были дважды"));
    EXPECT_TRUE(item("cards-hint"));
}

// The cards of each page stay inside its column, on a wide and on a narrow window.
TEST_F(SocialScreens, CardsStayInsideTheirColumnWideAndNarrow) {
    struct Case {
        const char* screen;
        const char* shown;  // an item that shows once the page has its rows
    };
    for (const Case& c : {Case{"LoyaltyCardsScreen", "card-points-word"}, Case{"BookingsScreen", "b1"}}) {
        for (const QSize size : {QSize(1400, 900), QSize(700, 900)}) {
            SCOPED_TRACE(testing::Message() << c.screen << " " << size.width());
            // Each of the four rounds (two screens, two widths) starts afresh. The window is
            // closed before the scope is reset, so no item outlives the scope it was shown in.
            qml.close();
            scope.reset();
            start(Mode::demo);
            show(c.screen, size);
            ASSERT_TRUE(orvel::test::spinUntil([&] { return item(QString::fromLatin1(c.shown)) != nullptr; }));
            qml.settle();
            // Comparing with an empty list, rather than testing for emptiness, makes a failure
            // print what pastTheColumn returned.
            EXPECT_EQ(pastTheColumn(), QStringList());
        }
    }
}

TEST_F(SocialScreens, WithAServerTheCardsScreenShowsOnlyTheHintAndSendsNothing) {
    start(Mode::server);
    show("LoyaltyCardsScreen");
    // The page is given time to finish first. Without this the checks for absent cards could pass
    // just because nothing had been drawn yet.
    qml.settle();
    EXPECT_FALSE(item("card-fasol"));
    EXPECT_FALSE(item("join-lavash"));
    EXPECT_TRUE(item("cards-hint"));
    EXPECT_TRUE(backend.http().requests().isEmpty());
}

// In Russian the last digit picks the word, except that 11 and 14 take the form of 5: 21 gives
// "бонус" but 11 gives "бонусов". In English only 1 is singular, so 21 and 101 give "points".
TEST_F(SocialScreens, PointsWordsFollowThePluralRules) {
    struct Case {
        qint64 n;
        const char* ru;
        const char* en;
    };
    const Case cases[] = {{1, "бонус", "point"},    {21, "бонус", "points"},   {101, "бонус", "points"},
                          {2, "бонуса", "points"},  {4, "бонуса", "points"},   {22, "бонуса", "points"},
                          {5, "бонусов", "points"}, {11, "бонусов", "points"}, {14, "бонусов", "points"},
                          {0, "бонусов", "points"}, {25, "бонусов", "points"}};
    for (const Case& c : cases) {
        EXPECT_EQ(loyaltyPointsWord(c.n), QString::fromUtf8(c.ru)) << c.n;
        // The current strings are global to the process. They are switched back to Russian at the
        // end of each round, as the next round's first check and the later tests expect Russian.
        AppStrings::setCurrent(AppStrings::english());
        EXPECT_EQ(loyaltyPointsWord(c.n), QString::fromUtf8(c.en)) << c.n;
        AppStrings::setCurrent(AppStrings::russian());
    }
}

TEST_F(SocialScreens, DemoBookingsAreTheTwoSamplesAndCancellingSaysItIsComing) {
    start(Mode::demo);
    show("BookingsScreen");
    QQuickItem* table = item("b1");
    QQuickItem* nails = item("b2");
    ASSERT_TRUE(table && nails);
    EXPECT_EQ(table->property("title").toString(), QStringLiteral("Бронь подтверждена"));
    EXPECT_TRUE(table->property("highlighted").toBool());
    // noteCardLookFault gives back a text that says what differs, so an empty string means the
    // card looks as expected and a failure prints the reason.
    EXPECT_EQ(orvel::test::noteCardLookFault(table, QStringLiteral("Бронь подтверждена"), true), QString());
    EXPECT_EQ(orvel::test::noteCardLookFault(nails, QStringLiteral("Запись"), true), QString());
    EXPECT_EQ(textOf("booking-time", table), QStringLiteral("19:30"));
    EXPECT_EQ(textOf("booking-place", table), QStringLiteral("Сегодня · «Ракушка», Садовая 18"));
    EXPECT_EQ(textOf("booking-guests", table), QStringLiteral("4 гостя · стол у окна"));
    EXPECT_EQ(nails->property("title").toString(), QStringLiteral("Запись"));
    EXPECT_TRUE(item("booking-cancel", nails));
    EXPECT_FALSE(item("bookings-loading"));
    auto* model = root->property("model").value<BookingsScreenModel*>();
    ASSERT_TRUE(model);
    // The spy listens before the tap, since the notice may be sent while the click is still being
    // handled.
    QSignalSpy notices(model, &BookingsScreenModel::notice);
    tap("booking-cancel", table);
    ASSERT_EQ(notices.size(), 1);
    // The first argument of the first notice: cancelling in demo mode only announces the feature.
    EXPECT_EQ(notices[0][0].toString(), comingSoonText(QStringLiteral("Отмена")));
    EXPECT_TRUE(item("b1")) << "nothing is cancelled in demo mode";
}

TEST_F(SocialScreens, ServerBookingsShowStatusesGuestsAndWhichCanBeCancelled) {
    // The answer is routed before the screen opens, because its single request must find it. The
    // rows leave fields out on purpose: x1 has no start time, x2 has no guests or venue, x3 has
    // only an id and a status.
    backend.http().route(
        "GET", "/bookings/v1/bookings",
        orvel::test::TestResponse::json(
            200, {{"items",
                   {{{"id", "x1"}, {"status", "alt_proposed"}, {"guests", 2.7}, {"venue", {{"name", "Фасоль"}}}},
                    {{"id", "x2"}, {"status", "visited"}, {"starts_at", "2025-03-03T16:30:00.000Z"}},
                    {{"id", "x3"}, {"status", "no_show"}}}}}));
    start(Mode::server);
    show("BookingsScreen");
    ASSERT_TRUE(orvel::test::spinUntil([&] { return item("x1") != nullptr; }, 10000));
    EXPECT_EQ(item("x1")->property("title").toString(), QStringLiteral("Заявка отправлена"));
    EXPECT_EQ(orvel::test::noteCardLookFault(item("x1"), QStringLiteral("Заявка отправлена"), false), QString());
    // Without a start time the part before the separator is empty, so the line begins with the
    // space and the dot.
    EXPECT_EQ(textOf("booking-place", item("x1")), QStringLiteral(" · Фасоль"));
    // The server sent 2.7 guests; the fraction is dropped, not rounded up to 3, and the word
    // follows the 2.
    EXPECT_EQ(textOf("booking-guests", item("x1")), QStringLiteral("2 гостя"));
    EXPECT_TRUE(item("booking-cancel", item("x1")));
    EXPECT_EQ(item("x2")->property("title").toString(), QStringLiteral("Бронь подтверждена"));
    EXPECT_TRUE(item("x2")->property("highlighted").toBool());
    // A booking with no guest count is shown as one for a single guest.
    EXPECT_EQ(textOf("booking-guests", item("x2")), QStringLiteral("1 гость"));
    // A visited booking shares the confirmed title and highlight but has no cancel button, so the
    // button depends on the status and not on the title.
    EXPECT_FALSE(item("booking-cancel", item("x2")));
    EXPECT_EQ(item("x3")->property("title").toString(), QStringLiteral("Бронь"));
    EXPECT_FALSE(item("booking-cancel", item("x3")));
    const auto gets = backend.http().requestsTo("/bookings/v1/bookings");
    // Exactly one request, and the filter for active bookings is left to the server.
    ASSERT_EQ(gets.size(), 1);
    EXPECT_EQ(gets[0].query, QByteArray("status=active"));
}

// The id becomes one segment of the path, so an id that would change the path's shape throws
// instead of being built in: "a/b" would add a segment, "x?y" would start a query and an empty id
// would leave a segment blank.
TEST_F(SocialScreens, UnsafeBookingIdIsNeverSentInTheCancelPath) {
    EXPECT_EQ(bookingCancelPath(QStringLiteral("bk-1")), QStringLiteral("/bookings/v1/bookings/bk-1/cancel"));
    for (const char* bad : {"../x", "a/b", "", "a b", "x?y"})
        EXPECT_THROW(bookingCancelPath(QString::fromLatin1(bad)), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace orvel::social
