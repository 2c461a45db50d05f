#pragma once

#include "data/net/ApiClient.h"
#include "support/AwaitTask.h"
#include "support/TestBackendHttp.h"

namespace orvel::test {

// An ordering barrier through the HTTPS test backend: a request over `client` that the backend answers
// at once, awaited, then the events its answer set off. A request the program made over that client
// before it has reached the backend by then, and an answer the backend gave before it has been handled,
// so "nothing was sent" and "the late answer changed nothing" are read without a wait.
inline void passBackendBarrier(data::ApiClient& client) {
    awaitTask(client.apiGet(QString::fromLatin1(TestHttpsServer::kBarrierPath)));
    drainEvents();
}

}  // namespace orvel::test
