// The host is a widgets program (tray menu, file dialog), so its tests run under QApplication; this
// main takes the place of the shared one.
#include <QApplication>
#include <gtest/gtest.h>

#include "support/QmlWarningCheck.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    orvel::test::installQmlWarningCheck();
    return RUN_ALL_TESTS();
}
