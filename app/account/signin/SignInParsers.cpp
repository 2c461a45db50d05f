/*
 * Turns the JSON answers of the sign-in calls into typed values. Required strings that are missing
 * or empty throw, while optional ones fall back to defaults. parseVerifyOutcome chooses by "next"
 * and hands the body on to parseSession or parseWaitlistTicket.
 */
#include "account/signin/SignInParsers.h"

#include <algorithm>

#include "account/JsonReaders.h"
#include "account/signin/SignInTexts.h"

namespace orvel::account {

using data::ApiException;
using data::badResponseException;
using data::Json;

Session parseSession(const Json& body, const QString& language) {
    const auto access = nonEmptyString(body, "access_token");
    const auto refresh = nonEmptyString(body, "refresh_token");
    if (!access || !refresh) throw badResponseException(language);
    Session session;
    session.accessToken = *access;
    session.refreshToken = *refresh;
    session.userId = nonEmptyString(body, "user_id");
    session.deviceId = nonEmptyString(body, "device_id");
    session.isNew = isJsonTrue(body, "is_new");
    return session;
}

// Throws nothing for missing fields itself: position and hours fall back to 0, which the waitlist
// texts show as a dash and as "soon". Only the exact string "ready" makes the ticket ready.
WaitlistTicket parseWaitlistTicket(const Json& body, const QString& token) {
    WaitlistTicket ticket;
    ticket.waitlistToken = token;
    ticket.position = lenientInt(body, "position", 0);
    ticket.etaHours = lenientInt(body, "eta_hours", 0);
    const Json* status = jsonField(body, "status");
    ticket.ready = status && status->is_string() && status->get<std::string>() == "ready";
    return ticket;
}

PhoneStart parsePhoneStart(const Json& body, const QString& language) {
    const auto challenge = nonEmptyString(body, "challenge_id");
    if (!challenge) throw badResponseException(language);
    PhoneStart start;
    start.challengeId = *challenge;
    // The clamp bounds what the service sends: 2 becomes 4 and 12 becomes 8.
    start.codeLength = std::clamp(lenientInt(body, "code_length", 6), 4, 8);
    const Json* channel = jsonField(body, "channel");
    const bool call = channel && channel->is_string() && channel->get<std::string>() == "call";
    start.channel = call ? QStringLiteral("call") : QStringLiteral("sms");
    return start;
}

SignInOutcome parseVerifyOutcome(const Json& body, const QString& language) {
    const Json* next = jsonField(body, "next");
    // A session answer needs no "next" at all, so its absence is not an error here; parseSession
    // still insists on both tokens.
    if (!next || next->is_null()) return parseSession(body, language);
    if (next->is_string() && next->get<std::string>() == "waitlist") {
        const auto token = nonEmptyString(body, "waitlist_token");
        if (!token) throw badResponseException(language);
        return parseWaitlistTicket(body, *token);
    }
    // Reached by any other string, the empty one included, and by values that are not strings,
    // such as a number.
    throw ApiException(0, QStringLiteral("next_step"), pickText(signin_text::nextStep, language));
}

}  // namespace orvel::account
