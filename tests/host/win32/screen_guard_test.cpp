/*
 * Checks how the screen guard picks a display affinity, which window it sets it on and what it
 * reports back. Most tests inject a fake setter that records each call and refuses chosen
 * affinities, so both fallback paths run on every system. The last test leaves the real setter in
 * place and compares the guard's answer with the affinity the window then has.
 */
#include <gtest/gtest.h>

#include "Win32TestSupport.h"
#include "platform/win32/Win32ScreenGuard.h"

namespace orvel::host::win32 {
namespace {

// A system whose display affinity setter refuses the affinities in `refused`.
struct FakeAffinity {
    std::vector<DWORD> refused;
    std::vector<std::pair<HWND, DWORD>> calls;
    Win32ScreenGuard::AffinitySetter setter() {
        // The setter holds a pointer to this object, so the object must stay in place and outlive
        // the guard that uses it. Refused calls are recorded too, which lets the tests see the
        // order of attempts.
        return [this](HWND window, DWORD affinity) {
            calls.emplace_back(window, affinity);
            return std::find(refused.begin(), refused.end(), affinity) == refused.end();
        };
    }
};

TEST(ScreenGuard, EnableFallsBackToMonitorOnlyWhenExclusionIsRefused) {
    struct Case {
        const char* name;
        std::vector<DWORD> refused;
        bool enabled;
        std::vector<DWORD> tried;
    };
    // With exclusion refused, for example, the guard tries WDA_EXCLUDEFROMCAPTURE, then
    // WDA_MONITOR, and still answers true. Only two refusals make it answer false.
    const Case cases[] = {
        {"exclusion taken", {}, true, {WDA_EXCLUDEFROMCAPTURE}},
        {"exclusion refused", {WDA_EXCLUDEFROMCAPTURE}, true, {WDA_EXCLUDEFROMCAPTURE, WDA_MONITOR}},
        {"both refused", {WDA_EXCLUDEFROMCAPTURE, WDA_MONITOR}, false, {WDA_EXCLUDEFROMCAPTURE, WDA_MONITOR}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestWindow window;
        FakeAffinity system{c.refused, {}};
        Win32ScreenGuard guard(window.handle(), system.setter());
        EXPECT_EQ(guard.enable(), c.enabled);
        std::vector<DWORD> tried;
        for (const auto& [target, affinity] : system.calls) {
            EXPECT_EQ(target, window.handle());
            tried.push_back(affinity);
        }
        EXPECT_EQ(tried, c.tried);
        EXPECT_FALSE(guard.isCaptured());
    }
}

TEST(ScreenGuard, ActsOnTheRootWindowAndKeepsNoCount) {
    test::TestWindow window;
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, window.handle(), nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    FakeAffinity system;
    // The guard is given the child, yet each recorded call must name the parent.
    Win32ScreenGuard guard(child, system.setter());
    EXPECT_TRUE(guard.enable());
    EXPECT_TRUE(guard.enable());
    EXPECT_TRUE(guard.disable());
    // Two enables and one disable make exactly three calls: the second enable is passed on rather
    // than skipped, and a single disable is enough to undo both.
    ASSERT_EQ(system.calls.size(), 3u);
    for (const auto& call : system.calls) EXPECT_EQ(call.first, window.handle());
    EXPECT_EQ(system.calls.back().second, static_cast<DWORD>(WDA_NONE)) << "one disable removes the protection";
}

TEST(ScreenGuard, WithoutWindowNothingIsSet) {
    FakeAffinity system;
    Win32ScreenGuard guard(nullptr, system.setter());
    EXPECT_FALSE(guard.enable());
    EXPECT_FALSE(guard.disable());
    // The null handle must be caught before the setter, not merely refused by it.
    EXPECT_TRUE(system.calls.empty());
}

TEST(ScreenGuard, SystemAnswerIsReportedAsItIs) {
    // The real setter on a real window: whatever the system does, the guard says the same.
    test::TestWindow window;
    Win32ScreenGuard guard(window.handle());
    const bool enabled = guard.enable();
    DWORD affinity = 0;
    // A failed read is accepted only if enable answered false, since affinity then keeps its 0 and
    // the next check still holds.
    ASSERT_TRUE(GetWindowDisplayAffinity(window.handle(), &affinity) || !enabled);
    EXPECT_EQ(enabled, affinity == WDA_EXCLUDEFROMCAPTURE || affinity == WDA_MONITOR);
}

}  // namespace
}  // namespace orvel::host::win32
