/*
 * Starts the real program on a seat and lets a test follow and drive it. Output is gathered into
 * one growing log, while what shows on screen is read from the accessibility tree. Waiting works
 * by polling: look at the tree, drain the output, run the event loop for a short pause, and stop
 * at the time limit or when the process ends. Clicks take their position from a node found this
 * way and go through the seat's pointer.
 */
#include "ProgramRun.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <csignal>
#include <sys/prctl.h>

namespace orvel::test {

namespace {

constexpr int kPollMs = 200;
// Bounds two waits: how long click() lets a control settle, and how long clickUntil() gives one
// click to take effect.
constexpr int kRetryMs = 3000;

// Runs the event loop for one poll interval.
void pause() {
    QEventLoop loop;
    QTimer::singleShot(kPollMs, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

ProgramRun::ProgramRun(Seat& seat, const QString& program, const QString& dataDir, const QProcessEnvironment& extra)
    : seat_(seat) {
    QProcessEnvironment env = seat.environment();
    // The caller's variables go in before the fixed ones below, so they can override the seat's
    // environment but not the platform, accessibility, data folder or logging settings.
    env.insert(extra);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.insert(QStringLiteral("ORVEL_DATA_DIR"), dataDir);
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("orvel.host.info=true;orvel.shell.debug=true"));
    process_.setProcessEnvironment(env);
    // Puts standard error into the same stream, so `log_` holds both outputs.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child before the program starts. The kernel then kills the program when the
    // thread that started it dies, so a crashed test leaves no process behind.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process_.start(program, {});
    started_ = process_.waitForStarted(kStepBoundMs);
    // The object's address in hex makes the tag, so runs alive at the same time get distinct
    // connection names.
    tree_ = std::make_unique<AccessibleTree>(seat.busAddress(), QStringLiteral("reader-%1").arg(quintptr(this), 0, 16));
}

ProgramRun::~ProgramRun() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

// Each call moves the new output into `log_`. The reference is to that growing buffer, so a later
// call changes what it shows.
const QString& ProgramRun::log() {
    log_ += QString::fromUtf8(process_.readAll());
    return log_;
}

// Searches the whole log, so a line written before the call counts as well.
bool ProgramRun::waitForLine(const QString& needle, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!log().contains(needle)) {
        // Reads once more before giving up, since the program may have written the line just
        // before it ended.
        if (timer.elapsed() > timeoutMs || process_.state() == QProcess::NotRunning) return log().contains(needle);
        process_.waitForReadyRead(kPollMs);
    }
    return true;
}

std::optional<AccessibleNode> ProgramRun::waitFor(const QString& name, int timeoutMs) {
    return waitForNode([&name](const AccessibleNode& node) { return node.name == name; }, timeoutMs);
}

std::optional<AccessibleNode> ProgramRun::waitForMatching(const QRegularExpression& pattern, int timeoutMs) {
    // Anchors the pattern at both ends, so "Open" does not accept "Open file".
    const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern.pattern()));
    return waitForNode([&whole](const AccessibleNode& node) { return whole.match(node.name).hasMatch(); }, timeoutMs);
}

// Looks at least once while the program runs, so a timeout of 0 is a plain check of the current
// screen. The time limit is tested only after a look has failed.
std::optional<AccessibleNode> ProgramRun::waitForNode(const std::function<bool(const AccessibleNode&)>& wanted,
                                                      int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (process_.state() != QProcess::NotRunning) {
        std::optional<AccessibleNode> found;
        for (const AccessibleNode& node : tree_->showing())
            if (wanted(node)) found = node;
        if (found) return found;
        if (timer.elapsed() >= timeoutMs) break;
        log();
        pause();
    }
    return std::nullopt;
}

std::string ProgramRun::showingNames() {
    QStringList names;
    for (const AccessibleNode& node : tree_->showing())
        if (!node.name.isEmpty()) names << node.name;
    return names.join(QLatin1Char('\n')).toStdString();
}

bool ProgramRun::click(const QString& name, int timeoutMs) {
    std::optional<AccessibleNode> node = waitFor(name, timeoutMs);
    if (!node) return false;
    // A control still moving in (a page sliding in, a layout settling) is clicked once it has stayed
    // put for one look, as a user would click it.
    QElapsedTimer timer;
    timer.start();
    // Compares positions 200 ms apart. A control that is still moving after kRetryMs is clicked
    // where it was last seen.
    while (timer.elapsed() < kRetryMs) {
        pause();
        const std::optional<AccessibleNode> again = waitFor(name, 0);
        if (!again) return false;
        if (again->extents == node->extents) break;
        node = again;
    }
    seat_.click(node->centre());
    return true;
}

bool ProgramRun::clickUntil(const QString& name, const QString& then, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (process_.state() != QProcess::NotRunning && timer.elapsed() <= timeoutMs) {
        // Checked before the click, so that a goal already reached is not clicked away. With the
        // default of 60000 ms and up to 3000 ms for each click, there are about 20 attempts.
        if (waitFor(then, 0)) return true;
        if (const std::optional<AccessibleNode> node = waitFor(name, 0)) seat_.click(node->centre());
        if (waitFor(then, kRetryMs)) return true;
    }
    return false;
}

bool ProgramRun::clickBetween(const QString& left, const QString& right, int timeoutMs) {
    const std::optional<AccessibleNode> a = waitFor(left, timeoutMs);
    const std::optional<AccessibleNode> b = a ? waitFor(right, timeoutMs) : std::nullopt;
    if (!b) return false;
    // The middle of the gap at the height of `left`: a right edge at 100 and a left edge at 180
    // give x = 140. Both objects must share a row, with `left` to the left.
    seat_.click(QPoint((a->extents.right() + b->extents.left()) / 2, a->centre().y()));
    return true;
}

// A program that has ended gives false, so a crash does not pass for an object that went away.
bool ProgramRun::waitUntilGone(const QString& name, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (process_.state() != QProcess::NotRunning && timer.elapsed() <= timeoutMs) {
        bool shows = false;
        for (const AccessibleNode& node : tree_->showing()) shows = shows || node.name == name;
        if (!shows) return true;
        log();
        pause();
    }
    return false;
}

// Only sends the request; endedCleanly() does the waiting.
void ProgramRun::terminate() { process_.terminate(); }

bool ProgramRun::closeWindow() { return seat_.closeWindowOf(process_.processId()); }

QStringList ProgramRun::qmlFaults() {
    QStringList out;
    for (const QString& line : log().split(QLatin1Char('\n')))
        for (const char* marker :
             {"ReferenceError", "TypeError", "Binding loop", "Unable to assign", "Cannot read property"})
            if (line.contains(QLatin1String(marker))) {
                out.append(line);
                // A line with several markers is listed once.
                break;
            }
    return out;
}

bool ProgramRun::endedCleanly(std::string* why, int timeoutMs) {
    const bool ended = process_.waitForFinished(timeoutMs);
    // Collects the last output first, so the message in `why` includes what the program wrote on
    // its way out.
    log();
    const bool clean = ended && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    if (!clean && why) {
        *why = !ended ? std::string("still running")
               : process_.exitStatus() == QProcess::CrashExit
                   ? "ended by a signal (" + std::to_string(process_.exitCode()) + ")"
                   : "exit status " + std::to_string(process_.exitCode());
        *why += "\n" + log_.toStdString();
    }
    return clean;
}

}  // namespace orvel::test
