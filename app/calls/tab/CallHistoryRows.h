#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace orvel::calls {

// One line of the calls tab's history.
struct CallHistoryRow {
    QString id;
    bool group = false;
    QString subtitle;
    bool missed = false;
    QString name;
    QString peerId;
    std::optional<QString> note;
    QString timeLabel;
};

// The demonstration's five sample rows (there is no call history of its own).
std::vector<CallHistoryRow> sampleCallHistory();

// The rows shown: the samples only in the demonstration, the missed ones only when asked.
std::vector<CallHistoryRow> visibleCallRows(bool demo, bool missedOnly);
int missedCallCount(bool demo);

// The call route a row opens: the peer only, or for a group the peer, no members and its name.
QString callRouteOfRow(const CallHistoryRow& row);

}  // namespace orvel::calls
