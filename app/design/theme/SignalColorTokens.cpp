/*
 * Lists each status colour with its value in the three kinds and serves the finished sets. Rows
 * are matched by member pointer, so their order is free, but their number must equal the number of
 * colours in the struct or tokensOf doesn't compile.
 */
#include "design/theme/SignalColorTokens.h"

#include "design/theme/TokenTable.h"

namespace orvel::design {

namespace {

// Token, then its day, warm and dark value (ARGB).
const TokenRow<SignalColorTokens> kSignalRows[] = {
    {&SignalColorTokens::labelInk, 0xFF5E5852, 0xFF563C32, 0xFFB0A69D},
    {&SignalColorTokens::positiveSoft, 0xFF4F8576, 0xFF2F6A55, 0xFF8FD3C9},
    {&SignalColorTokens::presence, 0xFF285C4A, 0xFF1A4C3D, 0xFF8FD3C9},
    {&SignalColorTokens::positive, 0xFF285C4A, 0xFF1A4C3D, 0xFF8FD3C9},
    {&SignalColorTokens::identityVerified, 0xFF3C6FC4, 0xFF2D5DAE, 0xFF9DBDF0},
    {&SignalColorTokens::businessVerified, 0xFF8C6418, 0xFF7A5512, 0xFFE9C171},
    {&SignalColorTokens::metaInk, 0xFF5E5852, 0xFF563C32, 0xFFB0A69D},
    {&SignalColorTokens::positiveAlt, 0xFF285C4A, 0xFF1A4C3D, 0xFF8FD3C9},
    {&SignalColorTokens::negative, 0xFF9A241C, 0xFF831B13, 0xFFFF9E92},
};

}  // namespace

// The first call builds all three sets, later ones only pick: presence in warm is 0xFF1A4C3D.
const SignalColorTokens& signalColorTokensFor(OrvelThemeKind kind) { return tokenSet(kSignalRows, kind); }

}  // namespace orvel::design
