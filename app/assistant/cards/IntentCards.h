#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "data/cards/AssistantCard.h"

namespace orvel::assistant {

// The label of a date slot: "today" (or none), "tomorrow", "weekday:<mon..sun>" or an ISO-8601 date
// shown as its day and month; anything else reads "Дата" / "Date".
QString dateWord(const std::optional<QString>& date);

// The confirmation card of an intent map whose "intent" is a string: a title, the slots a booking,
// reminder or message shows, and one action "send" that runs the intent after its confirm question.
data::AssistantCard cardFromIntent(const nlohmann::ordered_json& intent, const std::optional<QString>& confirmId,
                                   const std::optional<QString>& bodyText);

// The card of the service's red flag: call the number in "call" (112 when absent).
data::AssistantCard emergencyCard(const nlohmann::ordered_json& data);

}  // namespace orvel::assistant
