#pragma once

#include <QList>

#include "calls/secretary/SecretaryService.h"
#include "data/realtime/Completer.h"

namespace orvel::test {

// A receptionist whose run lasts until the test (or stopReceptionist) ends it.
class FakeSecretaryService final : public calls::SecretaryService {
public:
    QCoro::Task<> runReceptionist(calls::SecretaryRequest request) override {
        runs << request;
        data::Completer<void> gate;
        gate_ = gate;
        co_await gate.future();
    }
    void stopReceptionist() override {
        ++stops;
        finish();
    }
    void finish() { gate_.complete(); }

    QList<calls::SecretaryRequest> runs;
    int stops = 0;

private:
    data::Completer<void> gate_;
};

}  // namespace orvel::test
