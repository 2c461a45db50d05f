#pragma once

#include <QString>

namespace orvel::ondevice {

// The JSON grammar (GBNF, start rule "root") for every caller that wants the model to answer with
// one JSON object: generation ends at the closing brace of the first complete object.
const QString& jsonObjectGrammar();

}  // namespace orvel::ondevice
