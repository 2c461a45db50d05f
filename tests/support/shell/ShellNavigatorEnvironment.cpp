#include <gtest/gtest.h>

#include "shell/ShellArea.h"

void qml_register_types_Orvel_Shell();

// Feature screens navigate through the shell's router, as they do in the program, and show the
// blocks the shell provides (its QML module linked in).
namespace {
struct ShellNavigatorEnvironment : ::testing::Environment {
    void SetUp() override {
        [[maybe_unused]] volatile auto shellTypes = &qml_register_types_Orvel_Shell;
        orvel::AreaInstall install;
        orvel::shell::installShellArea(install);
    }
};
[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new ShellNavigatorEnvironment);
}  // namespace
