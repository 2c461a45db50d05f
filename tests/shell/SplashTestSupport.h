/*
 * Replaces the splash screen's stored settings and its dance with recorders that a test can read
 * back. The settings are plain fields the test may set itself, so seenWrites is what tells a real
 * markSplashSeen call from a preset value. Dance calls go into one list as strings, which keeps
 * the order across play, cue and stop.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "shell/splash/SplashDance.h"
#include "shell/splash/SplashSettings.h"
#include "support/FakeTickers.h"
#include "support/QtPrinters.h"

namespace orvel::test {

// Splash settings in memory, counting the writes.
class FakeSplashSettings : public shell::SplashSettings {
public:
    bool seen = false;
    bool haptics = true;
    bool live = true;
    int seenWrites = 0;

    bool splashSeen() const override { return seen; }
    bool splashHaptics() const override { return haptics; }
    bool liveBackground() const override { return live; }
    void markSplashSeen() override {
        seen = true;
        ++seenWrites;
    }
};

// Records every dance call as text, in order.
class RecordingDance : public shell::SplashDance {
public:
    QStringList calls;
    void play(shell::OrvelDance dance, bool splashSeen) override {
        calls << shell::danceText(dance) + (splashSeen ? " seen" : " first");
    }
    void cue(int position) override { calls << QStringLiteral("cue %1").arg(position); }
    void stop() override { calls << QStringLiteral("stop"); }
    // Matches by prefix, so "cue" counts each cue call, but "cue 1" also counts "cue 12".
    int count(const QString& prefix) const {
        int n = 0;
        for (const QString& c : calls) n += c.startsWith(prefix);
        return n;
    }
};

}  // namespace orvel::test
