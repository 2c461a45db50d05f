#pragma once

#include <QQmlContext>
#include <QQuickItem>
#include <gtest/gtest.h>

#include "core/providers/ProviderScope.h"
#include "design/DesignQmlTypes.h"
#include "support/QmlHarness.h"

void qml_register_types_Orvel_Account();
void qml_register_types_Orvel_Assistant();
void qml_register_types_Orvel_Chats();

namespace orvel::test {

// One assistant-area page in the QML harness: the first page of a page stack (so its dialogs have a
// navigator) under a notice scope.
struct ScreenWindow : QmlHarness {
    static void prepareScenes() {
        [[maybe_unused]] volatile auto account = &qml_register_types_Orvel_Account;
        [[maybe_unused]] volatile auto assistant = &qml_register_types_Orvel_Assistant;
        [[maybe_unused]] volatile auto chats = &qml_register_types_Orvel_Chats;
        [[maybe_unused]] volatile auto design = &qml_register_types_Orvel_Design;
    }

    // `page` is a QML object of Orvel.Assistant, e.g. `NotesPage { objectName: "screen" }`.
    void open(ProviderScope& scope, const QByteArray& page, QSize size = {420, 900}) {
        close();
        scope.attachTo(qml().rootContext());
        ASSERT_TRUE(
            create("import QtQuick\nimport Orvel.Design\nimport Orvel.Assistant\n"
                   "SnackScope { PageStackView { objectName: \"stack\"; anchors.fill: parent\n"
                   "initialPage: Component { " +
                   page + " } } }\n"));
        ASSERT_TRUE(QmlHarness::show(size));
    }
};

}  // namespace orvel::test
