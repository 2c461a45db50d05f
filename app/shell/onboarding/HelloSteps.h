#pragma once

#include <QString>

#include "core/text/AppStrings.h"

namespace orvel::shell {

// The three onboarding steps: next, back, skip to the last, and the "N из 3" counter.
class HelloSteps {
public:
    static constexpr int kCount = 3;

    int step() const { return step_; }
    bool isFirst() const { return step_ == 0; }
    bool isLast() const { return step_ == kCount - 1; }
    // The top row: a back link after the first step, a skip button before the last.
    bool showsBack() const { return !isFirst(); }
    bool showsSkip() const { return !isLast(); }

    // Each answers whether the step changed.
    bool next();
    bool back();
    bool skip();

    // "2 из 3" / "2 of 3".
    QString counterText(const AppStrings& strings = AppStrings::current()) const;
    // "Шаг 2 из 3" / "Step 2 of 3".
    QString counterLabel(const AppStrings& strings = AppStrings::current()) const;

private:
    int step_ = 0;
};

}  // namespace orvel::shell
