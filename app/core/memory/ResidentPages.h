#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace orvel {

class TimerFactory;
class TimerHandle;

// Unmaps the resident pages of the read-only mappings of files under `folder` (a program's own
// code and constant data) that hold no page of their own: the next access maps them again from the
// file's cached pages. Mappings written to (relocated data, a debugger's breakpoints) are left alone.
// Answers the resident bytes released.
qint64 releaseReadOnlyPages(const QString& folder);

// Once the program has settled (no `settle()` for kQuietMs), releases the read-only pages of its own
// files that its start-up and its last change of screen touched. The screen on show maps the pages it
// needs again as it draws.
class SettledPageRelease {
public:
    SettledPageRelease(TimerFactory& timers, QString folder);
    ~SettledPageRelease();

    void settle();
    static constexpr qint64 kQuietMs = 3000;

private:
    void release();

    TimerFactory& timers_;
    QString folder_;
    std::unique_ptr<TimerHandle> pending_;
};

}  // namespace orvel
