#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace orvel::test {

// A server certificate with its private key.
struct TestLeaf {
    QSslCertificate certificate;
    QSslKey key;
};

// Certificates for the test backend, made once per process when first asked for (no key is ever stored
// in the repository): a test root and leaves for 127.0.0.1 under it, a leaf under an unrelated root and
// a leaf under the test root for another host name.
struct TestCertificates {
    QString rootPem;         // the root tests pin
    QString otherRootPem;    // a root nothing pins
    TestLeaf leaf;           // CN and IP 127.0.0.1, issued by the test root
    TestLeaf otherRootLeaf;  // CN and IP 127.0.0.1, issued by the other root
    TestLeaf wrongNameLeaf;  // "wrong.example", issued by the test root

    static const TestCertificates& shared();
};

// A root of one's own, kept in files by the standalone backend so a build can pin it.
struct TestRoot {
    QString certificatePem;
    QString keyPem;  // PKCS#8

    // A new root valid from an hour ago for `days`.
    static TestRoot make(int days);
    // A leaf for the IP address `host` under this root. Throws std::runtime_error when the key or the
    // certificate cannot be read.
    TestLeaf issueLeaf(const QString& host) const;
};

}  // namespace orvel::test
