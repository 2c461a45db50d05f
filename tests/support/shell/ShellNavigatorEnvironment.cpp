#include <gtest/gtest.h>

#include "shell/ShellArea.h"

// Feature screens navigate through the shell's router, as they do in the program.
namespace {
struct ShellNavigatorEnvironment : ::testing::Environment {
    void SetUp() override {
        orvel::AreaInstall install;
        orvel::shell::installShellArea(install);
    }
};
[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new ShellNavigatorEnvironment);
}  // namespace
