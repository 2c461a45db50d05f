#pragma once

#include <QSet>
#include <QStringList>
#include <memory>

#include "data/tls/PinConfig.h"
#include "support/TestBackend.h"

namespace orvel::test {

// PinConfig that admits the test backend: its root and 127.0.0.1.
inline data::PinConfigPtr backendPins() {
    return std::make_shared<const data::PinConfig>(QStringList{TestBackend::rootPem()},
                                                   QSet<QString>{QStringLiteral("127.0.0.1")});
}

}  // namespace orvel::test
