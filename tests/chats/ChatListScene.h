#pragma once

#include <QQmlComponent>
#include <QQmlContext>
#include <QTest>
#include <gtest/gtest.h>

#include "core/text/AppStrings.h"
#include "design/DesignQmlTypes.h"
#include "design/theme/OrvelTheme.h"
#include "support/FakeTime.h"
#include "support/QmlHarness.h"

void qml_register_types_Orvel_Chats();
void qml_register_types_Orvel_Core();

namespace orvel::test {

// Chat components in the QML harness, with the chats, design and foundation modules linked.
class ChatListScene : public ::testing::Test, protected QmlHarness {
protected:
    ChatListScene() {
        [[maybe_unused]] volatile auto chats = &qml_register_types_Orvel_Chats;
        [[maybe_unused]] volatile auto design = &qml_register_types_Orvel_Design;
        [[maybe_unused]] volatile auto core = &qml_register_types_Orvel_Core;
    }
    void TearDown() override { close(); }

    // Builds `body` (QML with the chats and design imports added) in a window of `size`.
    QQuickItem* load(const QByteArray& body, QSize size = {400, 800}) {
        if (!create("import QtQuick\nimport Orvel.Design\nimport Orvel.Chats\n" + body)) return nullptr;
        show(size);
        return root;
    }
};

}  // namespace orvel::test
