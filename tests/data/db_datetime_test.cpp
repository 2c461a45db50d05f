// Stored form of date-times: ISO 8601 with the UTC offset of the moment, microseconds only when
// not zero, local or UTC kept across a round trip; offsets with seconds are refused.

#include <gtest/gtest.h>

#include <stdexcept>

#include "data/db/DbDateTime.h"
#include "data/db/DbErrors.h"
#include "data/store/AppDatabase.h"
#include "support/StoreTesting.h"

using orvel::data::DbDateTime;
using orvel::test::ScopedTimeZone;

namespace {

// Qt parses down to milliseconds, so digits below that come in apart: ".500Z" with 123 extra gives
// a value that ends in 500123 microseconds.
qint64 utcMicros(const char* isoUtc, int extraMicros = 0) {
    return QDateTime::fromString(QString::fromLatin1(isoUtc), Qt::ISODateWithMs).toMSecsSinceEpoch() * 1000 +
           extraMicros;
}

}  // namespace

// Checks both text forms of a moment in a given zone, then reads the stored one back. Only the
// stored form carries the offset, so only that one can make the round trip.
TEST(DbDateTime, StoredAndDisplayFormsFollowTheZoneOfTheMoment) {
    struct Case {
        const char* zone;
        qint64 micros;
        bool utc;
        const char* stored;
        const char* display;
    };
    // In St. John's, 03:00 UTC less 3:30 falls on the day before, so the date has to shift with
    // the offset. The value -1 is one microsecond before 1970 and must give 23:59:59.999999:
    // negative values round down to the second, not towards zero.
    const Case cases[] = {
        {"Europe/Moscow", utcMicros("2025-03-01T11:05:09.500Z"), false, "2025-03-01T14:05:09.500 +03:00",
         "2025-03-01 14:05:09.500"},
        {"Europe/Moscow", utcMicros("2025-03-01T11:05:09.500Z", 123), false, "2025-03-01T14:05:09.500123 +03:00",
         "2025-03-01 14:05:09.500123"},
        {"Europe/Moscow", utcMicros("2025-03-01T11:05:09.500Z", 7), true, "2025-03-01T11:05:09.500007Z",
         "2025-03-01 11:05:09.500007Z"},
        {"America/St_Johns", utcMicros("2025-01-10T03:00:00.000Z"), false, "2025-01-09T23:30:00.000 -03:30",
         "2025-01-09 23:30:00.000"},
        {"UTC", utcMicros("1969-12-31T23:59:59.999Z"), false, "1969-12-31T23:59:59.999 +00:00",
         "1969-12-31 23:59:59.999"},
        {"UTC", -1, true, "1969-12-31T23:59:59.999999Z", "1969-12-31 23:59:59.999999Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Has to live until the end of the loop body, as both formatting and reading back depend
        // on the zone.
        ScopedTimeZone zone(c.zone);
        const DbDateTime value = DbDateTime::fromMicros(c.micros, c.utc);
        EXPECT_EQ(value.toStoredText(), QString::fromLatin1(c.stored));
        EXPECT_EQ(value.toDisplayText(), QString::fromLatin1(c.display));
        const DbDateTime back = DbDateTime::parseStored(value.toStoredText());
        EXPECT_EQ(back, value);  // same instant, same local-or-UTC flag
        EXPECT_EQ(back.microsSinceEpoch(), c.micros);
    }
}

TEST(DbDateTime, ReadingTakesOffsetsAsLocalAndEverythingElseAsUtc) {
    ScopedTimeZone zone("Europe/Moscow");
    // Nearly all the texts below are ways to write this one instant.
    const qint64 instant = utcMicros("2025-03-01T11:05:09.500Z");
    struct Case {
        const char* text;
        qint64 micros;
        bool utc;
    };
    // A fraction of ".5" means 500 milliseconds, and digits beyond microseconds are cut, so
    // .500123456 adds 123. The +01:00 text is not in the Moscow offset: its offset serves to find
    // the instant, 12:05 less one hour, and marks the value as local.
    const Case cases[] = {
        {"2025-03-01T11:05:09.500Z", instant, true},
        {"2025-03-01T11:05:09.5", instant, true},
        {"2025-03-01 11:05:09.500", instant, true},
        {"2025-03-01T14:05:09.500 +03:00", instant, false},
        {"2025-03-01T14:05:09.500+0300", instant, false},
        {"2025-03-01T14:05:09.5+03", instant, false},
        {"2025-03-01T12:05:09.500 +01:00", instant, false},
        {"2025-03-01T11:05:09.500123456Z", instant + 123, true},
        {"2025-03-01T11:05Z", utcMicros("2025-03-01T11:05:00.000Z"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const DbDateTime v = DbDateTime::parseStored(QString::fromLatin1(c.text));
        EXPECT_EQ(v.microsSinceEpoch(), c.micros);
        EXPECT_EQ(v.isUtc(), c.utc);
    }
    // Covers empty and meaningless text, a month, day and hour out of range (2025 has no 29
    // February), a stray letter before the Z, and an offset with one digit. Each must raise
    // DataError, not yield some nearby date.
    for (const char* bad : {"", "yesterday", "2025-13-01T00:00:00Z", "2025-02-29T00:00:00Z", "2025-03-01T25:00:00Z",
                            "2025-03-01T10:00:00zZ", "2025-03-01T10:00:00 +3"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(DbDateTime::parseStored(QString::fromLatin1(bad)), orvel::data::DataError);
    }
}

TEST(DbDateTime, AnOffsetWithSecondsIsRefusedAndNothingIsWritten) {
    ScopedTimeZone zone("Europe/Moscow");  // local mean time before 1880: +02:30:17
    const DbDateTime lmt = DbDateTime::fromMicros(utcMicros("1879-06-01T12:00:00.000Z"), false);
    // 9017 seconds. The assertion makes sure that the time zone data in use has this old offset,
    // without which the rest would test nothing.
    ASSERT_EQ(lmt.offsetSeconds(), 2 * 3600 + 30 * 60 + 17);
    // The stored form has room for hours and minutes only, and dropping the 17 seconds would move
    // the instant. In UTC the same moment can be written.
    EXPECT_THROW(lmt.toStoredText(), std::invalid_argument);
    EXPECT_EQ(lmt.toUtc().toStoredText(), QStringLiteral("1879-06-01T12:00:00.000Z"));

    orvel::test::TempStore store;
    auto& db = *store.db;
    using namespace orvel;
    // The chat can be written, but the text for sentAt cannot be made. The error leaves the run
    // with its own type, not as an SqlError, and no message row is stored.
    EXPECT_THROW(orvel::test::awaitTask(db.run([&](data::DbSession& s) {
                     data::insertRow(
                         s, db.chats,
                         data::chatsCompanionForInsert(QStringLiteral("c"), QStringLiteral("t"), data::ChatKind::work));
                     data::insertRow(
                         s, db.messages,
                         data::messagesCompanionForInsert(QStringLiteral("m"), QStringLiteral("c"), QStringLiteral("u"),
                                                          QStringLiteral("b"), lmt, data::MessageStatus::sent));
                 })),
                 std::invalid_argument);
    EXPECT_EQ(orvel::test::awaitTask(db.run([&](data::DbSession& s) { return s.count(db.messages); })), 0);
}
