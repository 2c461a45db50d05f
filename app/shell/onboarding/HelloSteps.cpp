/*
 * Keeps a step index between 0 and kCount - 1 and builds the counter texts from it. A move that
 * would leave the range changes nothing and answers false.
 */
#include "shell/onboarding/HelloSteps.h"

#include "shell/onboarding/OnboardingTexts.h"

namespace orvel::shell {

bool HelloSteps::next() {
    if (isLast()) return false;
    ++step_;
    return true;
}

bool HelloSteps::back() {
    if (isFirst()) return false;
    --step_;
    return true;
}

bool HelloSteps::skip() {
    if (isLast()) return false;
    step_ = kCount - 1;
    return true;
}

QString HelloSteps::counterText(const AppStrings& strings) const {
    // step_ counts from 0, so step_ 1 is shown as 2.
    return QString::number(step_ + 1) + strings.pick(onboarding_texts::counterOf) + QString::number(kCount);
}

QString HelloSteps::counterLabel(const AppStrings& strings) const {
    return strings.pick(onboarding_texts::counterStep) + counterText(strings);
}

}  // namespace orvel::shell
