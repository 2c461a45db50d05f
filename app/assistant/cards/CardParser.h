#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "data/cards/AssistantCard.h"

namespace orvel::assistant {

// Reads card JSON version 2. Values of the wrong type fall back to their defaults and items that lack
// a required field are skipped; only a "v" other than the number 2 or a missing title gives no card.
std::optional<data::AssistantCard> parseAssistantCard(const nlohmann::ordered_json& json);

}  // namespace orvel::assistant
