/*
 * Builds the sign-in lines that depend on a channel, a number or a time from the fragments in
 * signin_text.
 */
#include "account/signin/SignInTexts.h"

namespace orvel::account {

QString codeHintText(const QString& channel, const QString& phoneDisplay) {
    if (channel == QLatin1String("sms"))
        return uiText(signin_text::smsHintLead) + phoneDisplay + uiText(signin_text::smsHintTail);
    return uiText(signin_text::callHintLead) + phoneDisplay + uiText(signin_text::callHintTail);
}

QString waitlistEtaText(int etaHours) {
    if (etaHours <= 0) return uiText(signin_text::waitSoon);
    if (etaHours < 24) return AppStrings::current().waitHours(etaHours);
    // Rounds up to whole days: 24 hours give 47 / 24 = 1 and 25 give 48 / 24 = 2. The qint64 keeps
    // the addition from overflowing for hours near the int maximum.
    return AppStrings::current().waitDays((qint64(etaHours) + 23) / 24);
}

QString waitlistPositionText(int position) { return position < 1 ? QStringLiteral("—") : QString::number(position); }

QString resendCountdownText(int seconds) {
    return uiText(signin_text::resendLead) + QString::number(seconds) + uiText(signin_text::resendUnit);
}

}  // namespace orvel::account
