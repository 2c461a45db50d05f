#pragma once

#include <QVariantMap>

#include "data/cards/AssistantCard.h"

namespace orvel::data {

// The card as a plain map for views (AssistantCardView): the record's field names, absent optional
// fields left out; lists as lists of maps, srcAt and until as date-times. Actions carry id, text,
// primary, confirm and whether they hold an intent; the intent itself stays with the record.
QVariantMap cardVariant(const AssistantCard& card);

}  // namespace orvel::data
