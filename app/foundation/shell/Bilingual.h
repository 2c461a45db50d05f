#pragma once

#include <QString>

namespace orvel {

// One visible text in both languages.
struct Bilingual {
    const char* ru;
    const char* en;
    QString pick(bool english) const { return QString::fromUtf8(english ? en : ru); }
};

}  // namespace orvel
