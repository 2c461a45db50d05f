#include "design/theme/SignalColorTokens.h"

namespace orvel::design {

const SignalColorTokens& signalColorTokensFor(OrvelThemeKind kind) {
    static const SignalColorTokens day{
        QColor::fromRgba(0xFF5E5852u),
        QColor::fromRgba(0xFF4F8576u),
        QColor::fromRgba(0xFF285C4Au),
        QColor::fromRgba(0xFF285C4Au),
        QColor::fromRgba(0xFF3C6FC4u),
        QColor::fromRgba(0xFF8C6418u),
        QColor::fromRgba(0xFF5E5852u),
        QColor::fromRgba(0xFF285C4Au),
        QColor::fromRgba(0xFF9A241Cu)};
    static const SignalColorTokens warm{
        QColor::fromRgba(0xFF563C32u),
        QColor::fromRgba(0xFF2F6A55u),
        QColor::fromRgba(0xFF1A4C3Du),
        QColor::fromRgba(0xFF1A4C3Du),
        QColor::fromRgba(0xFF2D5DAEu),
        QColor::fromRgba(0xFF7A5512u),
        QColor::fromRgba(0xFF563C32u),
        QColor::fromRgba(0xFF1A4C3Du),
        QColor::fromRgba(0xFF831B13u)};
    static const SignalColorTokens dark{
        QColor::fromRgba(0xFFB0A69Du),
        QColor::fromRgba(0xFF8FD3C9u),
        QColor::fromRgba(0xFF8FD3C9u),
        QColor::fromRgba(0xFF8FD3C9u),
        QColor::fromRgba(0xFF9DBDF0u),
        QColor::fromRgba(0xFFE9C171u),
        QColor::fromRgba(0xFFB0A69Du),
        QColor::fromRgba(0xFF8FD3C9u),
        QColor::fromRgba(0xFFFF9E92u)};
    switch (kind) {
    case OrvelThemeKind::day: return day;
    case OrvelThemeKind::warm: return warm;
    case OrvelThemeKind::dark: break;
    }
    return dark;
}

}  // namespace orvel::design
