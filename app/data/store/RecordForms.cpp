/*
 * Renders byte arrays as lists of numbers from 0 to 255, in text and JSON; the uchar cast keeps
 * byte 0xFF at 255 where char is signed.
 */
#include "data/store/RecordForms.h"

namespace orvel::data::forms {

QString text(const QByteArray& bytes) {
    QStringList values;
    values.reserve(bytes.size());
    for (char b : bytes) values << QString::number(uchar(b));
    return u'[' + values.join(QStringLiteral(", ")) + u']';
}

nlohmann::ordered_json json(const QByteArray& bytes) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (char b : bytes) out.push_back(int(uchar(b)));
    return out;
}

}  // namespace orvel::data::forms
