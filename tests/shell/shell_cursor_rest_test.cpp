// A window left alone draws nothing: a focused text field's cursor blinks while the user works and
// comes to rest, lit, once the window has had no input for a while; the next key makes it blink again.

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>

#include "shell/shell/CursorBlinkRest.h"
#include "support/FakeTime.h"

namespace orvel::shell {
namespace {

using test::spinUntil;

class CursorRest : public ::testing::Test {
protected:
    void SetUp() override {
        platformFlashMs = QGuiApplication::styleHints()->cursorFlashTime();
        // A quick blink, so a blinking cursor shows within a short wait.
        QGuiApplication::styleHints()->setCursorFlashTime(100);
        window.resize(320, 120);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nTextEdit { width: 300; height: 40; text: \"Привет\" }", QUrl());
        field.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_TRUE(field) << component.errorString().toStdString();
        field->setParentItem(window.contentItem());
        QObject::connect(&window, &QQuickWindow::frameSwapped, [this] { ++frames; });
        window.show();
        window.requestActivate();
        ASSERT_TRUE(spinUntil([this] { return window.isExposed() && frames > 0; }, 10000));
        field->forceActiveFocus();
        ASSERT_TRUE(field->hasActiveFocus());
        rest = std::make_unique<CursorBlinkRest>(time);
        rest->watch(&window);
    }
    void TearDown() override {
        rest.reset();
        EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), 100) << "the blink is given back";
        QGuiApplication::styleHints()->setCursorFlashTime(platformFlashMs);
    }
    // Whether the field's text control runs its blink timer (half the flash time, 50 ms here).
    bool blinkTimerRuns() const {
        for (QObject* part : field->findChildren<QObject*>())
            for (const QAbstractEventDispatcher::TimerInfo& timer :
                 QAbstractEventDispatcher::instance()->registeredTimers(part))
                if (timer.interval == 50) return true;
        return false;
    }

    int platformFlashMs = 0;
    test::FakeTime time;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> field;
    std::unique_ptr<CursorBlinkRest> rest;
    int frames = 0;
};

TEST_F(CursorRest, TheCursorBlinksUntilTheWindowHasBeenLeftAloneThenRestsLitUntilTheNextKey) {
    frames = 0;
    EXPECT_TRUE(spinUntil([this] { return frames >= 2; }, 10000)) << "a focused field blinks";
    EXPECT_TRUE(blinkTimerRuns());

    time.advance(CursorBlinkRest::kRestMs - 1);
    EXPECT_FALSE(rest->resting());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    QGuiApplication::sendEvent(&window, &key);
    time.advance(CursorBlinkRest::kRestMs - 1);
    EXPECT_FALSE(rest->resting()) << "a key starts the wait again";

    time.advance(1);
    ASSERT_TRUE(rest->resting());
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), 0);
    test::drainEvents();
    EXPECT_FALSE(blinkTimerRuns()) << "a resting cursor runs no timer, so it draws nothing";

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QGuiApplication::sendEvent(&window, &press);
    EXPECT_FALSE(rest->resting());
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), 100);
    frames = 0;
    EXPECT_TRUE(spinUntil([this] { return frames >= 2; }, 10000)) << "it blinks again";
}

}  // namespace
}  // namespace orvel::shell
