#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace orvel::test {

// Local time is Europe/Berlin while this lives (daylight saving: 29 March and 25 October 2026).
class BerlinTime {
public:
    BerlinTime() : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ")) {
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }
    ~BerlinTime() {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }
    BerlinTime(const BerlinTime&) = delete;
    BerlinTime& operator=(const BerlinTime&) = delete;

private:
    bool had_;
    QByteArray old_;
};

}  // namespace orvel::test
