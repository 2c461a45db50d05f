#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace orvel::test {

// A sound server for the test: the one PULSE_SERVER names, or else a PulseAudio daemon of its own
// with a null output in a private runtime folder, named in PULSE_SERVER while it runs.
class SoundServer {
public:
    SoundServer();
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    static bool installed();
    // Empty when no server could be reached or started.
    const QString& address() const { return address_; }

private:
    QTemporaryDir runtime_;
    QProcess daemon_;
    QString address_;
    QByteArray previous_;
};

}  // namespace orvel::test
