/*
 * Holds the value of each colour token for the three theme kinds in one table and turns a kind
 * into its finished set. A row names a field through a member pointer, so the order of rows is
 * free, but the order of the three values within a row is not. The top byte is the alpha:
 * 0x1A1C1B1A, the day border, has alpha 26 of 255, about 10 percent, over a near-black. Some
 * tokens repeat another's values, such as accentInk and accent; they are separate rows, so a
 * change to one does not reach the other.
 */
#include "design/theme/ColorTokens.h"

#include "design/theme/TokenTable.h"

namespace orvel::design {

namespace {

// Token, then its day, warm and dark value (ARGB).
const TokenRow<ColorTokens> kRows[] = {
    {&ColorTokens::pageBackground, 0xFFF6F1EC, 0xFFF5E0D2, 0xFF161312},
    {&ColorTokens::pageBackgroundDeep, 0xFFEEE7E0, 0xFFF0D3C1, 0xFF1E1917},
    {&ColorTokens::cardSurface, 0xB8FFFCF9, 0x99FFECDE, 0xD6221C19},
    {&ColorTokens::solidSurface, 0xFFFFFCF9, 0xFFFFF2E8, 0xFF2A2320},
    {&ColorTokens::textPrimary, 0xFF1C1B1A, 0xFF2B1C16, 0xFFF6F1EC},
    {&ColorTokens::textSecondary, 0xFF45413D, 0xFF4A332A, 0xFFDDD4CC},
    {&ColorTokens::textMuted, 0xFF5E5852, 0xFF563C32, 0xFFB0A69D},
    {&ColorTokens::border, 0x1A1C1B1A, 0x212B1C16, 0xFF2E2826},
    {&ColorTokens::divider, 0x121C1B1A, 0x172B1C16, 0xFF26201E},
    {&ColorTokens::accent, 0xFF8E3F2A, 0xFF742A16, 0xFFEE9373},
    {&ColorTokens::accentBright, 0xFFB4553A, 0xFFB4553A, 0xFFC9664A},
    {&ColorTokens::accentTint, 0xFFF1DFD6, 0xFFF2CDB8, 0xFF3A231B},
    {&ColorTokens::selectedFill, 0xFFF6EAE3, 0xFFF6DCCB, 0xFF32221D},
    {&ColorTokens::danger, 0xFF9A241C, 0xFF831B13, 0xFFFF9E92},
    {&ColorTokens::dangerTint, 0xFFF5E0DB, 0xFFF6D2C8, 0xFF3A1E1A},
    {&ColorTokens::success, 0xFF285C4A, 0xFF1A4C3D, 0xFF8FD3C9},
    {&ColorTokens::successTint, 0xFFE1EEE8, 0xFFD5E6DC, 0xFF1B302C},
    {&ColorTokens::warning, 0xFF8A4A0F, 0xFF7A4510, 0xFFF3BE86},
    {&ColorTokens::warningTint, 0xFFF8ECDA, 0xFFF5DCC0, 0xFF3A2A1A},
    {&ColorTokens::info, 0xFF3C6FC4, 0xFF2D5DAE, 0xFF9DBDF0},
    {&ColorTokens::mediaGlyph, 0xFFFAF7F3, 0xFFFFF2E8, 0xFF1E1917},
    {&ColorTokens::snackBackground, 0xFF34322E, 0xFF3A2A22, 0xFF0F0D0C},
    {&ColorTokens::pageFadeTop, 0x00F6F1EC, 0x00F5E0D2, 0x00161312},
    {&ColorTokens::pageFadeBottom, 0x00F6F1EC, 0x00F5E0D2, 0x00161312},
    {&ColorTokens::ownBubble, 0xFFE3EFE9, 0xFFDCEDE3, 0xFF24332E},
    {&ColorTokens::ownBubbleMeta, 0xFF285C4A, 0xFF1A4C3D, 0xFFA9CFC1},
    {&ColorTokens::otherBubble, 0xD1FFFFFF, 0xCCFFF2E8, 0xFF2A2320},
    {&ColorTokens::accentBrightAlt, 0xFFB4553A, 0xFFB4553A, 0xFFC9664A},
    {&ColorTokens::pageClear, 0x00F6F1EC, 0x00F5E0D2, 0x00161312},
    {&ColorTokens::greenTintSoft, 0xFFE6EDE8, 0xFFD9E6DD, 0xFF1F2A25},
    {&ColorTokens::greenTintStrong, 0xFFC9DBD1, 0xFFBFD4C6, 0xFF2E4038},
    {&ColorTokens::greenTint, 0xFFE1EEE8, 0xFFD5E6DC, 0xFF1B302C},
    {&ColorTokens::greenInk, 0xFF285C4A, 0xFF1A4C3D, 0xFF8FD3C9},
    {&ColorTokens::violetTint, 0xFFE9E3F5, 0xFFE6DCEF, 0xFF2A2538},
    {&ColorTokens::violetInk, 0xFF5B4B8A, 0xFF4E3F7A, 0xFFB9A9E6},
    {&ColorTokens::amberTint, 0xFFFBEBD3, 0xFFF6DFC0, 0xFF3A2A1A},
    {&ColorTokens::amberInk, 0xFF8A4A0F, 0xFF7A4510, 0xFFF3BE86},
    {&ColorTokens::neutralTint, 0xFFF0E9E2, 0xFFF0D9CB, 0xFF2A2320},
    {&ColorTokens::greenInkAlt, 0xFF285C4A, 0xFF1A4C3D, 0xFF8FD3C9},
    {&ColorTokens::accentInk, 0xFF8E3F2A, 0xFF742A16, 0xFFEE9373},
};

}  // namespace

// Picks one column of the table: for day, accent is 0xFF8E3F2A and pageBackground 0xFFF6F1EC.
// buildAppTheme stores the address of the result in the theme, so the returned set has to outlive
// the themes that point to it and cannot become a temporary or a copy.
const ColorTokens& colorTokensFor(OrvelThemeKind kind) { return tokenSet(kRows, kind); }

}  // namespace orvel::design
