// The booking flow against the test backend: venue resolution with and without the picker, the
// consent's contact in the request, the idempotency key, the duplicate-day question and its retry,
// a lost reply sent again under the same key, and the lines of every ending.

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "BookingRig.h"
#include "core/text/AppStrings.h"

namespace orvel::social {
namespace {

using test::BookingRig;
using Venue = orvel::test::TestBookingService::Venue;

// Each test sets the rig's prepared replies first (the venue choice, the consent's contact, the
// yes/no answers, the profile name), then runs the flow with book(), and compares the returned
// line with what the rig recorded and what reached the backend. gtest makes a new fixture object
// for each test, so nothing recorded carries over; within one test the posts and bookings add up,
// and the expected counts include the earlier calls.
class BookingFlowTest : public ::testing::Test, protected BookingRig {
protected:
    // The first argument is the name the venue is resolved by, the second the match that comes
    // back with its id, name and address.
    void addRakushka() {
        service.addVenue(QStringLiteral("Ракушка"),
                         {QStringLiteral("v-rak"), QStringLiteral("Ракушка"), QStringLiteral("Садовая 18")});
    }
};

TEST_F(BookingFlowTest, OneMatchIsBookedWithoutAPickerUnderAFreshKey) {
    addRakushka();
    // The spaces around the name are deliberate: the request to resolve and the closing line must
    // both carry it trimmed.
    const QString line = book(tableFor("  Ракушка "));
    EXPECT_EQ(line, QStringLiteral("Заявка отправлена в «Ракушка». Ответ ресторана придёт сюда."));
    EXPECT_TRUE(pickersShown.empty());
    ASSERT_EQ(consentsShown.size(), 1u);
    EXPECT_EQ(consentsShown[0].question, QStringLiteral("Бронирую?"));
    EXPECT_EQ(consentsShown[0].venue.name, QStringLiteral("Ракушка"));
    EXPECT_EQ(consentsShown[0].venue.address, QStringLiteral("Садовая 18"));
    EXPECT_EQ(consentsShown[0].name, QStringLiteral("Анна"));
    EXPECT_EQ(consentsShown[0].phone, QStringLiteral("+7 912 345-67-89"));

    const auto resolve = backend.http().requestsTo("/catalog/v1/venues/resolve");
    ASSERT_EQ(resolve.size(), 1);
    // The whole body is compared, so an extra key, such as an empty address, would fail here.
    EXPECT_EQ(resolve[0].json(), (data::Json{{"name", "Ракушка"}}));

    const auto posts = bookingPosts();
    ASSERT_EQ(posts.size(), 1);
    // A version 4 UUID in lower case: the third group opens with 4 and the fourth with 8, 9, a or
    // b. The pattern is anchored at both ends, so a key with a suffix such as ":dup" would not
    // match.
    static const QRegularExpression uuid4(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    EXPECT_TRUE(uuid4.match(QString::fromLatin1(posts[0].header("idempotency-key"))).hasMatch());
    const std::string body = posts[0].body.toStdString();
    // Compared as raw text rather than parsed, so the order of the keys and the exact form of the
    // time are checked too.
    EXPECT_EQ(body,
              R"({"venue_id":"v-rak","starts_at":"2025-03-03T16:30:00.000Z","guests":4,)"
              R"("contact":{"name":"Анна","phone":"+7 912 345-67-89"},"consent_share_contact":true,"source":"text"})");
    ASSERT_EQ(service.bookings().size(), 1);
}

TEST_F(BookingFlowTest, SeveralMatchesGoThroughThePickerWithTheSuggestedFirst) {
    // Four venues share one name, so the name alone cannot settle which is meant and the picker
    // has to open.
    for (const char* id : {"v1", "v2", "v3", "v4"})
        service.addVenue(QStringLiteral("Фасоль"), {QString::fromLatin1(id), QStringLiteral("Фасоль"),
                                                    QStringLiteral("Адрес ") + QString::fromLatin1(id)});
    service.suggest(QStringLiteral("v3"));
    // An index into the list as the picker shows it. With v3 moved to the front, 0 books v3; in
    // the order of adding, the same 0 would book v1.
    venueChoice = 0;
    EXPECT_EQ(book(tableFor("Фасоль")), QStringLiteral("Заявка отправлена в «Фасоль». Ответ ресторана придёт сюда."));
    ASSERT_EQ(pickersShown.size(), 1u);
    QStringList order;
    for (const VenueMatch& m : pickersShown[0]) order << m.venueId;
    EXPECT_EQ(order, (QStringList{"v3", "v1", "v2", "v4"}));
    ASSERT_EQ(service.bookings().size(), 1);
    EXPECT_EQ(service.bookings()[0].venueId, QStringLiteral("v3"));

    // No choice stands for a picker closed without picking: the flow ends as cancelled and the
    // count of bookings stays at one.
    venueChoice.reset();
    EXPECT_EQ(book(tableFor("Фасоль")), QStringLiteral("Отменено."));
    EXPECT_EQ(service.bookings().size(), 1);
}

TEST_F(BookingFlowTest, DuplicateDayIsAskedOnceAndYesRetriesUnderTheDupKey) {
    addRakushka();
    // The first 17 characters are exactly "Заявка отправлена", enough to show that the day now
    // holds a booking.
    ASSERT_EQ(book(tableFor("Ракушка", "13:00")).left(17), QStringLiteral("Заявка отправлена"));
    // One prepared yes, used up by the 20:00 booking. The 21:00 booking further down finds none
    // left, which counts as a no.
    answers = {true};
    EXPECT_EQ(book(tableFor("Ракушка", "20:00")),
              QStringLiteral("Заявка отправлена в «Ракушка». Ответ ресторана придёт сюда."));
    EXPECT_EQ(questionsAsked, QStringList{"У вас уже есть бронь здесь в этот день. Отправить ещё одну?"});
    const auto posts = bookingPosts();
    // Three posts: 13:00, the refused 20:00, and 20:00 again after the yes.
    ASSERT_EQ(posts.size(), 3);
    const QByteArray key = posts[1].header("idempotency-key");
    EXPECT_NE(key, posts[0].header("idempotency-key"));
    // The retry's key is derived from the refused request's key, so it stays tied to that booking
    // and yet counts as a different request, as its body has changed.
    EXPECT_EQ(posts[2].header("idempotency-key"), key + ":dup");
    // The first attempt leaves the field out instead of sending false; only the retry after a yes
    // carries it.
    EXPECT_FALSE(posts[1].json().contains("allow_duplicate"));
    EXPECT_EQ(posts[2].json()["allow_duplicate"], true);
    EXPECT_EQ(service.bookings().size(), 2);

    // No: nothing more is sent.
    questionsAsked.clear();
    EXPECT_EQ(book(tableFor("Ракушка", "21:00")), QStringLiteral("Отменено."));
    EXPECT_EQ(questionsAsked.size(), 1);
    // The three earlier posts and the refused 21:00 attempt, with no retry after it.
    EXPECT_EQ(bookingPosts().size(), 4);
}

TEST_F(BookingFlowTest, ASecondDuplicateDayIsWordedNotAskedAgain) {
    addRakushka();
    // Two yeses are ready, so a second question would be answered and sent on. Only the flow's own
    // limit of one question keeps the counts below at one question and two posts.
    answers = {true, true};
    // The retry meets another duplicate refusal from the service.
    backend.http().route(
        "POST", "/bookings/v1/bookings",
        orvel::test::TestResponse::json(409, {{"error", {{"code", "booking.duplicate_day"}, {"message", "dup"}}}}));
    EXPECT_EQ(book(tableFor("Ракушка")), QStringLiteral("У вас уже есть бронь здесь в этот день."));
    EXPECT_EQ(questionsAsked.size(), 1);
    EXPECT_EQ(bookingPosts().size(), 2);
}

TEST_F(BookingFlowTest, AReplyThatNeverCameIsSentAgainUnderTheSameKey) {
    addRakushka();
    service.holdNextReply();
    // Started without waiting for its end, because the reply is held and the test has to move the
    // clock while the request is still open.
    orvel::test::Watched<QString> first(bookViaAssistant(screen(), api, tableFor("Ракушка"), std::nullopt));
    // The request must have reached the service before the clock moves; otherwise the timeout
    // could strike before anything was booked, and the test would no longer cover a lost reply.
    ASSERT_TRUE(orvel::test::spinUntil([&] { return bookingPosts().size() == 1; }, 10000));
    // Moves the kit's clock by 15 seconds, which ends the request as a timeout without a real wait
    // of that length.
    kit.time.advance(15000);
    ASSERT_TRUE(orvel::test::spinUntil([&] { return first.done(); }, 10000));
    EXPECT_EQ(first.get(), data::apiErrorText(data::ApiException(0, QStringLiteral("timeout"), QString()), "ru"));
    backend.http().releaseHeld();

    EXPECT_EQ(book(tableFor("Ракушка")), QStringLiteral("Заявка отправлена в «Ракушка». Ответ ресторана придёт сюда."));
    const auto posts = bookingPosts();
    ASSERT_EQ(posts.size(), 2);
    // The same key lets the service recognise the booking it already holds, so the second send
    // succeeds without the duplicate-day question and without a second booking.
    EXPECT_EQ(posts[1].header("idempotency-key"), posts[0].header("idempotency-key"));
    EXPECT_EQ(service.bookings().size(), 1) << "the service saw the same booking twice";

    // Once answered, the next booking has a key of its own.
    book(tableFor("Ракушка", "21:00"));
    EXPECT_NE(bookingPosts().last().header("idempotency-key"), posts[0].header("idempotency-key"));
}

TEST_F(BookingFlowTest, EndingsWithoutABookingHaveTheirOwnLines) {
    addRakushka();
    EXPECT_EQ(book(tableFor("Nowhere  ")), QStringLiteral("Ресторана «Nowhere» нет в Orvel."));
    // The hour needs two digits, so "9:30" counts as a missing time, just like the number 1930
    // below.
    EXPECT_EQ(book(tableFor("Ракушка", "9:30")),
              QStringLiteral("Не хватает ресторана, времени или числа гостей — уточните у помощника."));
    data::Json numericTime = tableFor("Ракушка");
    numericTime["slots"]["time"] = 1930;
    EXPECT_EQ(book(numericTime),
              QStringLiteral("Не хватает ресторана, времени или числа гостей — уточните у помощника."));

    // No contact stands for a consent dialog closed without agreeing.
    contact.reset();
    EXPECT_EQ(book(tableFor("Ракушка")), QStringLiteral("Отменено."));
    // Put back for the refusals below, which must get past the consent to reach the service.
    contact = BookingContact{QStringLiteral("Анна"), QStringLiteral("9123456789")};

    shown = false;
    EXPECT_EQ(book(tableFor("Ракушка")), QStringLiteral("Отменено."));
    // Covers every ending above: none of them sent a booking request.
    EXPECT_TRUE(bookingPosts().isEmpty());
    shown = true;

    struct Refusal {
        int status;
        const char* code;
        const char* line;
    };
    // The first two codes have lines of their own; server_error has none and falls back to the
    // general one.
    const Refusal refusals[] = {
        {422, "booking.time_past", "Это время уже прошло. Выберите другое."},
        {429, "booking.rate_limited", "Слишком много заявок за час. Попробуйте позже."},
        {500, "server_error", "Не получилось отправить заявку. Попробуйте позже."},
    };
    for (const Refusal& r : refusals) {
        service.failNextBooking(r.status, QString::fromLatin1(r.code));
        EXPECT_EQ(book(tableFor("Ракушка")), QString::fromUtf8(r.line)) << r.code;
    }
    EXPECT_TRUE(service.bookings().isEmpty());
}

TEST_F(BookingFlowTest, AProfileWithThePlaceholderNameStartsTheFieldEmptyInItsLanguage) {
    addRakushka();
    // "Вы" is the Russian placeholder for a profile without a name. It is recognised by the
    // current language, so under English the same text counts as a real name and fills the field.
    profileName = QStringLiteral("Вы");
    book(tableFor("Ракушка"), QStringLiteral("Бронирую столик?"));
    ASSERT_EQ(consentsShown.size(), 1u);
    EXPECT_EQ(consentsShown[0].name, QString());
    EXPECT_EQ(consentsShown[0].question, QStringLiteral("Бронирую столик?"));

    AppStrings::setCurrent(AppStrings::english());
    book(tableFor("Ракушка", "21:00"));
    // The language is set for the whole process, so it is put back straight after the call, before
    // an ASSERT could leave the test early.
    AppStrings::setCurrent(AppStrings::russian());
    ASSERT_EQ(consentsShown.size(), 2u);
    EXPECT_EQ(consentsShown[1].name, QStringLiteral("Вы"));
    EXPECT_EQ(consentsShown[1].question, QStringLiteral("Shall I book it?"));
}

}  // namespace
}  // namespace orvel::social
