/*
 * Shortens text by UTF-16 code units. A negative limit counts as zero, and a limit of 1 on a
 * single emoji gives an empty string.
 */
#include "core/text/TextCut.h"

namespace orvel {

QString cutWhole(const QString& text, qsizetype limit) {
    if (limit < 0) limit = 0;
    if (text.size() <= limit) return text;
    qsizetype cut = limit;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate()) --cut;
    return text.left(cut);
}

}  // namespace orvel
