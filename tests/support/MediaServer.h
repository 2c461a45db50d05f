#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <chrono>
#include <gtest/gtest.h>

namespace orvel::test {

// The LiveKit-protocol media server of tests/support/media_server, run with node for one test: it
// listens on 127.0.0.2 (a free port) with an API key and secret of its own. Its clients must run in
// a network namespace where a device carries 127.0.0.2 (tests/support/media_server/netns-run.sh).
class MediaServer {
public:
    MediaServer();
    ~MediaServer();
    MediaServer(const MediaServer&) = delete;
    MediaServer& operator=(const MediaServer&) = delete;

    // Why the server cannot serve here (node, its packages or the 127.0.0.2 device missing, or it
    // failed to start); empty while it runs.
    const QString& problem() const { return problem_; }
    // ws://127.0.0.2:<port>
    const QString& url() const { return url_; }
    const QString& apiKey() const { return apiKey_; }
    const QByteArray& apiSecret() const { return apiSecret_; }

    // A token to join `room` as `identity`, valid for `lifetime`.
    QString token(const QString& room, const QString& identity,
                  std::chrono::seconds lifetime = std::chrono::hours(1)) const;
    // The same for a server of `apiKey` and `apiSecret` (a backend that hands out its rooms).
    static QString roomToken(const QString& apiKey, const QByteArray& apiSecret, const QString& room,
                             const QString& identity, std::chrono::seconds lifetime = std::chrono::hours(1));
    // A JSON web token of the claims, signed HS256 with the secret.
    static QString signToken(const QJsonObject& claims, const QByteArray& secret);

    // The server's room administration; false (with the reason on stderr) when it refused or failed.
    bool deleteRoom(const QString& room);
    bool removeParticipant(const QString& room, const QString& identity);
    bool mutePublishedTrack(const QString& room, const QString& identity, const QString& trackSid, bool muted);
    // The room's participants as the server lists them (identity, sid, state, tracks).
    QJsonArray participants(const QString& room);

    // Ends the server at once, as a crash would: its clients lose the connection without a word.
    void kill();

private:
    // The reply of a RoomService method; status 0 when the call got no answer.
    QJsonObject roomService(const QString& method, const QJsonObject& body, const QString& room, int* status);

    QProcess process_;
    QString problem_;
    QString url_;
    QString apiKey_;
    QByteArray apiSecret_;
};

// Whether the run is the continuous integration one, where a test that cannot run fails.
bool mustRunEverything();

}  // namespace orvel::test

// Skips the test when the media server cannot serve here; fails it under CI=true.
#define ORVEL_REQUIRE_MEDIA_SERVER(server)                                                      \
    do {                                                                                        \
        if (!(server).problem().isEmpty()) {                                                    \
            if (::orvel::test::mustRunEverything()) FAIL() << (server).problem().toStdString(); \
            GTEST_SKIP() << (server).problem().toStdString();                                   \
        }                                                                                       \
    } while (false)
