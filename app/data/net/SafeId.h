#pragma once

#include <QString>

namespace orvel::data {

// Whether an id from outside may name something in a path or a stored row: [A-Za-z0-9_-] only, from
// `minLength` to 64 characters.
bool isSafeId(const QString& id, qsizetype minLength = 1);

}  // namespace orvel::data
