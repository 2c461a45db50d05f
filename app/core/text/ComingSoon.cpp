/*
 * Joins the caller's feature or label to a fixed phrase, English for a table whose language is En
 * and Russian for the other. The label form adds curly quotes in English and guillemets in
 * Russian.
 */
#include "core/text/ComingSoon.h"

namespace orvel {
namespace {
bool english(const AppStrings& strings) { return strings.language() == TextLanguage::En; }
}  // namespace

QString comingSoonText(const QString& feature, const AppStrings& strings) {
    return english(strings) ? feature + QStringLiteral(" is coming in the next version")
                            : feature + QStringLiteral(" — в следующей версии");
}

QString comingSoonQuotedText(const QString& label, const AppStrings& strings) {
    return english(strings) ? QStringLiteral("“") + label + QStringLiteral("” is coming in the next version")
                            : QStringLiteral("«") + label + QStringLiteral("» — в следующей версии");
}

}  // namespace orvel
