#pragma once

#include <QByteArrayView>
#include <QString>

namespace orvel::data {

// Decodes UTF-8 strictly: malformed or truncated sequences, overlong forms, surrogates and code points
// above U+10FFFF fail (`ok` false). A leading byte-order mark is kept as U+FEFF.
QString decodeUtf8Strict(QByteArrayView bytes, bool* ok);

}  // namespace orvel::data
