// The live catalog client against the test backend: the search request and its reading, the plans
// query, and how verification replies and failures come back.

#include <gtest/gtest.h>

#include "NetFixture.h"
#include "social/catalog/CatalogReaders.h"
#include "social/catalog/HttpCatalogApi.h"

namespace orvel::social {
namespace {

using orvel::test::TestResponse;

// Members are built in declaration order, and the initializer of api asks both backend and kit for
// something, so those two must stay declared above it. Destruction runs the other way round, so
// api goes while the backend still exists.
class CatalogApiTest : public ::testing::Test {
protected:
    orvel::test::TestBackend backend;
    orvel::test::ClientKit kit;
    HttpCatalogApi api{std::shared_ptr<data::ApiClient>(kit.client(backend.httpsOrigin()))};
    // Sets the canned reply for one method and path. Calling it again for the same pair replaces
    // the earlier reply, which lets one test walk through several replies in turn.
    void answer(const QByteArray& method, const QByteArray& path, TestResponse response) {
        backend.http().route(method, path, std::move(response));
    }
};

TEST_F(CatalogApiTest, SearchSendsItsKeysInOrderAndReadsTheAdAndObjectItems) {
    // The reply is deliberately uneven: fractions where whole numbers are read, text where a
    // boolean is read, and a bare 7 between two objects. The 7 is skipped, so two items remain and
    // "b" becomes items[1].
    answer("POST", "/catalog/v1/biz/search",
           TestResponse::json(200, {{"ad", {{"id", "ad1"}, {"name", "Студия"}, {"ad", true}}},
                                    {"items",
                                     {{{"id", "a"},
                                       {"name", "Алина"},
                                       {"badge", "gold"},
                                       {"rating", 4.9},
                                       {"reviews", 112.8},
                                       {"price_from", 1800.5},
                                       {"online", "yes"}},
                                      7,
                                      {{"id", "b"}}}}}));
    const data::CatalogSearchResult r =
        orvel::test::awaitTask(api.searchCatalog(QStringLiteral("beauty"), QString(), true, false, "near"));
    ASSERT_TRUE(r.ad);
    EXPECT_TRUE(r.ad->ad);
    ASSERT_EQ(r.items.size(), 2u);
    // Fractions are cut off, not rounded: 112.8 reads as 112, where rounding would give 113.
    EXPECT_EQ(r.items[0].reviews, 112);
    EXPECT_EQ(r.items[0].priceFrom, 1800);
    EXPECT_FALSE(r.items[0].online) << "only true is true";
    EXPECT_EQ(r.items[1].name, QString());
    const auto sent = backend.http().requestsTo("/catalog/v1/biz/search");
    ASSERT_EQ(sent.size(), 1);
    // Comparing the raw text, not parsed JSON, pins the key order as well as the values. It also
    // shows that an empty search text is still sent as "".
    EXPECT_EQ(sent[0].body.toStdString(),
              R"({"sector":"beauty","text":"","online":true,"gold_only":false,"sort":"near"})");

    orvel::test::awaitTask(api.searchCatalog(std::nullopt, QString(), false, true, "best"));
    // An absent sector leaves its key out altogether; it is not sent as null or as an empty
    // string.
    EXPECT_FALSE(backend.http().requestsTo("/catalog/v1/biz/search").last().json().contains("sector"));
}

TEST_F(CatalogApiTest, AValueOfTheWrongTypeFailsTheWholeReply) {
    // An item that is no object is skipped, but an object whose id is the number 5 makes the whole
    // reply fail.
    answer("POST", "/catalog/v1/biz/search", TestResponse::json(200, {{"items", {{{"id", 5}}}}}));
    EXPECT_THROW(orvel::test::awaitTask(api.searchCatalog(std::nullopt, QString(), false, false, "best")),
                 CatalogFormatError);
    // At the top level the reader is more lenient: a null list reads as no items, and an ad that
    // is text reads as no ad.
    answer("POST", "/catalog/v1/biz/search", TestResponse::json(200, {{"items", nullptr}, {"ad", "x"}}));
    const data::CatalogSearchResult empty =
        orvel::test::awaitTask(api.searchCatalog(std::nullopt, QString(), false, false, "best"));
    EXPECT_FALSE(empty.ad);
    EXPECT_TRUE(empty.items.empty());
}

TEST_F(CatalogApiTest, PlansAskBySectorAndFormAndRecommendLiteByDefault) {
    answer("GET", "/catalog/v1/biz/plans",
           TestResponse::json(
               200, {{"plans",
                      {{{"key", "lite"}, {"title", "Лайт"}, {"month_rub", 590.9}, {"includes", {"a", 3}}}, "junk"}}}));
    // The "junk" entry is dropped, leaving one plan. Inside it 590.9 becomes 590 and the number 3
    // in includes becomes the text "3". The reply names no recommended plan, so "lite" is the
    // fallback.
    const data::PlanOffer offer = orvel::test::awaitTask(api.fetchBizPlans(QStringLiteral("beauty"), std::nullopt));
    ASSERT_EQ(offer.plans.size(), 1u);
    EXPECT_EQ(offer.plans[0].monthRub, 590);
    EXPECT_EQ(offer.plans[0].includes, (QStringList{"a", "3"}));
    EXPECT_EQ(offer.recommended, QStringLiteral("lite"));
    // The form was nullopt, so only the sector appears in the query; with both absent there is no
    // query at all.
    EXPECT_EQ(backend.http().requestsTo("/catalog/v1/biz/plans").last().query, QByteArray("sector=beauty"));
    orvel::test::awaitTask(api.fetchBizPlans(std::nullopt, std::nullopt));
    EXPECT_TRUE(backend.http().requestsTo("/catalog/v1/biz/plans").last().query.isEmpty());
}

TEST_F(CatalogApiTest, VerificationStepsPostTheirBodiesAndReadTheWholeState) {
    // The wildcard gives each of the verify steps below the same state, so only the first result
    // is examined. The candidate 1 is skipped, and an org that is text reads as no org.
    answer("POST", "/catalog/v1/biz/verify/*",
           TestResponse::json(200, {{"step", "choose_org"},
                                    {"inn", "7701234567"},
                                    {"candidates", {{{"id", "c1"}, {"form", "ooo"}, {"active", true}}, 1}},
                                    {"org", "none"}}));
    data::BizVerification v = orvel::test::awaitTask(api.submitInn(QStringLiteral("7701234567")));
    EXPECT_EQ(v.step, QStringLiteral("choose_org"));
    ASSERT_EQ(v.candidates.size(), 1u);
    // The candidate in the reply carries no source, so this value is the reader's default.
    EXPECT_EQ(v.candidates[0].source, QStringLiteral("ФНС"));
    EXPECT_FALSE(v.org);
    orvel::test::awaitTask(api.chooseOrg(QStringLiteral("c1")));
    orvel::test::awaitTask(api.confirmPerson());
    // The missing value goes out as an empty okved, not as an absent key. Neither the leading
    // false nor the label "Красота" appears in the body.
    orvel::test::awaitTask(api.submitActivity(
        {false, std::nullopt, QStringLiteral("beauty"), QStringLiteral("Красота")}, QStringLiteral("Л-1")));
    QStringList bodies;
    // Every recorded request is listed, not just the expected paths, so an extra request or a
    // changed order breaks the comparison too.
    for (const auto& r : backend.http().requests()) bodies << QString::fromUtf8(r.path + " " + r.body);
    EXPECT_EQ(bodies,
              (QStringList{R"(/catalog/v1/biz/verify/inn {"inn":"7701234567"})",
                           R"(/catalog/v1/biz/verify/org {"org_id":"c1"})", R"(/catalog/v1/biz/verify/confirm {})",
                           R"(/catalog/v1/biz/verify/activity {"okved":"","sector":"beauty","license":"Л-1"})"}));
}

TEST_F(CatalogApiTest, AServiceRefusalIsAVerificationErrorAndAMalformedStateIsNot) {
    answer("POST", "/catalog/v1/biz/verify/inn",
           TestResponse::json(422, {{"error", {{"code", "inn_invalid"}, {"message", "ИНН не найден в ФНС"}}}}));
    // A plain try block is used because the message has to be inspected: the service's own wording
    // must reach the caller unchanged.
    try {
        orvel::test::awaitTask(api.submitInn(QStringLiteral("12345")));
        ADD_FAILURE() << "no failure";
    } catch (const data::VerificationError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("ИНН не найден в ФНС"));
    }
    // Here the status is 200 but plan is a number, so the failure is about format and must not
    // look like a refusal by the service.
    answer("GET", "/catalog/v1/biz/verify", TestResponse::json(200, {{"step", "done"}, {"plan", 2}}));
    EXPECT_THROW(orvel::test::awaitTask(api.fetchVerification()), CatalogFormatError);
}

}  // namespace
}  // namespace orvel::social
