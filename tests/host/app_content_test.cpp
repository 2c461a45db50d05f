#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "orvel/engine/Engine.h"
#include "orvel/engine/ViewController.h"
#include "support/BuildPaths.h"
#include "support/FakeTime.h"

namespace {

// The application module, loaded as the program loads it, draws its first page into the window.
TEST(ApplicationContent, FirstPageIsDrawnWithTheThemeAndText) {
    QTemporaryDir data;
    qputenv("ORVEL_DATA_DIR", data.path().toLocal8Bit());
    orvel::engine::Engine engine({});
    orvel::engine::ViewController view(&engine, QSize(640, 400));
    QString error;
    ASSERT_TRUE(
        engine.runApplication(QFileInfo(orvel::test::besideTestProgram(ORVEL_PROGRAM_PATH)).absolutePath(), &error))
        << error.toStdString();
    ASSERT_TRUE(orvel::test::spinUntil([&] { return view.rootItem() != nullptr; }));
    view.window()->show();
    EXPECT_EQ(view.rootItem()->width(), 640);
    EXPECT_EQ(view.rootItem()->height(), 400);
    bool drawn = false;
    view.onNextFrame([&] { drawn = true; });
    view.forceRedraw();
    ASSERT_TRUE(orvel::test::spinUntil([&] { return drawn; }));
    const QImage image = view.window()->grabWindow();
    ASSERT_FALSE(image.isNull());
    // More than the window's clear colour: the backdrop and the word mark are painted.
    QSet<QRgb> colors;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) colors.insert(image.pixel(x, y));
    EXPECT_GT(colors.size(), 8);
    view.window()->hide();
}

}  // namespace
