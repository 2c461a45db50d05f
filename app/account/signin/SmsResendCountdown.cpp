/*
 * Counts the resend delay down with one-second single-shot timers, each tick arming the next until
 * zero. Nothing runs before the first restart(), although seconds already reads 60.
 */
#include "account/signin/SmsResendCountdown.h"

#include "account/signin/SignInTexts.h"

namespace orvel::account {

QString SmsResendCountdown::text() const { return seconds_ > 0 ? resendCountdownText(seconds_) : QString(); }

QString SmsResendCountdown::linkText() const { return uiText(signin_text::sendSms); }

void SmsResendCountdown::restart() {
    seconds_ = kSeconds;
    timer_ = timers_->singleShot(1000, [this] { tick(); });
    emit changed();
}

// Leaves the seconds as they are and emits nothing, so a line stopped at 20 still reads 20 and
// canResend() stays false.
void SmsResendCountdown::stop() { timer_.reset(); }

void SmsResendCountdown::tick() {
    seconds_ = std::max(0, seconds_ - 1);
    if (seconds_ > 0)
        timer_ = timers_->singleShot(1000, [this] { tick(); });
    else
        timer_.reset();
    // Emitted last, so that readers see the new count; at 0 the text turns empty and canResend()
    // true.
    emit changed();
}

}  // namespace orvel::account
