/*
 * Maps a location to a screen and the arguments it is opened with. resolve() tries the routes in
 * table order and takes the first match: the shell by the exact root of a branch, the others
 * segment by segment through matchPattern. Path parameters and query items become the page's
 * arguments, and some routes also get screen arguments of their own.
 */
#include "shell/routing/RouteTable.h"

#include "core/navigation/RouteArgs.h"

namespace orvel::shell {

namespace {
constexpr int kLinkComputerPollMs = 2000;
}

RouteTable::RouteTable(QList<RouteDef> routes, QList<ShellBranch> branches)
    : routes_(std::move(routes)), branches_(std::move(branches)) {}

const RouteTable& RouteTable::application() {
    // Built at the first call and shared afterwards. The order of the first list is the order of
    // matching, and routeIndex is a position in it, so inserting a route shifts the index of those
    // after it.
    static const RouteTable table(
        {
            {"/", "WelcomeScreen"},
            {"/login", "SignInScreen"},
            {"/hello", "HelloScreen"},
            {"/link-pc", "LinkComputerScreen"},
            {"/link", "ApproveComputerScreen"},
            {"/welcome", "ProfileNameScreen"},
            {"/invites", "InvitesScreen"},
            {"/devices", "DevicesScreen"},
            {"/cards", "LoyaltyCardsScreen"},
            {"/ondevice", "OnDeviceModelScreen"},
            {"/memory", "MemoryScreen"},
            {"/secretary", "ReceptionistSettingsScreen"},
            {"", "HomeScaffold"},
            {"/chat/:id", "ChatScreen"},
            {"/contacts", "ContactsScreen"},
            {"/profile", "ProfileScreen"},
            {"/settings", "SettingsScreen"},
            {"/bookings", "BookingsScreen"},
            {"/day", "DayPlanPage"},
            {"/health", "HealthDiaryPage"},
            {"/notes", "NotesPage"},
            {"/tasks", "TasksPage"},
            {"/habits", "HabitsPage"},
            {"/money", "MoneyPage"},
            {"/business", "BusinessVerificationScreen"},
            {"/find", "CatalogScreen"},
            {"/call/:peer", "CallScreen"},
        },
        {
            {"/chats", "ChatListTab"},
            {"/feed", "FeedTab"},
            {"/orvel", "AssistantTab"},
            {"/calls", "CallsTab"},
        });
    return table;
}

int RouteTable::branchOfPath(const QString& path) const {
    // Only the exact root counts: "/chats" is branch 0, while "/chats/x" is none and gives -1.
    for (int i = 0; i < branches_.size(); ++i)
        if (branches_[i].root == path) return i;
    return -1;
}

bool RouteTable::matchPattern(const QString& pattern, const Location& location, QMap<QString, QString>& params) const {
    const QStringList want = parseLocation(pattern).segments();
    const QStringList have = location.segments();
    // A parameter stands for exactly one segment, so "/chat/a/b" does not match "/chat/:id".
    if (want.size() != have.size()) return false;
    QMap<QString, QString> found;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i].startsWith(QLatin1Char(':'))) {
            if (have[i].isEmpty()) return false;
            // Decoded after the split into segments, so an encoded slash stays inside its value. A
            // segment that cannot be decoded makes the route not match.
            const auto decoded = percentDecode(have[i]);
            if (!decoded) return false;
            // Drops the colon: ":id" is stored under "id".
            found.insert(want[i].mid(1), *decoded);
        } else if (want[i] != have[i]) {
            return false;
        }
    }
    // Written only on a full match, so a failed attempt leaves the caller's map as it was.
    params = found;
    return true;
}

std::optional<RoutePage> RouteTable::resolve(const QString& location) const {
    const Location parts = parseLocation(location);
    for (int index = 0; index < routes_.size(); ++index) {
        const RouteDef& route = routes_[index];
        RoutePage page;
        page.routeIndex = index;
        page.location = location;
        if (route.isShell()) {
            const int branch = branchOfPath(parts.path);
            // Not a tab root, so the search goes on with the routes after the shell.
            if (branch < 0) continue;
            page.branch = branch;
            page.name = QStringLiteral("shell");
            page.screen = route.screen;
            // The tabs share one route and differ in the branch: "/feed" gives branch 1 with
            // "FeedTab" here. Query items are not copied for a shell page.
            page.screenArguments.insert(QStringLiteral("branchScreen"), branches_[branch].screen);
            return page;
        }
        QMap<QString, QString> params;
        if (!matchPattern(route.pattern, parts, params)) continue;
        // The pattern, not the location, names the page: two different chats both get "/chat/:id".
        page.name = route.pattern;
        page.screen = route.screen;
        for (auto it = params.cbegin(); it != params.cend(); ++it) page.arguments.insert(it.key(), it.value());
        // Added after the path parameters, so a query item with the same key replaces the value in
        // arguments. The chat and call cases below take theirs from params: "/chat/a?id=b" still
        // opens chat "a".
        for (const auto& [key, value] : parts.queryItems()) page.arguments.insert(key, value);

        // These cases compare with the pattern text of the table. If a pattern changes there, it
        // must change here too, or its screen opens without these arguments.
        if (route.pattern == QLatin1String("/link-pc")) {
            page.screenArguments.insert(QStringLiteral("pollIntervalMs"), kLinkComputerPollMs);
        } else if (route.pattern == QLatin1String("/link")) {
            const auto token = linkTokenFromUri(location);
            // Without a token the key is still present, holding an invalid QVariant; "sector"
            // below works the same way.
            page.screenArguments.insert(QStringLiteral("token"), token ? QVariant(*token) : QVariant());
        } else if (route.pattern == QLatin1String("/chat/:id")) {
            const QString id = params.value(QStringLiteral("id"));
            // Replaces the screen named in the table, because the assistant's chat has a screen of
            // its own.
            page.screen = chatScreenFor(id);
            page.screenArguments.insert(QStringLiteral("chatId"), id);
            page.screenArguments.insert(QStringLiteral("key"), id);
            page.screenArguments.insert(QStringLiteral("embedded"), false);
        } else if (route.pattern == QLatin1String("/find")) {
            const auto sector = parts.queryValue(QStringLiteral("sector"));
            page.screenArguments.insert(QStringLiteral("sector"), sector ? QVariant(*sector) : QVariant());
        } else if (route.pattern == QLatin1String("/call/:peer")) {
            page.screenArguments = callRouteArgs(params.value(QStringLiteral("peer")), parts).toVariantMap();
        }
        return page;
    }
    return std::nullopt;
}

QString chatScreenFor(const QString& chatId) {
    return chatId == QLatin1String(kAssistantChatId) ? QStringLiteral("AssistantChatScreen")
                                                     : QStringLiteral("ChatScreen");
}

}  // namespace orvel::shell
