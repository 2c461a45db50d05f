#pragma once

#include <QString>
#include <optional>

namespace orvel::account {

// "+7" and the ten national digits of a Russian number typed in any form ("8 (916) 123-45-67",
// "+7 916 1234567", "9161234567"), or none.
std::optional<QString> normalizeRuPhone(const QString& text);

// The display form of a normalised number: "+7 916 123-45-67"; none gives the empty text and any
// text that is not 12 characters long is shown unchanged.
QString formatRuPhone(const std::optional<QString>& number);

}  // namespace orvel::account
