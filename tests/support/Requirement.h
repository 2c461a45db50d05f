#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace orvel::test {

// Whether this run is CI's (CI=true), where every tool a test needs is installed.
inline bool inCi() { return qgetenv("CI") == QByteArrayLiteral("true"); }

}  // namespace orvel::test

// A test that needs something this machine lacks: skipped on a developer's machine, a failure in CI.
#define ORVEL_REQUIRE(condition, why)                   \
    do {                                                \
        if (!(condition)) {                             \
            if (::orvel::test::inCi()) FAIL() << (why); \
            GTEST_SKIP() << (why);                      \
        }                                               \
    } while (false)
