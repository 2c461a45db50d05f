#pragma once

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "support/KeyringDaemon.h"
#include "support/PrivateBus.h"
#include "support/XvfbServer.h"

struct xcb_connection_t;

namespace orvel::test {

// One user's desktop for one program: an X server, a session bus with a Secret Service and an
// accessibility bus, a home and a runtime folder. The user's hands are xdotool on that display.
class Seat {
public:
    Seat();
    ~Seat();
    Seat(const Seat&) = delete;
    Seat& operator=(const Seat&) = delete;

    // Empty when everything runs; otherwise what is missing.
    const QString& problem() const { return problem_; }
    const QString& busAddress() const { return bus_.address(); }
    // The environment a program on this desktop starts with (its data folder is the caller's).
    QProcessEnvironment environment() const;

    // The whole screen as it is shown now.
    QImage grab();
    void click(QPoint at);
    void type(const QString& text);
    // Key names as xdotool reads them ("Return", "ctrl+n").
    void key(const QString& keys);
    // Asks the top-level window of the process `pid` to close, as a window manager's close button does.
    // False when the process has no window on this display.
    bool closeWindowOf(qint64 pid);

private:
    bool waitForName(const QString& name, int timeoutMs);
    void xdotool(const QStringList& args);

    XvfbServer x_;
    PrivateBus bus_;
    QTemporaryDir home_;
    std::unique_ptr<KeyringDaemon> keyring_;
    QProcess accessibility_;
    xcb_connection_t* connection_ = nullptr;
    QString problem_;
};

}  // namespace orvel::test
