/*
 * Loads the built screen-guard library from disk and drives it as a host would: look up its
 * exported C entry point, register it with a test registrar, then send method calls over an
 * in-process messenger. The answers are compared with what the system itself reports for the main
 * window. A test has to assert that the entry point was found before it calls registered(), which
 * calls through the pointer without a check.
 */
#include <gtest/gtest.h>

#include "ChildWindowEngine.h"
#include "Win32TestSupport.h"
#include "platform/win32/LocalMessenger.h"

namespace orvel::host::win32 {
namespace {

using RegisterFunction = void (*)(OrvelPluginRegistrarRef);

// The screen-guard library as the program loads it, from the folder beside it.
class ScreenGuardLibraryTest : public ::testing::Test {
protected:
    ScreenGuardLibraryTest() {
        // Only the pointers are filled here. A failed load or lookup leaves null, which the tests
        // assert on, since a constructor cannot use ASSERT macros.
        library_ = LoadLibraryW((test::programFolder() + L"orvel_screen_guard_plugin.dll").c_str());
        if (library_ != nullptr)
            registerWithRegistrar_ = reinterpret_cast<RegisterFunction>(
                reinterpret_cast<void*>(GetProcAddress(library_, "OrvelScreenGuardPluginCApiRegisterWithRegistrar")));
    }
    ~ScreenGuardLibraryTest() override {
        // The registrars go first: they own the plug-in, whose code lives in the library. Once
        // FreeLibrary has unmapped it, destroying the plug-in would jump into memory that is gone.
        registrars_.clear();
        if (library_ != nullptr) FreeLibrary(library_);
    }

    test::TestRegistrar& registered(EngineView* view) {
        // Held by pointer, so the returned reference stays valid when the vector grows.
        registrars_.push_back(std::make_unique<test::TestRegistrar>(messenger_.hostSide(), view));
        registerWithRegistrar_(registrars_.back()->handle());
        return *registrars_.back();
    }

    test::CallAnswer call(const std::string& method) {
        return test::callMethod(*messenger_.appSide(), "orvel/screen_guard", method);
    }

    bool answeredBool(const std::string& method) {
        const test::CallAnswer answer = call(method);
        EXPECT_TRUE(answer.envelope && answer.envelope->success) << method;
        // An error envelope or a value of another type records a failure and then counts as false,
        // because a function that returns a value cannot stop the test with ASSERT.
        const bool* value = answer.envelope ? answer.envelope->value.get<bool>() : nullptr;
        EXPECT_TRUE(value) << method << " answers a boolean";
        return value != nullptr && *value;
    }

    HMODULE library_ = nullptr;
    RegisterFunction registerWithRegistrar_ = nullptr;
    LocalMessenger messenger_;
    std::vector<std::unique_ptr<test::TestRegistrar>> registrars_;
};

// The view: a child of the main window, as the engine's view is.
class ChildOf : public EngineView {
public:
    explicit ChildOf(HWND parent)
        : window_(CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr)) {}
    ~ChildOf() override { DestroyWindow(window_); }
    HWND windowHandle() const override { return window_; }

private:
    HWND window_;
};

TEST_F(ScreenGuardLibraryTest, LoadsRegistersAndGuardsTheMainWindow) {
    ASSERT_NE(library_, nullptr);
    ASSERT_NE(registerWithRegistrar_, nullptr);
    test::TestWindow main;
    // Declared after the main window, so the child is destroyed while its parent still exists.
    // Destroying the parent first would take the child with it and leave a dead handle.
    ChildOf view(main.handle());
    EXPECT_EQ(registered(&view).pluginCount(), 1u) << "the registrar owns the plug-in";

    const bool enabled = answeredBool("enable");
    DWORD affinity = WDA_NONE;
    // Reading the affinity may fail only where enable also answered false; after a true answer it
    // has to be readable.
    ASSERT_TRUE(GetWindowDisplayAffinity(main.handle(), &affinity) || !enabled);
    EXPECT_EQ(enabled, affinity != WDA_NONE) << "the answer tells whether the main window is guarded";
    EXPECT_EQ(answeredBool("enable"), enabled) << "a second enable answers the same";
    // Wine refuses every display affinity, so there the answer is false; it is the system's word.
    const bool disabled = answeredBool("disable");
    EXPECT_EQ(disabled, SetWindowDisplayAffinity(main.handle(), WDA_NONE) != FALSE);
    if (GetWindowDisplayAffinity(main.handle(), &affinity)) {
        EXPECT_EQ(affinity, static_cast<DWORD>(WDA_NONE)) << "one disable removes the protection";
    }
    EXPECT_FALSE(answeredBool("isCaptured"));

    const test::CallAnswer unknown = call("capture");
    // An unknown method still gets a reply, only without an envelope, which sets it apart from a
    // call nobody answered.
    EXPECT_TRUE(unknown.answered);
    EXPECT_FALSE(unknown.envelope) << "not implemented";
}

TEST_F(ScreenGuardLibraryTest, WithoutAViewNothingIsGuarded) {
    ASSERT_NE(registerWithRegistrar_, nullptr);
    registered(nullptr);
    EXPECT_FALSE(answeredBool("enable"));
    EXPECT_FALSE(answeredBool("disable"));
    EXPECT_FALSE(answeredBool("isCaptured"));
}

}  // namespace
}  // namespace orvel::host::win32
