#pragma once

#include <QString>
#include <QVariantMap>

#include "core/text/AppStrings.h"

namespace orvel::design::kittext {

// The kit's own texts, in the language of the given table (the app's current one by default).
QString backLinkLabel(const QString& place, const AppStrings& strings = AppStrings::current());
QString selectedTick(const AppStrings& strings = AppStrings::current());
QString refreshFailed(const AppStrings& strings = AppStrings::current());
// The verified mark's accessibility label: a verified business or a confirmed identity.
QString verifiedBadge(bool business, const AppStrings& strings = AppStrings::current());
// The texts kit components show by key ("search", "offlineTitle", "offlineBody", "offlineRetry");
// an unknown key gives an empty text.
QString byKey(const QString& key);
QVariantMap all();

}  // namespace orvel::design::kittext
