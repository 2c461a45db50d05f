// Call signals, records, tickets, receptionist settings and the call route, as they go on the wire.

#include <gtest/gtest.h>

#include "calls/secretary/SecretarySettings.h"
#include "calls/wire/CallSignal.h"
#include "calls/wire/CallTicket.h"
#include "calls/wire/CallWireErrors.h"
#include "core/navigation/Location.h"
#include "core/navigation/RouteArgs.h"

namespace orvel::calls {
namespace {

using Json = nlohmann::ordered_json;

// Holds just the five required keys. Tests take a fresh copy and add or erase keys, so each
// failure comes from one change.
Json record() {
    return Json::parse(R"({"call_id":"c-1","room":"r","kind":"video","conversation_id":"dm:a:b","created_by":"a"})");
}

// The JSON type keeps keys in the order they were inserted, so comparing the dumped text also
// checks the order in which they are written. A sorted JSON type would hide a change of order.
TEST(CallSignalJson, AnInviteKeepsItsKeyOrderAndACancelHasNoKind) {
    const Json invite =
        callSignalToJson({QStringLiteral("invite"), QStringLiteral("c-1"), QStringLiteral("dm:a:b"), CallKind::video});
    EXPECT_EQ(invite.dump(),
              R"({"t":"call","type":"invite","call_id":"c-1","conversation_id":"dm:a:b","kind":"video"})");
    const Json cancel =
        callSignalToJson({QStringLiteral("cancel"), QStringLiteral("c-1"), QStringLiteral("dm:a:b"), std::nullopt});
    // A missing kind leaves the key out altogether instead of writing null.
    EXPECT_EQ(cancel.dump(), R"({"t":"call","type":"cancel","call_id":"c-1","conversation_id":"dm:a:b"})");
    EXPECT_EQ(parseCallSignal(invite).kind, CallKind::video);
    EXPECT_EQ(parseCallSignal(cancel),
              (CallSignal{QStringLiteral("cancel"), QStringLiteral("c-1"), QStringLiteral("dm:a:b"), std::nullopt}));
}

TEST(CallSignalJson, PayloadsThatAreNoSignalFailWithTheirError) {
    struct Case {
        const char* json;
        const char* message;  // empty: a type error
    };
    // The first group fails with a CallFormatError and its message, the last three with a
    // CallTypeError. The secretary_card case has no call_id either, yet is reported as no call
    // signal, so t and type are judged before the other fields.
    const Case cases[] = {
        {R"({"t":"call","type":"ring","call_id":"c","conversation_id":"x"})", "not a call signal"},
        {R"({"type":"invite","call_id":"c","conversation_id":"x"})", "not a call signal"},
        {R"({"t":"secretary_card","type":"invite"})", "not a call signal"},
        {R"({"t":"call","type":"invite","call_id":"c","conversation_id":"x","kind":"screen"})", "call kind: screen"},
        {R"({"t":"call","type":"invite","call_id":7,"conversation_id":"x"})", ""},
        {R"({"t":"call","type":"busy","call_id":"c"})", ""},
        {R"({"t":"call","type":"invite","call_id":"c","conversation_id":"x","kind":3})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        if (*c.message) {
            try {
                parseCallSignal(Json::parse(c.json));
                // Reached only when the parser returns. An exception of another type is not caught
                // here and fails the test by itself.
                ADD_FAILURE() << "accepted";
            } catch (const CallFormatError& e) {
                EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            }
        } else {
            EXPECT_THROW(parseCallSignal(Json::parse(c.json)), CallTypeError);
        }
    }
    // A null kind counts as absent, unlike the number 3, which is a type error, and the unknown
    // word "screen", which is a format error.
    Json nullKind = Json::parse(R"({"t":"call","type":"invite","call_id":"c","conversation_id":"x","kind":null})");
    EXPECT_FALSE(parseCallSignal(nullKind).kind);
}

TEST(CallRecordJson, MissingOptionalKeysReadAsTheirDefaultsAndRequiredOnesFail) {
    const CallRecord plain = parseCallRecord(record());
    EXPECT_EQ(plain.mode, QStringLiteral("ring"));
    EXPECT_TRUE(plain.members.isEmpty());
    EXPECT_FALSE(plain.ended);
    EXPECT_EQ(plain.kind, CallKind::video);
    for (const char* key : {"call_id", "room", "kind", "conversation_id", "created_by"}) {
        // A new copy for every key, so that exactly one is missing at a time.
        Json without = record();
        without.erase(key);
        EXPECT_THROW(parseCallRecord(without), CallTypeError) << key;
    }
    Json mistyped = record();
    // One wrong element fails the whole record; the list is not shortened to its valid entries.
    mistyped["members"] = Json::array({"a", 2});
    EXPECT_THROW(parseCallRecord(mistyped), CallTypeError);
}

TEST(CallTicketJson, SecretarySettingsAreReadOnlyFromAnObjectAndTheTokenNeverPrints) {
    Json ticket = record();
    ticket["livekit_url"] = "wss://media.test";
    ticket["token"] = "very-secret";
    ticket["identity"] = "a";
    // A string, an array and null are all taken as no settings, and the ticket itself still reads.
    // The call must not fail over this optional part.
    for (Json notAnObject : {Json("dnd"), Json::array({"dnd"}), Json(nullptr)}) {
        ticket["secretary"] = notAnObject;
        EXPECT_FALSE(parseCallTicket(ticket).secretary);
    }
    ticket["secretary"] = Json::parse(R"({"modes":["dnd"],"after_sec":30})");
    const CallTicket read = parseCallTicket(ticket);
    ASSERT_TRUE(read.secretary);
    EXPECT_TRUE(read.secretary->modes.contains(SecretaryMode::dnd));
    // The text form holds the call id and nothing else, so printing a ticket, for example to a
    // log, does not give away its token.
    EXPECT_EQ(read.toString(), QStringLiteral("CallTicket(c-1)"));
    EXPECT_FALSE(read.toString().contains(QStringLiteral("secret")));
    // Unlike secretary, identity is required.
    ticket.erase("identity");
    EXPECT_THROW(parseCallTicket(ticket), CallTypeError);
}

TEST(SecretarySettingsJson, ReadingSkipsUnknownModesAndHoldsTheDelayInRange) {
    // An unknown mode is dropped and the known one kept, a transcript that is no boolean reads as
    // false, and the absent delay becomes 20.
    const SecretarySettings odd =
        parseSecretarySettings(Json::parse(R"({"modes":["dnd","sometimes"],"transcript":"yes"})"));
    EXPECT_EQ(odd.modes, (SecretaryModes{SecretaryMode::dnd}));
    EXPECT_EQ(odd.afterSec, 20);
    EXPECT_FALSE(odd.transcript);
    struct Delay {
        const char* json;
        int afterSec;
    };
    // Fractions are cut, so 12.9 gives 12, and a negative delay falls back to the default 20, not
    // to 0, which is itself a valid value. 1e300 ends at the maximum; it does not fit an int, so
    // it has to be limited before it is converted.
    for (const Delay& d :
         {Delay{R"({"after_sec":12.9})", 12}, Delay{R"({"after_sec":1e300})", SecretarySettings::kMaxAfterSec},
          Delay{R"({"after_sec":-5})", 20}, Delay{R"({"after_sec":0})", 0}, Delay{R"({"after_sec":null})", 20}})
        EXPECT_EQ(parseSecretarySettings(Json::parse(d.json)).afterSec, d.afterSec) << d.json;
    // Wrong types in these keys fail the whole read, in contrast to the lenient transcript and the
    // null delay above.
    for (const char* bad : {R"({"modes":"dnd"})", R"({"after_sec":"20"})", R"({"greeting":5})", R"({"owner_name":[]})"})
        EXPECT_THROW(parseSecretarySettings(Json::parse(bad)), CallTypeError) << bad;
}

TEST(SecretarySettingsJson, WritingLeavesOutEmptyTextsAndKeepsTheModesOrder) {
    EXPECT_EQ(secretarySettingsToJson({}).dump(), R"({"modes":[],"after_sec":20,"transcript":false})");
    SecretarySettings full;
    // Listed here in another order than the expected output, which shows that writing follows a
    // fixed order of modes and not the order they were given in.
    full.modes = {SecretaryMode::busy, SecretaryMode::dnd, SecretaryMode::noAnswer};
    full.afterSec = 30;
    full.greeting = QStringLiteral("Я на встрече");
    full.ownerName = QStringLiteral("Аня");
    full.transcript = true;
    const Json written = secretarySettingsToJson(full);
    EXPECT_EQ(
        written.dump(),
        R"({"modes":["dnd","no_answer","busy"],"after_sec":30,"greeting":"Я на встрече","owner_name":"Аня","transcript":true})");
    EXPECT_EQ(parseSecretarySettings(written), full);
    // An empty greeting in the change has to replace the stored text; it must not be mistaken for
    // a field left unchanged.
    EXPECT_EQ(copySecretarySettings(
                  full,
                  SecretarySettingsChange{
                      .modes = {}, .afterSec = {}, .greeting = QString(), .ownerName = {}, .transcript = {}})
                  .greeting,
              QString());
}

TEST(CallRouteText, TheRouteEncodesThePeerAndReadsBack) {
    const QString route =
        callRoute({QStringLiteral("a b"), QStringLiteral("dm:a b:c"), false, true, std::nullopt, std::nullopt});
    // Colons and spaces are percent-encoded, so "dm:a b:c" becomes dm%3Aa%20b%3Ac. The false video
    // flag and the absent members and title leave no key behind.
    EXPECT_EQ(route, QStringLiteral("/call/a%20b?chat=dm%3Aa%20b%3Ac&in=1"));
    // The peer is handed over already decoded, separately from the location that supplies the
    // query.
    const CallRouteArgs args = callRouteArgs(QStringLiteral("a b"), parseLocation(route));
    EXPECT_EQ(args.chat, QStringLiteral("dm:a b:c"));
    EXPECT_TRUE(args.incoming);
    EXPECT_FALSE(args.video);
    EXPECT_FALSE(args.members);
    // The empty member list is not the same as none: it has to survive the trip as a present but
    // empty list, whereas the route above reads back without members.
    const QString group =
        callRoute({QStringLiteral("bar"), std::nullopt, true, false, QStringList(), QStringLiteral("Смена, бар")});
    const CallRouteArgs groupArgs = callRouteArgs(QStringLiteral("bar"), parseLocation(group));
    ASSERT_TRUE(groupArgs.members);
    EXPECT_TRUE(groupArgs.members->isEmpty());
    EXPECT_TRUE(groupArgs.video);
    EXPECT_EQ(groupArgs.title, QStringLiteral("Смена, бар"));
}

}  // namespace
}  // namespace orvel::calls
