/*
 * Converts settings between enum values and the short texts kept in the store, and between the
 * appearance picker's single choice and the mode and palette behind it. Reading accepts anything:
 * a missing or unknown text gives the default. Writing gives none for the System values, which the
 * store turns into removing the key, so they read back as System. A text has to be the same in
 * both directions, or a saved value would come back as the default.
 */
#include "core/settings/SettingsTypes.h"

#include <QStringList>

namespace orvel {

AppLanguage languageFromSetting(const std::optional<QString>& stored) {
    // An empty optional equals no text, so a missing setting falls through to System. The match is
    // case-sensitive: "RU" also reads as System.
    if (stored == QLatin1String("ru")) return AppLanguage::Ru;
    if (stored == QLatin1String("en")) return AppLanguage::En;
    return AppLanguage::System;
}

ThemeMode themeModeFromSetting(const std::optional<QString>& stored) {
    if (stored == QLatin1String("light")) return ThemeMode::Light;
    if (stored == QLatin1String("dark")) return ThemeMode::Dark;
    return ThemeMode::System;
}

OrvelThemeKind lightPaletteFromSetting(const std::optional<QString>& stored) {
    return stored == QLatin1String("warm") ? OrvelThemeKind::Warm : OrvelThemeKind::Day;
}

AssistantVoice assistantVoiceFromSetting(const std::optional<QString>& stored) {
    return stored == QLatin1String("female") ? AssistantVoice::Female : AssistantVoice::Male;
}

std::optional<QString> languageSetting(AppLanguage language) {
    switch (language) {
        case AppLanguage::Ru:
            return QStringLiteral("ru");
        case AppLanguage::En:
            return QStringLiteral("en");
        case AppLanguage::System:
            break;
    }
    return std::nullopt;
}

std::optional<QString> themeModeSetting(ThemeMode mode) {
    switch (mode) {
        case ThemeMode::Light:
            return QStringLiteral("light");
        case ThemeMode::Dark:
            return QStringLiteral("dark");
        case ThemeMode::System:
            break;
    }
    return std::nullopt;
}

QString lightPaletteSetting(OrvelThemeKind kind) {
    // Only warm and day are light palettes; dark never reaches the setting as a palette.
    return kind == OrvelThemeKind::Warm ? QStringLiteral("warm") : QStringLiteral("day");
}

QString assistantVoiceSetting(AssistantVoice voice) {
    return voice == AssistantVoice::Female ? QStringLiteral("female") : QStringLiteral("male");
}

// The palette counts only in light mode: Dark with Warm gives the choice Dark, while Light with
// Warm gives Warm.
ThemeChoice themeChoiceOf(ThemeMode mode, OrvelThemeKind lightPalette) {
    switch (mode) {
        case ThemeMode::System:
            return ThemeChoice::System;
        case ThemeMode::Dark:
            return ThemeChoice::Dark;
        case ThemeMode::Light:
            break;
    }
    return lightPalette == OrvelThemeKind::Warm ? ThemeChoice::Warm : ThemeChoice::Day;
}

ThemeSelection themeSelectionFor(ThemeChoice choice) {
    switch (choice) {
        case ThemeChoice::System:
            // System also sets the palette back to Day, so an earlier Warm is lost; Dark leaves
            // the stored palette alone.
            return {OrvelThemeKind::Day, ThemeMode::System};
        case ThemeChoice::Dark:
            return {std::nullopt, ThemeMode::Dark};
        case ThemeChoice::Warm:
            return {OrvelThemeKind::Warm, ThemeMode::Light};
        case ThemeChoice::Day:
            break;
    }
    return {OrvelThemeKind::Day, ThemeMode::Light};
}

std::optional<Identity> parseIdentity(const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char('|'));
    // "u1|" splits into "u1" and an empty part, and "a|b|c" into three parts; both give none.
    if (parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty()) return std::nullopt;
    return Identity{parts[0], parts[1]};
}

// Has to stay in step with parseIdentity: a user id "u|1" would make the stored text split into
// three parts and read back as none.
bool isStorableIdentity(const Identity& identity) {
    const auto ok = [](const QString& id) { return !id.isEmpty() && !id.contains(QLatin1Char('|')); };
    return ok(identity.userId) && ok(identity.deviceId);
}

}  // namespace orvel
