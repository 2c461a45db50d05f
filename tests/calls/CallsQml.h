#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/providers/ProviderScope.h"
#include "design/DesignQmlTypes.h"
#include "support/QmlHarness.h"

void qml_register_types_Orvel_Calls();
void qml_register_types_Orvel_Chats();
void qml_register_types_Orvel_Core();

namespace orvel::test {

// A real window over the calls area's QML types; the scene closes before the provider scope goes.
class CallsQml : public ::testing::Test, public QmlHarness {
protected:
    CallsQml() {
        [[maybe_unused]] volatile auto calls = &qml_register_types_Orvel_Calls;
        [[maybe_unused]] volatile auto chats = &qml_register_types_Orvel_Chats;
        [[maybe_unused]] volatile auto design = &qml_register_types_Orvel_Design;
        [[maybe_unused]] volatile auto foundation = &qml_register_types_Orvel_Core;
    }
    void TearDown() override {
        close();
        scope.reset();
    }

    std::unique_ptr<ProviderScope> scope;
};

}  // namespace orvel::test
