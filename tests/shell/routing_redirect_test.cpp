/*
 * Checks the redirect rules that decide where a user ends up for a given session state. The first
 * part is a table of locations against session states, expanded into one test per cell and run on
 * the plain redirect function. The second part covers the composed application redirect, which
 * applies the session rule first and then the memory screen rule, reading its inputs afresh on
 * each run.
 */
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

#include "shell/routing/AppRouter.h"
#include "shell/routing/Redirect.h"

namespace orvel::shell {
namespace {

// Session state x location: every cell is the location a user ends on after one redirect run.
struct Column {
    // Becomes the start of the generated test name, so it must stay unique and limited to letters
    // and digits.
    const char* name;
    AuthState state;
    bool onboarded;
};
// The order here is the column order of kRows; a state added or moved needs the same change in the
// expected array of each row.
const Column kColumns[] = {
    {"restoring", AuthState::starting(), false},          {"signedOut", AuthState::phoneStep(), false},
    {"signedOutOnboarded", AuthState::phoneStep(), true}, {"newAccount", AuthState::signedIn(true), false},
    {"signedIn", AuthState::signedIn(false), true},       {"storeLocked", AuthState::storeLocked(), true},
};

struct Row {
    const char* location;
    const char* expected[6];  // per column; "" means stay
};
// For example, a signed-out user who has not onboarded may stay on /link-pc, but /link-pc/ with
// its trailing slash is sent to /hello.
const Row kRows[] = {
    //  location       restoring  signedOut  onboarded   new         signedIn  storeLocked
    {"/", {"", "/hello", "/login", "/welcome", "/chats", "/login"}},
    {"/login", {"/", "/hello", "", "/welcome", "/chats", ""}},
    {"/hello", {"/", "", "/login", "/welcome", "", "/login"}},
    {"/link-pc", {"/", "", "", "/welcome", "/chats", "/login"}},
    {"/link", {"/", "/hello", "/login", "/welcome", "", "/login"}},
    {"/welcome", {"/", "/hello", "/login", "", "/chats", "/login"}},
    {"/chats", {"/", "/hello", "/login", "/welcome", "", "/login"}},
    {"/chat/x", {"/", "/hello", "/login", "/welcome", "", "/login"}},
    {"/settings", {"/", "/hello", "/login", "/welcome", "", "/login"}},
    // Exact, case-sensitive comparison: these are not the fixed paths.
    {"/Login", {"/", "/hello", "/login", "/welcome", "", "/login"}},
    {"/link-pc/", {"/", "/hello", "/login", "/welcome", "", "/login"}},
};

// Holds indexes rather than the row and column themselves, so the name generator can look up both.
struct Cell {
    int row;
    int column;
};

class RedirectTable : public ::testing::TestWithParam<Cell> {};

TEST_P(RedirectTable, LeadsWhereTheTableSays) {
    const Row& row = kRows[GetParam().row];
    const Column& column = kColumns[GetParam().column];
    const std::optional<QString> result =
        redirectBySession(column.state, QString::fromUtf8(row.location), column.onboarded);
    const QString expected = QString::fromUtf8(row.expected[GetParam().column]);
    // The message after the check is evaluated only when the check fails, that is when result
    // holds a value, so dereferencing it there is valid.
    if (expected.isEmpty())
        EXPECT_FALSE(result.has_value()) << "got " << result->toStdString();
    else
        EXPECT_EQ(result.value_or(QStringLiteral("<stay>")), expected);
}

// The full product, 11 rows by 6 columns, gives 66 cells and grows with the tables.
std::vector<Cell> allCells() {
    std::vector<Cell> cells;
    for (int r = 0; r < int(std::size(kRows)); ++r)
        for (int c = 0; c < int(std::size(kColumns)); ++c) cells.push_back({r, c});
    return cells;
}

INSTANTIATE_TEST_SUITE_P(SessionByLocation, RedirectTable, ::testing::ValuesIn(allCells()),
                         [](const ::testing::TestParamInfo<Cell>& info) {
                             // Test names allow no slashes or hyphens, so those become
                             // underscores, and the row index keeps names apart if two locations
                             // end up alike. Row 3 for signedOut gives "signedOut__link_pc_3".
                             std::string name = std::string(kColumns[info.param.column].name) + "_";
                             for (const char c : std::string(kRows[info.param.row].location))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name + "_" + std::to_string(info.param.row);
                         });

TEST(AppRedirect, MemoryLeadsToSettingsWhileDisabledAndSessionRunsFirst) {
    SessionRefreshSignal session(AuthState::signedIn());
    FlagNotifier memory(false);
    // Changes made to session and memory after this call still take effect, so the redirect works
    // on the live objects and they must outlive it.
    const auto redirect = appRedirect(
        session, [] { return true; }, memory);
    EXPECT_EQ(redirect(parseLocation("/memory")), QStringLiteral("/settings"));
    memory.setValue(true);
    EXPECT_FALSE(redirect(parseLocation("/memory")).has_value());
    // The global redirect decides first: a signed-out user never reaches the memory rule.
    session.setValue(AuthState::phoneStep());
    EXPECT_EQ(redirect(parseLocation("/memory?x=1")), QStringLiteral("/login"));
}

TEST(AppRedirect, ReadsOnboardedAtEachRunAndComparesPathWithoutQueryOrFragment) {
    SessionRefreshSignal session(AuthState::phoneStep());
    bool onboarded = false;
    FlagNotifier memory(false);
    const auto redirect = appRedirect(
        session, [&] { return onboarded; }, memory);
    // Compared by path alone this is /hello, where a user who has not onboarded may stay.
    EXPECT_FALSE(redirect(parseLocation("/hello?from=x#y")).has_value());
    onboarded = true;
    EXPECT_EQ(redirect(parseLocation("/hello")), QStringLiteral("/login"));
    EXPECT_FALSE(redirect(parseLocation("/link-pc#frag")).has_value());
}

// The switch is shared by the whole process, so this holds only while no earlier test in the same
// run leaves it on.
TEST(AppRedirect, TheProcessWideMemorySwitchStartsOff) { EXPECT_FALSE(memoryScreenEnabled().value()); }

}  // namespace
}  // namespace orvel::shell
