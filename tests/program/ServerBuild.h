#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace orvel::test {

// The program built with the test backend's origin and root (scripts/test.sh makes it): found through
// ORVEL_SERVER_BUILD_DIR, else the folder this test was configured with; its origin and root are read
// from that build's CMake cache.
struct ServerBuild {
    QString program;  // <build>/bin/orvel
    QString origin;   // "https://127.0.0.1:<port>"
    quint16 port = 0;
    QString rootDir;  // holds root.pem, which the build pins, and its key
    QString problem;  // empty when the build is there

    static ServerBuild find();
};

class MediaServer;

// orvel-test-backend, run beside the test program on the server build's port and root; with `media`, its
// calls service hands out rooms on that media server.
class BackendProgram {
public:
    explicit BackendProgram(const ServerBuild& build, const MediaServer* media = nullptr);
    ~BackendProgram();
    BackendProgram(const BackendProgram&) = delete;
    BackendProgram& operator=(const BackendProgram&) = delete;

    const QString& problem() const { return problem_; }
    // The request log's lines so far ("POST /id/v1/auth/phone/start host=127.0.0.1:<port> origin=").
    QStringList requests() const;
    // Waits until a logged request starts with `prefix`.
    bool waitForRequest(const QString& prefix, int timeoutMs);

private:
    QTemporaryDir folder_;
    QProcess process_;
    QString problem_;
};

}  // namespace orvel::test
