#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>
#include <algorithm>

namespace orvel::test {

// Qt Quick's own animations (behaviours, transitions, a list's rebound) on a clock the test moves, for
// the life of the object: they advance only in run(), one 16 ms frame at a time.
class AnimationTime : public QAnimationDriver {
public:
    AnimationTime() { install(); }
    ~AnimationTime() override { uninstall(); }

    qint64 elapsed() const override { return elapsedMs_; }
    void run(qint64 ms) {
        for (qint64 done = 0; done < ms; done += 16) {
            elapsedMs_ += std::min<qint64>(16, ms - done);
            advance();
            QCoreApplication::processEvents();
        }
    }

private:
    qint64 elapsedMs_ = 0;
};

}  // namespace orvel::test
