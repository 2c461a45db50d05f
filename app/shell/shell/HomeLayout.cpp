/*
 * Pure functions that turn widths, settings and times into what the home scaffold shows; they keep
 * no state, so equal inputs give equal results.
 */
#include "shell/shell/HomeLayout.h"

#include <algorithm>
#include <cmath>

#include "core/navigation/RouteArgs.h"
#include "design/motion/Curves.h"

namespace orvel::shell {

HomeLayout homeLayoutFor(double width, bool sidePanelOn, int currentTab, const std::optional<QString>& openChatId) {
    HomeLayout layout;
    layout.wide = width >= kWideLayoutFrom;
    if (!layout.wide) return layout;
    // A width of 1199 gives a list column of 330, and 1200 gives 380.
    layout.listColumnWidth = width >= kWideListColumnFrom ? kWideListColumnWidth : kListColumnWidth;
    const bool assistantOpen = openChatId && *openChatId == QLatin1String(kAssistantChatId);
    layout.chatPane = !openChatId ? ChatPane::Empty : assistantOpen ? ChatPane::Assistant : ChatPane::Chat;
    // At 1440 with the setting on, the panel still gives way to the assistant, whether that is the
    // current tab or the open chat.
    layout.sidePanel = width >= kSidePanelFrom && sidePanelOn && currentTab != TabAssistant && !assistantOpen;
    return layout;
}

double swanHeaderBreath(double seconds) {
    constexpr double half = 3.2;
    // The phase runs from 0 to 2 and its second half is mirrored: 4.8 s gives 1.5, eased as 0.5 on
    // the way out.
    const double phase = std::fmod(std::max(seconds, 0.0), 2 * half) / half;
    return design::cubicEase(0.42, 0, 0.58, 1, phase <= 1 ? phase : 2 - phase);
}

int swanHeaderSide(double screenHeight) {
    if (screenHeight < 700) return 88;
    if (screenHeight < 900) return 112;
    return 160;
}

OrvelThemeKind shownThemeKind(ThemeMode mode, OrvelThemeKind lightPalette, bool platformDark) {
    const bool dark = mode == ThemeMode::Dark || (mode == ThemeMode::System && platformDark);
    return dark ? OrvelThemeKind::Dark : lightPalette;
}

QString countBadgeText(int count) { return count >= 100 ? QStringLiteral("99+") : QString::number(count); }

}  // namespace orvel::shell
