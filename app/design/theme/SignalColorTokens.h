#pragma once

#include <QColor>
#include <QObject>

#include "design/theme/ThemeKind.h"

namespace orvel::design {

// The nine status colours. One constant set per kind, shared by every theme.
struct SignalColorTokens {
    Q_GADGET
    Q_PROPERTY(QColor labelInk MEMBER labelInk CONSTANT)
    Q_PROPERTY(QColor positiveSoft MEMBER positiveSoft CONSTANT)
    Q_PROPERTY(QColor presence MEMBER presence CONSTANT)
    Q_PROPERTY(QColor positive MEMBER positive CONSTANT)
    Q_PROPERTY(QColor identityVerified MEMBER identityVerified CONSTANT)
    Q_PROPERTY(QColor businessVerified MEMBER businessVerified CONSTANT)
    Q_PROPERTY(QColor metaInk MEMBER metaInk CONSTANT)
    Q_PROPERTY(QColor positiveAlt MEMBER positiveAlt CONSTANT)
    Q_PROPERTY(QColor negative MEMBER negative CONSTANT)

public:
    QColor labelInk;
    QColor positiveSoft;
    QColor presence;
    QColor positive;
    QColor identityVerified;
    QColor businessVerified;
    QColor metaInk;
    QColor positiveAlt;
    QColor negative;
};

// The constant set of a kind; the same object on every call.
const SignalColorTokens& signalColorTokensFor(OrvelThemeKind kind);

}  // namespace orvel::design

Q_DECLARE_METATYPE(orvel::design::SignalColorTokens)
