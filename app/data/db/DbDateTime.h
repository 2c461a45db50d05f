#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QString>
#include <QStringView>

namespace orvel::data {

// An instant with microsecond precision, held either as local time or as UTC.
// Stored as ISO 8601 text with the UTC offset of the moment ("2025-03-01T14:05:09.500 +03:00",
// or "...Z" for UTC); microsecond digits appear only when they are not zero.
class DbDateTime {
public:
    DbDateTime() = default;  // the epoch, UTC
    static DbDateTime fromMicros(qint64 microsSinceEpoch, bool utc) { return DbDateTime(microsSinceEpoch, utc); }
    static DbDateTime fromMillis(qint64 msSinceEpoch, bool utc) { return DbDateTime(msSinceEpoch * 1000, utc); }
    // UTC when `dt` is in UTC, local time otherwise (the instant is kept).
    static DbDateTime fromQDateTime(const QDateTime& dt);
    // Date and time given as local wall-clock values (or UTC ones when `utc`).
    static DbDateTime fromParts(int year, int month, int day, int hour, int minute, int second, int micro = 0,
                                bool utc = false);

    qint64 microsSinceEpoch() const { return micros_; }
    qint64 millisSinceEpoch() const;  // sub-millisecond part dropped
    bool isUtc() const { return utc_; }
    DbDateTime toUtc() const { return DbDateTime(micros_, true); }
    DbDateTime toLocal() const { return DbDateTime(micros_, false); }
    QDateTime toQDateTime() const;
    // The local UTC offset at this instant, in seconds (0 for UTC values).
    int offsetSeconds() const;

    // Stored form; throws std::invalid_argument for a local offset with a seconds part or a year
    // outside 0..9999.
    QString toStoredText() const;
    // Reads a stored value: with an offset it comes back local, otherwise (none, or "Z") as UTC.
    // Throws DataError when the text is not ISO 8601.
    static DbDateTime parseStored(QStringView text);
    // Display form: "2025-03-01 14:05:09.500", microseconds only when not zero, "Z" for UTC.
    QString toDisplayText() const;

    friend bool operator==(const DbDateTime&, const DbDateTime&) = default;

private:
    DbDateTime(qint64 micros, bool utc) : micros_(micros), utc_(utc) {}
    // The wall-clock time at `offsetSeconds` from UTC, then `tail`.
    QString wallClockText(QChar dateTimeSeparator, int offsetSeconds, QStringView tail) const;

    qint64 micros_ = 0;
    bool utc_ = true;
};

inline size_t qHash(const DbDateTime& d, size_t seed = 0) { return qHashMulti(seed, d.microsSinceEpoch(), d.isUtc()); }

}  // namespace orvel::data
