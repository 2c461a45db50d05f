#pragma once

#include <QString>

#include "account/session/Session.h"
#include "account/signin/AuthApi.h"
#include "data/net/ApiBody.h"

namespace orvel::account {

// Readers of the sign-in answers. Missing required fields fail with the bad-response exception in
// `language`.

// Both tokens must be non-empty strings; ids are kept only when they are non-empty strings; isNew
// only for the JSON value true.
Session parseSession(const data::Json& body, const QString& language);
// The ticket of `token` (the token in hand, not one read from the body).
WaitlistTicket parseWaitlistTicket(const data::Json& body, const QString& token);
// "challenge_id" is required; the code length is clamped to 4..8 (6 when absent); any channel but
// "call" is "sms".
PhoneStart parsePhoneStart(const data::Json& body, const QString& language);
// By "next": "waitlist" gives a ticket, absent or null a session, anything else the "next_step" failure.
SignInOutcome parseVerifyOutcome(const data::Json& body, const QString& language);

}  // namespace orvel::account
