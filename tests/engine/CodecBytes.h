#pragma once

#include <QByteArray>
#include <initializer_list>

namespace orvel::engine::test {

// Bytes written as numbers: B({0x07, 0x01, 'a'}).
inline QByteArray B(std::initializer_list<int> bytes) {
    QByteArray out;
    for (int b : bytes) out.append(static_cast<char>(b));
    return out;
}

inline QByteArray repeated(char c, qsizetype n) { return QByteArray(n, c); }

}  // namespace orvel::engine::test
