#pragma once

#include <QString>
#include <optional>

#include "core/settings/SettingsTypes.h"

namespace orvel::shell {

// Tab indices of the home scaffold.
enum HomeTab : int { TabChats = 0, TabFeed = 1, TabAssistant = 2, TabCalls = 3, TabCount = 4 };

inline constexpr double kWideLayoutFrom = 840;
inline constexpr double kWideListColumnFrom = 1200;
inline constexpr double kSidePanelFrom = 1440;
inline constexpr int kRailWidth = 76;
inline constexpr int kListColumnWidth = 330;
inline constexpr int kWideListColumnWidth = 380;
inline constexpr int kSidePanelWidth = 360;

enum class ChatPane { Empty, Assistant, Chat };

// What the home scaffold shows at one width.
struct HomeLayout {
    bool wide = false;
    int listColumnWidth = 0;  // 0 in the narrow layout
    bool sidePanel = false;
    ChatPane chatPane = ChatPane::Empty;
    friend bool operator==(const HomeLayout&, const HomeLayout&) = default;
};

HomeLayout homeLayoutFor(double width, bool sidePanelOn, int currentTab, const std::optional<QString>& openChatId);

// The side of the assistant's breathing header for a screen height.
int swanHeaderSide(double screenHeight);
// The header's breath (0..1) at `seconds` of its motion: 3.2 s in, 3.2 s out, eased in and out.
double swanHeaderBreath(double seconds);

// The theme kind to show: dark mode gives dark, light mode the light palette, system mode follows
// whether the platform is dark.
OrvelThemeKind shownThemeKind(ThemeMode mode, OrvelThemeKind lightPalette, bool platformDark);

// The text of a count badge: the count, or "99+" from 100 on.
QString countBadgeText(int count);

}  // namespace orvel::shell
