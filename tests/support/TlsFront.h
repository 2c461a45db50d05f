#pragma once

#include <QSslServer>
#include <QString>
#include <QUrl>

#include "support/TestBackendCerts.h"

namespace orvel::test {

// A TLS front on 127.0.0.1 under a test leaf that passes every connection on, byte for byte, to a
// plain server (the media server's ws:// address), so clients reach it by a wss:// one.
class TlsFront {
public:
    TlsFront(const TestLeaf& leaf, const QUrl& inner);
    TlsFront(const TlsFront&) = delete;
    TlsFront& operator=(const TlsFront&) = delete;

    // Listens on a free port; false when it cannot.
    bool listen();
    QString wssUrl() const;
    // Refuses new connections from then on.
    void close() { server_.close(); }

private:
    void accept();

    QUrl inner_;
    QSslServer server_;
};

}  // namespace orvel::test
