// The catalog search screen in a real window: against the test backend, and on the demo twin.

#include <gtest/gtest.h>

#include "CatalogWorld.h"
#include "core/text/AppStrings.h"
#include "social/catalog/CatalogScreenModel.h"
#include "support/NoteCardLook.h"

namespace orvel::social {
namespace {

using orvel::test::RecordedRequest;
using orvel::test::TestJson;
using orvel::test::TestResponse;

constexpr const char* kSearch = "/catalog/v1/biz/search";

// Tests set the search route before opening the screen, because opening it already sends a search.
// That opening search is number 1, so the first tap that searches is waited for as number 2.
class CatalogScreenTest : public test::CatalogWorld {
protected:
    // Counts from the start of the test, not since the last tap.
    int searches() { return int(backend.http().requestsTo(kSearch).size()); }
    // Needs at least one recorded search, so call it after awaitSearch.
    TestJson lastSearch() { return backend.http().requestsTo(kSearch).last().json(); }
    // Waits for the n-th search to have been answered and shown.
    void awaitSearch(int n) {
        // The order of the two waits matters. Just after a tap the waiting sign may not be up yet,
        // so its absence alone could be mistaken for a finished search. A failed ASSERT here
        // leaves only this helper; the calling test carries on.
        ASSERT_TRUE(orvel::test::spinUntil([&] { return searches() >= n; }, 10000));
        ASSERT_TRUE(orvel::test::spinUntil([&] { return !item("catalog-waiting"); }, 10000));
    }
    // A missing chip gives an empty label, so the comparison fails readably instead of following a
    // null pointer.
    QString chipLabel(const QString& name) { return item(name) ? item(name)->property("label").toString() : QString(); }
    QString lineOf(const QString& card) {
        QQuickItem* line = item(QStringLiteral("biz-line"), item(card));
        return line ? line->property("plain").toString() : QStringLiteral("<none>");
    }
};

TEST_F(CatalogScreenTest, TheRouteSectorIsSelectedAndSentAndWithoutItNoSectorGoes) {
    // An empty list is a successful search that found nobody, which is why catalog-empty is
    // expected below and not the failure text.
    backend.http().route("POST", kSearch, TestResponse::json(200, {{"items", TestJson::array()}}));
    start(Mode::server);
    showScreen("CatalogScreen", "screenArguments: ({sector: \"beauty\"})");
    awaitSearch(1);
    EXPECT_EQ(chipLabel("sector-beauty"), QStringLiteral("● Красота"));
    EXPECT_EQ(chipLabel("sector-all"), QStringLiteral("Все"));
    EXPECT_TRUE(item("sector-all")->property("secondary").toBool()) << "an unselected chip is secondary";
    EXPECT_FALSE(item("sector-beauty")->property("secondary").toBool());
    EXPECT_EQ(lastSearch().dump(), R"({"sector":"beauty","text":"","online":false,"gold_only":false,"sort":"best"})");
    // If the sector were applied only after opening, a search without it would go first and the
    // count would be 2.
    EXPECT_EQ(searches(), 1) << "the route's sector is in the first search, not in a second one";
    EXPECT_TRUE(item("catalog-empty"));

    tap("sector-all");
    awaitSearch(2);
    EXPECT_FALSE(lastSearch().contains("sector"));
    EXPECT_EQ(chipLabel("sector-all"), QStringLiteral("● Все"));
}

TEST_F(CatalogScreenTest, SortChipsAreExclusiveAndTappingTheChosenOneReturnsToBest) {
    backend.http().route("POST", kSearch, TestResponse::json(200, {{"items", TestJson::array()}}));
    start(Mode::server);
    showScreen("CatalogScreen");
    awaitSearch(1);
    // Each row gives the chip to tap, the sort the next request must carry, and the chip marked
    // afterwards, with nullptr for none. The second row taps the chosen chip again and falls back
    // to "best"; the fourth moves from near straight to price.
    const struct {
        const char* tap;
        const char* sort;
        const char* selected;
    } steps[] = {{"filter-near", "near", "filter-near"},
                 {"filter-near", "best", nullptr},
                 {"filter-near", "near", "filter-near"},
                 {"filter-price", "price", "filter-price"},
                 {"filter-rating", "rating", "filter-rating"}};
    // Starts at 1 for the opening search. Five taps bring it to 6, and the two filter taps after
    // the loop to 7 and 8.
    int n = 1;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.tap);
        tap(QString::fromLatin1(s.tap));
        awaitSearch(++n);
        EXPECT_EQ(lastSearch()["sort"], s.sort);
        for (const char* chip : {"filter-near", "filter-rating", "filter-price"}) {
            // The null check must come first. Wrapping chip in QByteArray compares the characters;
            // two bare const char* would compare addresses.
            const bool selected = s.selected && QByteArray(chip) == s.selected;
            EXPECT_EQ(chipLabel(QString::fromLatin1(chip)).startsWith(QStringLiteral("● ")), selected) << chip;
        }
    }
    // Unlike the sort chips, these two are independent switches: the request after the second tap
    // must still carry the first one.
    tap("filter-online");
    awaitSearch(++n);
    tap("filter-gold");
    awaitSearch(++n);
    EXPECT_EQ(lastSearch()["online"], true);
    EXPECT_EQ(lastSearch()["gold_only"], true);
    EXPECT_EQ(chipLabel("filter-gold"), QStringLiteral("● Только с золотой галочкой"));
}

TEST_F(CatalogScreenTest, CardsShowTheirBadgeRatingPlacePriceAndSlot) {
    backend.http().route(
        "POST", kSearch,
        TestResponse::json(200, {{"ad", {{"id", "s1"}, {"name", "Студия «Лак»"}, {"sub", "Маникюр"}, {"reviews", 0}}},
                                 {"items",
                                  {{{"id", "a"},
                                    {"name", "Алина"},
                                    {"badge", "gold"},
                                    {"sub", "Маникюр"},
                                    {"rating", 4.9},
                                    {"reviews", 112},
                                    {"distance", "650 м"},
                                    {"price_from", 1800},
                                    {"next_slot", "Сегодня 18:30"}},
                                   7,
                                   {{"id", "b"},
                                    {"name", "Ольга"},
                                    {"badge", "checked"},
                                    {"sub", "Английский"},
                                    {"online", true},
                                    {"distance", "2 км"},
                                    {"rating", 5},
                                    {"reviews", 3}}}}}));
    start(Mode::server);
    showScreen("CatalogScreen");
    awaitSearch(1);
    ASSERT_TRUE(waitFor("biz-s1-ad"));
    EXPECT_EQ(headingOf("biz-s1-ad"), QStringLiteral("Студия «Лак»"));
    EXPECT_EQ(orvel::test::noteCardLookFault(item("biz-a"), QStringLiteral("Алина"), false), QString());
    EXPECT_EQ(noteOf("biz-s1-ad"), QStringLiteral("Реклама"));
    // With zero reviews the line says "новый" in place of a rating and a review count, and parts
    // the reply lacks, such as price and distance, are left out with their separators.
    EXPECT_EQ(lineOf("biz-s1-ad"), QStringLiteral("Маникюр · новый"));
    EXPECT_EQ(noteOf("biz-a"), QStringLiteral("проверен ФНС"));
    const QString slot = QStringLiteral("ближайшее: Сегодня 18:30");
    // The Russian line uses a decimal comma, and the noun follows the count: 112 takes "отзывов",
    // while the 3 of the other card takes "отзыва".
    EXPECT_EQ(lineOf("biz-a"),
              QStringLiteral("Маникюр · ★ 4,9 · 112 отзывов · 650 м · от 1800 ₽ · ") + slot);
    // The check mark is looked for in the text property because the plain one, compared just
    // above, does not contain it.
    EXPECT_TRUE(item("biz-line", item("biz-a"))->property("text").toString().contains(QStringLiteral("✔")));
    // Only the gold badge of the two brings a note; "checked" leaves it empty.
    EXPECT_EQ(noteOf("biz-b"), QString());
    // For an online entry "онлайн" takes the place of the distance, so the "2 км" from the reply
    // does not show. A rating of 5 still gets its decimal, "5,0".
    EXPECT_EQ(lineOf("biz-b"), QStringLiteral("Английский · ★ 5,0 · 3 отзыва · онлайн"));
    auto* model = item("screen")->property("model").value<CatalogScreenModel*>();
    ASSERT_TRUE(model);
    // The ad is a card as well: one ad plus "a" and "b" makes three.
    EXPECT_EQ(model->cards().size(), 3) << "the number among the items is skipped";

    tap("biz-book", item("biz-a"));
    EXPECT_EQ(snackText(), QStringLiteral("Запись к мастеру — в следующей сборке"));
}

TEST_F(CatalogScreenTest, EnglishCardsWordThePriceAndRatingTheirWay) {
    // The current strings are shared by the whole process. They are switched just around the call
    // and put back before the checks, so later tests find Russian again.
    AppStrings::setCurrent(AppStrings::english());
    data::CatalogEntry e;
    e.sub = QStringLiteral("Nails");
    // Shown with one decimal and rounded, so 4.95 becomes "5.0"; cutting it off would give "4.9".
    // The single review checks the singular noun.
    e.rating = 4.95;
    e.reviews = 1;
    e.priceFrom = 1500;
    e.distance = QStringLiteral("1 km");
    e.badge = QStringLiteral("gold");
    const CatalogCardText text = catalogCardText(e);
    AppStrings::setCurrent(AppStrings::russian());
    EXPECT_EQ(text.line, QStringLiteral("Nails · ★ 5.0 · 1 review · 1 km · from ₽1500"));
    EXPECT_EQ(text.note, QStringLiteral("verified by Tax Service"));
    EXPECT_EQ(text.mark, QStringLiteral("gold"));
}

TEST_F(CatalogScreenTest, AFailedSearchSaysSoAndAnyChipSearchesAgain) {
    backend.http().route("POST", kSearch, TestResponse::json(500, {{"error", {{"code", "boom"}}}}));
    start(Mode::server);
    showScreen("CatalogScreen");
    awaitSearch(1);
    ASSERT_TRUE(item("catalog-failed"));
    EXPECT_EQ(textOf("catalog-failed"), QStringLiteral("Не получилось загрузить, попробуйте ещё раз"));

    // The route is replaced before the tap, so the new search meets the good reply. Tapping a chip
    // that is already chosen changes no filter but must still search, since that is how the user
    // retries.
    backend.http().route("POST", kSearch, TestResponse::json(200, {{"items", {{{"id", "a"}, {"name", "Алина"}}}}}));
    tap("sector-all");  // the chip already chosen
    awaitSearch(2);
    EXPECT_TRUE(waitFor("biz-a"));
    EXPECT_FALSE(item("catalog-failed"));

    // The status is 200, yet the numeric id makes the reply unreadable. The failure also has to
    // clear the card left by the previous search.
    backend.http().route("POST", kSearch, TestResponse::json(200, {{"items", {{{"id", 5}}}}}));
    tap("filter-online");
    awaitSearch(3);
    EXPECT_TRUE(item("catalog-failed")) << "a malformed reply is a failure too";
    EXPECT_FALSE(item("biz-a"));
}

TEST_F(CatalogScreenTest, AReplyOvertakenByANewerSearchIsDropped) {
    int asked = 0;
    // The first request is answered with "old" and held back; the second gets "new" at once, so
    // the replies arrive in the opposite order to the requests.
    backend.http().route("POST", kSearch, [&](const RecordedRequest&) {
        TestResponse r = TestResponse::json(200, {{"items", {{{"id", ++asked == 1 ? "old" : "new"}}}}});
        r.holdHead = asked == 1;
        return r;
    });
    start(Mode::server, {countingCatalog()});
    showScreen("CatalogScreen");
    // awaitSearch would time out here, because the waiting sign stays up as long as the first
    // reply is held.
    ASSERT_TRUE(orvel::test::spinUntil([&] { return searches() == 1; }, 10000));
    EXPECT_TRUE(item("catalog-waiting"));
    tap("filter-online");
    ASSERT_TRUE(waitFor("biz-new"));
    backend.http().releaseHeld();
    // Waits until the counting catalog has handed over both results. Without this, the check for
    // "biz-old" could pass merely because the late reply had not arrived yet.
    ASSERT_TRUE(orvel::test::spinUntil([&] { return catalog && catalog->handed() == 2; }, 10000));
    qml.settle();
    EXPECT_FALSE(item("biz-old"));
    EXPECT_TRUE(item("biz-new"));
}

TEST_F(CatalogScreenTest, DemoCatalogFiltersItsSamplesBySectorInEitherLanguage) {
    start(Mode::demo);
    showScreen("CatalogScreen");
    ASSERT_TRUE(waitFor("biz-a"));
    EXPECT_TRUE(item("biz-e"));
    EXPECT_TRUE(item("biz-f"));
    tap("sector-education");
    // Waiting for "biz-a" to vanish comes first, because "biz-e" is on screen before and after the
    // tap and its presence alone proves nothing.
    ASSERT_TRUE(orvel::test::spinUntil([&] { return !item("biz-a"); }));
    EXPECT_TRUE(waitFor("biz-e"));
    EXPECT_FALSE(item("biz-f"));

    AppStrings::setCurrent(AppStrings::english());
    tap("sector-beauty");
    // Results are kept in locals so that Russian is restored before the checks. The sector must
    // still find its samples while the strings are English.
    const bool found = waitFor("biz-a") != nullptr;
    const QString chip = chipLabel("sector-beauty");
    AppStrings::setCurrent(AppStrings::russian());
    EXPECT_TRUE(found);
    EXPECT_EQ(chip, QStringLiteral("● Beauty"));
    EXPECT_FALSE(item("biz-e"));
    // No sample belongs to this sector, so the demo shows the empty text.
    tap("sector-auto");
    EXPECT_TRUE(waitFor("catalog-empty"));
    EXPECT_EQ(textOf("catalog-empty"), QStringLiteral("Пока никого рядом. Попробуйте «Онлайн»."));
}

// The catalog's cards, the checked badge among them, stay inside the column on a wide and a narrow
// window.
TEST_F(CatalogScreenTest, TheCardsStayInsideTheColumnWideAndNarrow) {
    for (const QSize size : {QSize(1400, 900), QSize(700, 900)}) {
        SCOPED_TRACE(size.width());
        // Each size gets a freshly started screen: the old window is closed and its scope dropped
        // before start runs again.
        qml.close();
        scope.reset();
        start(Mode::demo);
        showScreen("CatalogScreen", {}, size);
        ASSERT_TRUE(waitFor("biz-a"));
        // Comparing with an empty list, instead of asking isEmpty, prints whatever sticks out when
        // the check fails.
        EXPECT_EQ(pastTheColumn(), QStringList());
    }
}

}  // namespace
}  // namespace orvel::social
