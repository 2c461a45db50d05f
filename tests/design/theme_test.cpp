/*
 * Checks the colours, fonts and component looks that buildAppTheme puts together for the three
 * theme kinds, and the OrvelTheme object that publishes the current kind. Expected colours are
 * written out as literal rows for a sample of tokens; the other tests then compare scheme, widget
 * and scene colours with those tokens instead of repeating numbers. Token sets and scene palettes
 * are shared constants, so some tests compare addresses. The font test loads the embedded families
 * before it measures, and the theme object is a single instance whose kind outlasts a test.
 */
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMetaProperty>
#include <gtest/gtest.h>

#include "design/theme/AppTheme.h"
#include "design/theme/KitFonts.h"
#include "design/theme/OrvelTheme.h"

using namespace orvel::design;

namespace {

// Runs in the column order of the colour rows below, which is not the numeric order of the enum:
// day comes first here but has the value 2. A position in this array must not be used as a kind
// index.
constexpr OrvelThemeKind kKinds[] = {OrvelThemeKind::day, OrvelThemeKind::warm, OrvelThemeKind::dark};

// Packs a colour as 0xAARRGGBB with 8 bits a channel, so it can be compared with the literals in
// the tables.
QRgb rgba(const QColor& c) { return c.rgba(); }

}  // namespace

TEST(ThemeKind, IndexPicksDaySetAboveOneWarmAboveZeroElseDark) {
    // Out-of-range indexes are accepted and not rejected: anything below 1 falls to dark, and
    // anything above 1, such as 7, to day.
    EXPECT_EQ(themeKindFromIndex(-3), OrvelThemeKind::dark);
    EXPECT_EQ(themeKindFromIndex(0), OrvelThemeKind::dark);
    EXPECT_EQ(themeKindFromIndex(1), OrvelThemeKind::warm);
    EXPECT_EQ(themeKindFromIndex(2), OrvelThemeKind::day);
    EXPECT_EQ(themeKindFromIndex(7), OrvelThemeKind::day);
    EXPECT_EQ(themeKindText(OrvelThemeKind::warm), QStringLiteral("OrvelThemeKind.warm"));
    // The number is fixed because a kind also travels as a plain index, and 2 has to lead back to
    // day.
    EXPECT_EQ(static_cast<int>(OrvelThemeKind::day), 2);
}

TEST(ColorTokens, EachKindCarriesItsColumn) {
    struct Row {
        const char* field;
        QRgb day, warm, dark;
    };
    // First, last and a spread of rows in between, across both token sets.
    const Row rows[] = {
        {"pageBackground", 0xFFF6F1EC, 0xFFF5E0D2, 0xFF161312}, {"cardSurface", 0xB8FFFCF9, 0x99FFECDE, 0xD6221C19},
        {"border", 0x1A1C1B1A, 0x212B1C16, 0xFF2E2826},         {"accentBright", 0xFFB4553A, 0xFFB4553A, 0xFFC9664A},
        {"danger", 0xFF9A241C, 0xFF831B13, 0xFFFF9E92},         {"ownBubbleMeta", 0xFF285C4A, 0xFF1A4C3D, 0xFFA9CFC1},
        {"otherBubble", 0xD1FFFFFF, 0xCCFFF2E8, 0xFF2A2320},    {"accentInk", 0xFF8E3F2A, 0xFF742A16, 0xFFEE9373},
    };
    for (const Row& row : rows) {
        const QRgb expected[] = {row.day, row.warm, row.dark};
        for (int k = 0; k < 3; ++k) {
            // The theme is a temporary that is gone after this statement. The reference stays
            // valid because colorTokensOf returns the shared set of the kind and not a member of
            // the theme, which the address checks in the next test hold in place.
            const ColorTokens& t = colorTokensOf(buildAppTheme(kKinds[k]));
            // Reads the token by name through the meta object, so the names in the rows have to
            // match the declared properties letter for letter.
            const QVariant v =
                ColorTokens::staticMetaObject.property(ColorTokens::staticMetaObject.indexOfProperty(row.field))
                    .readOnGadget(&t);
            EXPECT_EQ(rgba(v.value<QColor>()), expected[k]) << row.field << " kind " << k;
        }
    }
    struct SignalRow {
        const char* field;
        QRgb day, warm, dark;
    };
    const SignalRow signalRows[] = {{"labelInk", 0xFF5E5852, 0xFF563C32, 0xFFB0A69D},
                                    {"businessVerified", 0xFF8C6418, 0xFF7A5512, 0xFFE9C171},
                                    {"negative", 0xFF9A241C, 0xFF831B13, 0xFFFF9E92}};
    for (const SignalRow& row : signalRows) {
        const QRgb expected[] = {row.day, row.warm, row.dark};
        for (int k = 0; k < 3; ++k) {
            // Here too the reference is used after the temporary theme has gone, so signalColorsOf
            // must not return something stored inside the theme.
            const SignalColorTokens& s = signalColorsOf(buildAppTheme(kKinds[k]));
            const auto& mo = SignalColorTokens::staticMetaObject;
            EXPECT_EQ(rgba(mo.property(mo.indexOfProperty(row.field)).readOnGadget(&s).value<QColor>()), expected[k])
                << row.field;
        }
    }
}

TEST(ColorTokens, SetsHaveAllRolesAndAreSharedConstants) {
    // Adding or removing a token property means changing these counts as well, which is the moment
    // to give the new role a value in all three kinds.
    EXPECT_EQ(ColorTokens::staticMetaObject.propertyCount(), 40);
    EXPECT_EQ(SignalColorTokens::staticMetaObject.propertyCount(), 9);
    for (OrvelThemeKind kind : kKinds) {
        // Compares addresses and not values: building a theme must point at the constant set and
        // not copy it.
        EXPECT_EQ(&colorTokensOf(buildAppTheme(kind)), &colorTokensFor(kind));
        EXPECT_EQ(&scenePaletteOf(buildAppTheme(kind)), &scenePaletteFor(kind));
        const ColorTokens& t = colorTokensFor(kind);
        // A default QColor is invalid, so a role that was declared but left without a colour in
        // some kind shows up here by name.
        for (int i = 0; i < ColorTokens::staticMetaObject.propertyCount(); ++i)
            EXPECT_TRUE(ColorTokens::staticMetaObject.property(i).readOnGadget(&t).value<QColor>().isValid())
                << ColorTokens::staticMetaObject.property(i).name();
    }
    EXPECT_NE(&colorTokensFor(OrvelThemeKind::day), &colorTokensFor(OrvelThemeKind::warm));
}

TEST(AppThemeBuild, BrightnessSchemeAndComponentLooksFollowTheTokens) {
    for (OrvelThemeKind kind : kKinds) {
        const AppTheme theme = buildAppTheme(kind);
        const ColorTokens& t = colorTokensOf(theme);
        EXPECT_EQ(theme.dark, kind == OrvelThemeKind::dark);
        // The scheme takes the bright accent for primary and secondary, while the focused input
        // border and the text button below take the plain accent.
        EXPECT_EQ(theme.scheme.primary, t.accentBright);
        EXPECT_EQ(theme.scheme.secondary, t.accentBright);
        EXPECT_EQ(rgba(theme.scheme.onPrimary), 0xFFFFFFFFu);
        EXPECT_EQ(theme.scheme.surface, t.pageBackground);
        EXPECT_EQ(theme.scheme.onSurface, t.textPrimary);
        EXPECT_EQ(theme.scheme.error, t.danger);
        EXPECT_EQ(theme.scheme.outline, t.border);
        EXPECT_EQ(theme.scaffoldBackground, t.pageBackground);
        // The canvas is fully transparent; the visible page colour comes from scaffoldBackground.
        EXPECT_EQ(theme.canvasColor.alpha(), 0);
        EXPECT_EQ(theme.input.fillColor, t.solidSurface);
        EXPECT_EQ(theme.input.focusedBorderColor, t.accent);
        EXPECT_DOUBLE_EQ(theme.input.focusedBorderWidth, 1.4);
        EXPECT_EQ(theme.textButton.foreground, t.accent);
        EXPECT_EQ(theme.navigationBar.labelColor, t.textSecondary);
        EXPECT_EQ(theme.divider.color, t.border);
        EXPECT_EQ(theme.snack.background, t.snackBackground);
        // The position carries the meaning: positive, accent, info, warning. The first comes from
        // the signal colours and the other three from the general tokens.
        const auto entity = entityColors(theme);
        EXPECT_EQ(entity[0], signalColorsOf(theme).positive);
        EXPECT_EQ(entity[1], t.accent);
        EXPECT_EQ(entity[2], t.info);
        EXPECT_EQ(entity[3], t.warning);
    }
}

TEST(AppThemeBuild, ForeignThemeFailsForTokensButFallsBackToDayPalette) {
    // A default-built theme carries no token set. Asking it for tokens throws, while asking for a
    // scene gives the day palette, recognisable by its kind and five glows.
    const AppTheme foreign;
    EXPECT_THROW(colorTokensOf(foreign), std::logic_error);
    EXPECT_THROW(signalColorsOf(foreign), std::logic_error);
    const ScenePalette& palette = scenePaletteOf(foreign);
    EXPECT_EQ(palette.kind, OrvelThemeKind::day);
    EXPECT_EQ(palette.glows.size(), 5u);
}

TEST(AppThemeBuild, PageFadeIsTransparentInEveryKind) {
    for (OrvelThemeKind kind : kKinds) {
        const QLinearGradient fade = pageFadeDecoration(buildAppTheme(kind));
        // Has to be an ASSERT-style check on the count, since a gradient with no stops would pass
        // the loop without testing anything.
        ASSERT_EQ(fade.stops().size(), 2);
        for (const auto& stop : fade.stops()) EXPECT_EQ(stop.second.alpha(), 0);
    }
}

TEST(ScenePalettes, OnlyWarmSparksAndDarkHasNoRimHazeOrSun) {
    const ScenePalette& day = scenePaletteFor(OrvelThemeKind::day);
    const ScenePalette& warm = scenePaletteFor(OrvelThemeKind::warm);
    const ScenePalette& dark = scenePaletteFor(OrvelThemeKind::dark);
    EXPECT_EQ(day.glows.size(), 5u);
    EXPECT_EQ(warm.glows.size(), 6u);
    EXPECT_EQ(dark.glows.size(), 4u);
    EXPECT_FALSE(day.sparkleColor);
    // The colour is optional and present in warm alone, so it may be dereferenced only for this
    // kind. Its alpha is 0x4D, 77 of 255, or about 30 %.
    EXPECT_EQ(warm.sparkleColor->rgba(), 0x4DBA5430u);
    EXPECT_FALSE(dark.sparkleColor);
    EXPECT_FALSE(dark.vignetteColor);
    EXPECT_FALSE(dark.sunColor);
    EXPECT_TRUE(dark.hazeColors.empty());
    EXPECT_FALSE(dark.anyScreenBlend());
    EXPECT_TRUE(day.anyScreenBlend());
    EXPECT_TRUE(warm.anyScreenBlend());
    EXPECT_TRUE(warm.glows[0].reversed);
    for (OrvelThemeKind kind : kKinds) {
        const ScenePalette& p = scenePaletteFor(kind);
        EXPECT_EQ(p.kind, kind);
        // The scene starts from the same colour as the page, so the two have to be changed
        // together.
        EXPECT_EQ(p.baseColor, colorTokensFor(kind).pageBackground);
        // Stops the test if the count is wrong, because the next line reads the first entry, which
        // has to be fully transparent.
        ASSERT_EQ(p.barFadeColors.size(), 3u);
        EXPECT_EQ(p.barFadeColors[0].alpha(), 0);
    }
    EXPECT_EQ(dark.glows[3].opacities, (std::vector<double>{0.0, 0.55}));
}

TEST(TextStyles, FamilySizeWeightAndColorFollowTheTable) {
    struct Row {
        const char* style;
        const char* family;
        double size;
        int weight;
        bool muted;
    };
    // Unbounded is expected for displaySmall and headlineSmall, while displayLarge and
    // headlineMedium stay with Onest. The last column marks the two styles, bodySmall and
    // labelSmall, that take the muted text colour.
    const Row rows[] = {
        {"displaySmall", "Unbounded", 28, 400, false}, {"headlineSmall", "Unbounded", 22, 400, false},
        {"titleLarge", "Onest", 20, 500, false},       {"titleMedium", "Onest", 17, 500, false},
        {"titleSmall", "Onest", 15, 500, false},       {"bodyLarge", "Onest", 17, 400, false},
        {"bodyMedium", "Onest", 15, 400, false},       {"bodySmall", "Onest", 13, 400, true},
        {"labelLarge", "Onest", 17, 500, false},       {"labelMedium", "Onest", 13, 500, false},
        {"labelSmall", "Onest", 12, 400, true},        {"displayLarge", "Onest", 57, 400, false},
        {"headlineMedium", "Onest", 28, 400, false},
    };
    for (OrvelThemeKind kind : kKinds) {
        const AppTheme theme = buildAppTheme(kind);
        const auto all = theme.text.all();
        for (const Row& row : rows) {
            // The entry name is turned into a std::string so that the characters are compared and
            // not two pointers.
            const auto it = std::find_if(all.begin(), all.end(),
                                         [&](const auto& entry) { return std::string(entry.first) == row.style; });
            // Ends the test when a style is missing, as the next line would otherwise dereference
            // the end iterator.
            ASSERT_NE(it, all.end()) << row.style;
            const TextStyle& s = *it->second;
            EXPECT_EQ(s.family, QLatin1String(row.family)) << row.style;
            // QFont::family() gives the name that was asked for, whether or not such a font is
            // installed. That the real font is found is checked in the KitFonts test through
            // QFontInfo.
            EXPECT_EQ(s.font.family(), QLatin1String(row.family)) << row.style;
            EXPECT_DOUBLE_EQ(s.size, row.size) << row.style;
            // The size is set in pixels; a font sized in points would return -1 here.
            EXPECT_EQ(s.font.pixelSize(), int(row.size)) << row.style;
            EXPECT_EQ(s.font.weight(), row.weight) << row.style;
            EXPECT_EQ(s.font.letterSpacing(), 0.0) << row.style;
            const ColorTokens& t = colorTokensOf(theme);
            EXPECT_EQ(s.color, row.muted ? t.textMuted : t.textPrimary) << row.style;
        }
    }
}

TEST(KitFonts, EmbeddedFamiliesLoadAndEveryStyleHasTabularDigits) {
    // Everything after this needs the families to be registered, so a failed load ends the test at
    // once.
    ASSERT_TRUE(loadKitFonts());
    EXPECT_TRUE(loadKitFonts()) << "loading twice is harmless";
    EXPECT_GE(kitFontFiles().size(), 2);
    const QStringList families = QFontDatabase::families();
    EXPECT_TRUE(families.contains(QStringLiteral("Onest")));
    EXPECT_TRUE(families.contains(QStringLiteral("Unbounded")));

    const AppTheme theme = buildAppTheme(OrvelThemeKind::day);
    for (const auto& [name, style] : theme.text.all()) {
        // The real family is used, not a fallback.
        EXPECT_EQ(QFontInfo(style->font).family(), style->family) << name;
        const QFontMetricsF m(style->font);
        // The digit 0 sets the width that 1 to 9 have to match, so numbers keep their width as
        // their digits change.
        const double zero = m.horizontalAdvance(u'0');
        ASSERT_GT(zero, 0) << name;
        for (char16_t d = u'1'; d <= u'9'; ++d) EXPECT_DOUBLE_EQ(m.horizontalAdvance(QChar(d)), zero) << name;
        // Runs of digits line up too, so shaping adds nothing between them.
        EXPECT_DOUBLE_EQ(m.horizontalAdvance(QStringLiteral("1111")), m.horizontalAdvance(QStringLiteral("8080")))
            << name;
    }
}

TEST(ThemeObject, FollowsKindAndNotifiesOnlyOnChange) {
    OrvelTheme* theme = OrvelTheme::instance();
    EXPECT_EQ(theme, OrvelTheme::instance());
    EXPECT_TRUE(theme->fontsLoaded());
    // Sets a known start before the counter is connected, because the shared object may hold any
    // kind by now. Starting from day also makes the switch to index 0, dark, a real change.
    theme->setKind(OrvelThemeKind::day);
    int changes = 0;
    const auto c = QObject::connect(theme, &OrvelTheme::changed, [&] { ++changes; });
    theme->setKindIndex(0);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(theme->dark());
    EXPECT_EQ(theme->colors().pageBackground.rgba(), 0xFF161312u);
    EXPECT_EQ(theme->scene().kind, OrvelThemeKind::dark);
    EXPECT_EQ(theme->kindName(), QStringLiteral("OrvelThemeKind.dark"));
    // Setting the kind that is already current must not send the signal, so the count stays at 1.
    theme->setKind(OrvelThemeKind::dark);
    EXPECT_EQ(changes, 1);
    // Puts the shared object back to day for whatever uses it next. This sends the signal once
    // more, after the last check of the count.
    theme->setKind(OrvelThemeKind::day);
    // The lambda refers to a local counter, so the connection has to be cut before the test
    // returns; the theme object lives on and would call into a dead frame.
    QObject::disconnect(c);
}
