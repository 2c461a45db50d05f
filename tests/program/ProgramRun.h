#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "AccessibleTree.h"
#include "Seat.h"

namespace orvel::test {

// Generous bounds: CI is a loaded two-core machine and every start builds the whole application.
inline constexpr int kStartBoundMs = 60000;
inline constexpr int kStepBoundMs = 30000;

// The real program started on a seat, on a data folder, watched through its log and its accessibility
// tree and driven through the seat's pointer and keyboard.
class ProgramRun {
public:
    // `extra` adds to the seat's environment.
    ProgramRun(Seat& seat, const QString& program, const QString& dataDir,
               const QProcessEnvironment& extra = QProcessEnvironment());
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool started() const { return started_; }
    // Everything the program wrote so far.
    const QString& log();
    bool waitForLine(const QString& needle, int timeoutMs = kStartBoundMs);

    // Waits for a showing object named `name` (the last one, which is the topmost when a dialog covers
    // a page); none when it does not show within `timeoutMs` or the program ended.
    std::optional<AccessibleNode> waitFor(const QString& name, int timeoutMs = kStepBoundMs);
    // The same for a name that matches `pattern` whole.
    std::optional<AccessibleNode> waitForMatching(const QRegularExpression& pattern, int timeoutMs = kStepBoundMs);
    // Clicks the middle of what waitFor finds once it stays put; false when nothing showed.
    bool click(const QString& name, int timeoutMs = kStepBoundMs);
    // Clicks `name` until `then` shows (the splash covers the screen at first and takes no clicks).
    bool clickUntil(const QString& name, const QString& then, int timeoutMs = kStartBoundMs);
    // Clicks between two showing objects, where a field without a name of its own lies.
    bool clickBetween(const QString& left, const QString& right, int timeoutMs = kStepBoundMs);
    // Waits until nothing named `name` shows.
    bool waitUntilGone(const QString& name, int timeoutMs = kStepBoundMs);

    // The names of what shows now, one a line, for a failure's message.
    std::string showingNames();

    // SIGTERM, as the session's end sends it.
    void terminate();
    // Closes the window as its close button does.
    bool closeWindow();
    // Waits for the end; true for a normal exit with status 0. `why` gets the status and the log.
    bool endedCleanly(std::string* why, int timeoutMs = kStepBoundMs);

    // The lines of its output that report a QML fault (a reference or type error, a binding loop, a failed
    // assignment or property read).
    QStringList qmlFaults();

private:
    // The last showing object `wanted` accepts.
    std::optional<AccessibleNode> waitForNode(const std::function<bool(const AccessibleNode&)>& wanted, int timeoutMs);

    Seat& seat_;
    QProcess process_;
    QString log_;
    bool started_ = false;
    std::unique_ptr<AccessibleTree> tree_;
};

}  // namespace orvel::test
