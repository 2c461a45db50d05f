/*
 * Supplies the rows of the calls tab, filters them, and builds the route that a row opens. The
 * list and the missed counter share one filter, so they cannot disagree.
 */
#include "calls/tab/CallHistoryRows.h"

#include <algorithm>

#include "core/navigation/RouteArgs.h"

namespace orvel::calls {

std::vector<CallHistoryRow> sampleCallHistory() {
    return {
        {"c1", false, QStringLiteral("Видео, исходящий · 24 мин"), false, QStringLiteral("Елена Кузнецова"),
         QStringLiteral("lena"), QStringLiteral("Договор до пятницы, оплата пополам"), QStringLiteral("15:00")},
        {"c2", false, QStringLiteral("Пропущенный"), true, QStringLiteral("Мама"), QStringLiteral("mama"), std::nullopt,
         QStringLiteral("12:41")},
        {"c3", true, QStringLiteral("Групповой · 6 человек · 8 мин"), false, QStringLiteral("Смена, бар"),
         QStringLiteral("bar"), std::nullopt, QStringLiteral("вчера")},
        {"c4", false, QStringLiteral("Входящий · 3 мин"), false, QStringLiteral("Олег Петров"), QStringLiteral("oleg"),
         std::nullopt, QStringLiteral("пн")},
        {"c5", false, QStringLiteral("Исходящий · 1 мин"), false, QStringLiteral("Дима Волков"), QStringLiteral("dima"),
         std::nullopt, QStringLiteral("вс")},
    };
}

std::vector<CallHistoryRow> visibleCallRows(bool demo, bool missedOnly) {
    if (!demo) return {};
    std::vector<CallHistoryRow> rows = sampleCallHistory();
    if (missedOnly) std::erase_if(rows, [](const CallHistoryRow& r) { return !r.missed; });
    return rows;
}

// Counts by building the filtered list: only "c2" is missed among the samples, so the
// demonstration gives 1 and otherwise the result is 0.
int missedCallCount(bool demo) { return int(visibleCallRows(demo, true).size()); }

QString callRouteOfRow(const CallHistoryRow& row) {
    CallRoute route;
    route.peer = row.peerId;
    // A group row sets the member list, though empty, and the title. Row "c3" thus gives peer
    // "bar" with its name as title, while a personal row leaves both at their defaults.
    if (row.group) {
        route.members = QStringList();
        route.title = row.name;
    }
    return callRoute(route);
}

}  // namespace orvel::calls
