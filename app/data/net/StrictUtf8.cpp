/*
 * Decodes a complete text in one call; Stateless makes a sequence cut off at the end an error
 * instead of held-back input.
 */
#include "data/net/StrictUtf8.h"

#include <QStringDecoder>

namespace orvel::data {

QString decodeUtf8Strict(QByteArrayView bytes, bool* ok) {
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    *ok = !decoder.hasError();
    return text;
}

}  // namespace orvel::data
