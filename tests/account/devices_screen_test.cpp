/*
 * Checks how linked devices are described and signed out, first as plain rules for a row's glyph
 * and subtitle, then on the devices screen. The server tests store the identity and route the list
 * before show(), because the page fetches the list as it opens. The identity's device id then
 * decides which row is this device and which can be revoked. A sign-out goes from the tap through
 * a confirm dialog to a DELETE request, and its result is read from the snack text, the rows and
 * the number of list fetches.
 */
#include "AccountScreens.h"
#include "account/devices/DevicesModel.h"
#include "core/text/Formatters.h"

namespace orvel::test {
namespace {

using account::LinkedDevice;

TEST(DeviceRows, GlyphsGoByTheExactPlatformName) {
    // The comparison is exact: "windows" gives a monitor, but "Windows" falls through to the
    // mobile glyph like any name not listed.
    const std::pair<const char*, const char*> cases[] = {
        {"web", "globe"},      {"windows", "monitor"}, {"macos", "monitor"}, {"linux", "monitor"},
        {"Windows", "mobile"}, {"ios", "mobile"},      {"", "mobile"},
    };
    for (const auto& [platform, glyph] : cases)
        EXPECT_EQ(account::deviceGlyph(QLatin1String(platform)), QLatin1String(glyph)) << platform;
}

TEST(DeviceRows, LastSeenReadsAsJustNowTodayOrTheListDate) {
    // The current time is passed in, so "today" does not depend on when the test runs.
    const QDateTime now(QDate(2026, 3, 11), QTime(15, 0));
    struct Case {
        const char* name;
        bool primary;
        // None means the device was never seen.
        std::optional<QDateTime> seen;
        QString subtitle;
    };
    const QDateTime twoDaysAgo = now.addDays(-2);
    // Four minutes ago still counts as now, and so does a time one hour ahead, so a fast clock
    // never shows a future time. The main-device label comes first and stands without a separator
    // when there is no time to add.
    const Case cases[] = {
        {"never seen, not main", false, std::nullopt, QString()},
        {"never seen, main", true, std::nullopt, QStringLiteral("основное")},
        {"4 minutes ago", false, now.addSecs(-4 * 60), QStringLiteral("сейчас")},
        {"in the future", false, now.addSecs(3600), QStringLiteral("сейчас")},
        {"earlier today", false, QDateTime(now.date(), QTime(9, 30)), QStringLiteral("сегодня, 09:30")},
        {"two days ago, main", true, twoDaysAgo, QStringLiteral("основное · ") + formatWeekdayShort(twoDaysAgo)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LinkedDevice device{QStringLiteral("d"), QStringLiteral("ios"), QStringLiteral("Phone"), c.primary,
                                  c.seen};
        EXPECT_EQ(account::deviceSubtitle(device, now), c.subtitle);
    }
    // The expected text above uses the same formatter as the code, so this separately makes sure
    // that it gives a day and not a clock time.
    EXPECT_FALSE(formatWeekdayShort(twoDaysAgo).contains(QLatin1Char(':')));
}

class DevicesScreen : public AccountScreens {
protected:
    void signedInAs(const char* deviceId) {
        storeTokens("a", "r");
        storeIdentity("u1", deviceId);
    }
    void answerDevices() {
        route("GET", "/id/v1/devices",
              TestResponse::json(
                  200, {{"data",
                         {{{"device_id", "d1"}, {"platform", "windows"}, {"name", "Work PC"}},
                          {{"device_id", "d2"}, {"platform", "ios"}, {"name", "iPhone"}, {"primary", true}}}}}));
    }
    // Counts only the list path; a DELETE goes to the path of one device and is not included.
    int listFetches() { return int(requestsTo("/id/v1/devices").size()); }
};

TEST_F(DevicesScreen, ThisDeviceIsTheIdentitysAndOnlyOthersCanBeSignedOut) {
    // d2 is second in the list, so it cannot be picked as this device merely by its position.
    signedInAs("d2");
    answerDevices();
    show("DevicesScreen", Mode::server, {}, false, true);
    ASSERT_TRUE(spinUntil([&] { return item("device-d1") != nullptr; }));
    settle();
    EXPECT_TRUE(item("device-d2"));
    EXPECT_FALSE(item("revoke-d2"));
    ASSERT_TRUE(item("revoke-d1"));
    EXPECT_TRUE(windowShows(QStringLiteral("Это устройство")));
    EXPECT_TRUE(windowShows(QStringLiteral("Другие")));
}

TEST_F(DevicesScreen, WithoutAnIdentityTheFirstDeviceStandsForThisOne) {
    show("DevicesScreen", Mode::demo, {}, false, true);
    auto* devices = model<account::DevicesModel>();
    ASSERT_TRUE(devices);
    ASSERT_TRUE(spinUntil([&] { return !devices->thisDevice().isEmpty(); }));
    settle();
    // The id is read from the model, so the test does not depend on the demo data's ids.
    const QString first = devices->thisDevice().value(QStringLiteral("id")).toString();
    EXPECT_TRUE(item(QStringLiteral("device-") + first));
    EXPECT_FALSE(item(QStringLiteral("revoke-") + first));
    EXPECT_EQ(devices->otherDevices().size(), 1);
}

TEST_F(DevicesScreen, OnlyAYesSignsOutAndARefusalIsWorded) {
    signedInAs("d2");
    answerDevices();
    route("DELETE", "/id/v1/devices/d1",
          TestResponse::json(403, {{"error", {{"code", "revoke_not_allowed"}, {"message", "nope"}}}}));
    show("DevicesScreen", Mode::server, {}, false, true);
    ASSERT_TRUE(spinUntil([&] { return item("revoke-d1") != nullptr; }));

    tap("revoke-d1");
    ASSERT_TRUE(item("confirmDialog"));
    EXPECT_EQ(textOf("confirmTitle"), QStringLiteral("Выйти на «Work PC»?"));
    // Two ways of not agreeing are tried, the cancel button and closing the dialog. barrier()
    // comes before the check so that a request already on its way would be seen.
    tap("confirm-cancel");
    tap("revoke-d1");
    dismissTop();
    barrier();
    EXPECT_TRUE(requestsTo("/id/v1/devices/d1").isEmpty()) << "cancel and closing answer no";

    tap("revoke-d1");
    tap("revoke-ok");
    // The refusal's code selects the text; the server's own message, "nope", is not shown.
    ASSERT_TRUE(spinUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(),
              QStringLiteral("Выйти на этом устройстве можно с основного телефона или через сутки после входа."));
    settle();
    EXPECT_TRUE(item("revoke-d1")) << "the device stays, its button back";
    EXPECT_EQ(listFetches(), 1) << "a refusal does not reload";

    // Replaces the refusal for the same path, so this time the sign-out succeeds and the fetch
    // count goes from 1 to 2.
    route("DELETE", "/id/v1/devices/d1", TestResponse::json(200, TestJson::object()));
    tap("revoke-d1");
    tap("revoke-ok");
    EXPECT_TRUE(spinUntil([&] { return listFetches() == 2; })) << "a sign-out fetches the list again";
}

}  // namespace
}  // namespace orvel::test
