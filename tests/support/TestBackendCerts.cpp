/*
 * Makes throwaway ECDSA P-256 roots and server leaves with Botan and converts them to Qt's
 * certificate and key types through PEM. The shared set is built in memory on first use from two
 * fresh roots. A root kept by the caller instead travels as PEM text and is parsed again for each
 * leaf it issues. Both ways end in the same leaf builder, so their leaves differ only in issuer
 * and host.
 */
#include "support/TestBackendCerts.h"

#include <botan/auto_rng.h>
#include <botan/data_src.h>
#include <botan/ec_group.h>
#include <botan/ecdsa.h>
#include <botan/pkcs8.h>
#include <botan/x509_ca.h>
#include <botan/x509self.h>
#include <chrono>

namespace orvel::test {
namespace {

using Clock = std::chrono::system_clock;

// An issuer in Botan's own types: the key signs, and the certificate supplies the issuer name that
// leaves carry.
struct Authority {
    std::unique_ptr<Botan::ECDSA_PrivateKey> key;
    std::unique_ptr<Botan::X509_Certificate> certificate;
};

// Negative hours give a time in the past; validity starts at -1 so that a slightly slow clock
// still accepts a new certificate.
Botan::X509_Time hoursFromNow(int hours) { return Botan::X509_Time(Clock::now() + std::chrono::hours(hours)); }

Authority makeRoot(Botan::RandomNumberGenerator& rng, const std::string& name, int days = 7) {
    Authority root;
    root.key = std::make_unique<Botan::ECDSA_PrivateKey>(rng, Botan::EC_Group("secp256r1"));
    Botan::X509_Cert_Options options(name + "/RU/Orvel Test");
    // Marks the certificate as a CA with a path limit of 1; without the CA mark, verifiers reject
    // leaves signed by it.
    options.CA_key(1);
    options.start = hoursFromNow(-1);
    options.end = hoursFromNow(24 * days);
    root.certificate = std::make_unique<Botan::X509_Certificate>(
        Botan::X509::create_self_signed_cert(options, *root.key, "SHA-256", rng));
    return root;
}

TestLeaf makeLeaf(Botan::RandomNumberGenerator& rng, const Authority& issuer, const std::string& host, bool ipAddress) {
    Botan::ECDSA_PrivateKey key(rng, Botan::EC_Group("secp256r1"));
    Botan::X509_Cert_Options options(host + "/RU/Orvel Test");
    // Clients check an address against IP entries and a name against DNS entries, so the host must
    // go into the matching field.
    if (ipAddress)
        options.ip = host;
    else
        options.dns = host;
    options.add_ex_constraint("PKIX.ServerAuth");
    const Botan::PKCS10_Request request = Botan::X509::create_cert_req(options, key, "SHA-256", rng);
    const Botan::X509_CA ca(*issuer.certificate, *issuer.key, "SHA-256", rng);
    // A leaf lasts 24 * 7 = 168 hours from now, whatever lifetime its root was given.
    const Botan::X509_Certificate certificate = ca.sign_request(request, rng, hoursFromNow(-1), hoursFromNow(24 * 7));
    TestLeaf leaf;
    leaf.certificate = QSslCertificate(QByteArray::fromStdString(certificate.PEM_encode()), QSsl::Pem);
    leaf.key = QSslKey(QByteArray::fromStdString(Botan::PKCS8::PEM_encode(key)), QSsl::Ec, QSsl::Pem);
    // Qt reports unreadable PEM as a null object, not an exception; throwing here stops it before
    // it surfaces as a puzzling handshake error.
    if (leaf.certificate.isNull() || leaf.key.isNull()) throw std::runtime_error("test certificate not readable");
    return leaf;
}

TestCertificates make() {
    Botan::AutoSeeded_RNG rng;
    const Authority root = makeRoot(rng, "Orvel Test Root");
    const Authority other = makeRoot(rng, "Unrelated Test Root");
    TestCertificates out;
    out.rootPem = QString::fromStdString(root.certificate->PEM_encode());
    out.otherRootPem = QString::fromStdString(other.certificate->PEM_encode());
    out.leaf = makeLeaf(rng, root, "127.0.0.1", true);
    // Same address as the good leaf, so only the unknown issuer can make a client refuse it; the
    // next leaf keeps the good root and differs only in name.
    out.otherRootLeaf = makeLeaf(rng, other, "127.0.0.1", true);
    out.wrongNameLeaf = makeLeaf(rng, root, "wrong.example", false);
    return out;
}

}  // namespace

TestRoot TestRoot::make(int days) {
    Botan::AutoSeeded_RNG rng;
    const Authority root = makeRoot(rng, "Orvel Test Root", days);
    return {QString::fromStdString(root.certificate->PEM_encode()),
            QString::fromStdString(Botan::PKCS8::PEM_encode(*root.key))};
}

TestLeaf TestRoot::issueLeaf(const QString& host) const {
    Botan::AutoSeeded_RNG rng;
    Authority root;
    try {
        Botan::DataSource_Memory certificate(certificatePem.toStdString());
        root.certificate = std::make_unique<Botan::X509_Certificate>(certificate);
        Botan::DataSource_Memory key(keyPem.toStdString());
        std::unique_ptr<Botan::Private_Key> loaded = Botan::PKCS8::load_key(key);
        auto* ecdsa = dynamic_cast<Botan::ECDSA_PrivateKey*>(loaded.get());
        // Thrown inside the try but not a Botan::Exception, so it leaves with its own message;
        // `loaded` still owns the key and frees it.
        if (!ecdsa) throw std::runtime_error("the root key is not an ECDSA key");
        // Ownership moves from the base-class pointer to the typed one; without the release both
        // would delete the same key.
        loaded.release();
        root.key.reset(ecdsa);
    } catch (const Botan::Exception& e) {
        throw std::runtime_error(std::string("the root is not readable: ") + e.what());
    }
    return makeLeaf(rng, root, host.toStdString(), true);
}

const TestCertificates& TestCertificates::shared() {
    // A function-local static is built once even when threads race for it, and if make() throws,
    // the next call tries again.
    static const TestCertificates certificates = make();
    return certificates;
}

}  // namespace orvel::test
