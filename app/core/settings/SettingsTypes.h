#pragma once

#include <QString>
#include <optional>

namespace orvel {

// Values in declaration order.
enum class AppLanguage { System, Ru, En };
enum class ThemeMode { System, Light, Dark };
enum class OrvelThemeKind { Dark, Warm, Day };
enum class ThemeChoice { System, Dark, Warm, Day };
enum class AssistantVoice { Male, Female };

// The signed-in identity: the user and this device.
struct Identity {
    QString userId;
    QString deviceId;
    friend bool operator==(const Identity&, const Identity&) = default;
};

// The keys of the settings store.
namespace settings_keys {
inline constexpr auto onboarded = "onboarded";
inline constexpr auto splashSeen = "splash_seen";
inline constexpr auto splashHaptics = "splash_haptics";
inline constexpr auto crashReports = "crash_reports";
inline constexpr auto onDeviceAi = "ondevice_ai";
inline constexpr auto cloudFallback = "cloud_fallback";
inline constexpr auto liveBackground = "live_background";
inline constexpr auto wakeWord = "wake_word";
inline constexpr auto wakeWordInBackground = "wake_word_bg";
inline constexpr auto theme = "theme";
inline constexpr auto themeLight = "theme_light";
inline constexpr auto language = "language";
inline constexpr auto pinnedChats = "pinned_chats";
inline constexpr auto archivedChats = "archived_chats";
inline constexpr auto deletedChats = "deleted_chats";
inline constexpr auto identity = "identity";
inline constexpr auto assistantVoice = "assistant_voice";
inline constexpr auto tvkSeqPrefix = "tvk_seq.";
}  // namespace settings_keys

// How each stored text reads; anything unknown reads as the default.
AppLanguage languageFromSetting(const std::optional<QString>& stored);
ThemeMode themeModeFromSetting(const std::optional<QString>& stored);
OrvelThemeKind lightPaletteFromSetting(const std::optional<QString>& stored);
AssistantVoice assistantVoiceFromSetting(const std::optional<QString>& stored);
// The stored form; none for the values that are stored by removing the key.
std::optional<QString> languageSetting(AppLanguage language);
std::optional<QString> themeModeSetting(ThemeMode mode);
QString lightPaletteSetting(OrvelThemeKind kind);  // "warm" or "day"
QString assistantVoiceSetting(AssistantVoice voice);

// The appearance picker's choice from the mode and the light palette, and back.
ThemeChoice themeChoiceOf(ThemeMode mode, OrvelThemeKind lightPalette);
struct ThemeSelection {
    std::optional<OrvelThemeKind> lightPalette;  // none: the palette stays
    ThemeMode mode;
};
ThemeSelection themeSelectionFor(ThemeChoice choice);

// "u1|d1" → (u1, d1); anything without exactly two non-empty parts → none.
std::optional<Identity> parseIdentity(const QString& stored);
// Whether an identity may be stored: both ids non-empty and free of "|".
bool isStorableIdentity(const Identity& identity);

}  // namespace orvel
