/*
 * Tests the device's confirmation key from its arithmetic up to its use. Fixed vectors and DER
 * tables pin the exact bytes of signatures and public keys, and a second library verifies them
 * from the public text alone. The storage tests show when a key is reused, replaced or left
 * untouched. The registration tests send it to two services on a test backend and follow the
 * marker that stops repeated sending. The last test joins the key to a user prompt.
 */
#include <gtest/gtest.h>

#include <botan/pubkey.h>
#include <botan/x509_key.h>

#include "NetFixture.h"
#include "data/keys/ConfirmKey.h"
#include "data/keys/ConfirmKeyRegistration.h"
#include "data/keys/StrongAuthSigner.h"
#include "support/InMemorySecureStore.h"

namespace orvel::data {
namespace {

using test::InMemorySecureStore;

using test::awaitTask;
using test::TestJson;
using test::TestResponse;

// The private key of the published RFC 6979 examples for P-256, which lets the expected point and
// signatures be constants.
const char* kRfcKey = "C9AFA9D845BA75166B5C215767B1D6934E50C3DB36E89B127B8A622B120F6721";

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// Decodes strictly: a character outside the URL-safe alphabet gives an empty array instead of
// being skipped, so a wrongly encoded text cannot pass as a good one.
QByteArray fromBase64Url(const QString& text) {
    auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

// Verifies a signature text the way a server would: from the public-key text alone.
bool verifies(const QString& publicKeyText, const QString& message, const QString& signatureText) {
    const QByteArray spki = fromBase64Url(publicKeyText);
    const QByteArray signature = fromBase64Url(signatureText);
    // load_key() throws on bytes that are not a public key, so the text must hold a well-formed
    // one.
    std::unique_ptr<Botan::Public_Key> key(Botan::X509::load_key(std::vector<uint8_t>(spki.begin(), spki.end())));
    // The verifier hashes with SHA-256 itself, so it gets the plain message. DER_SEQUENCE makes it
    // expect two INTEGERs in a SEQUENCE, not r and s as fixed-width halves.
    Botan::PK_Verifier verifier(*key, "EMSA1(SHA-256)", Botan::DER_SEQUENCE);
    const QByteArray m = message.toUtf8();
    return verifier.verify_message(reinterpret_cast<const uint8_t*>(m.constData()), m.size(),
                                   reinterpret_cast<const uint8_t*>(signature.constData()), signature.size());
}

TEST(ConfirmKey, Rfc6979P256Sha256Vectors) {
    const ConfirmKey key = *ConfirmKey::fromHex(QString::fromLatin1(kRfcKey));
    // The uncompressed form: the byte 04, then X and Y with 32 bytes each, 65 in all.
    EXPECT_EQ(key.publicPoint(), hex("04"
                                     "60FED4BA255A9D31C961EB74C6356D68C049B8923B61FA6CE669622E60F29FB6"
                                     "7903FE1008B8BC99A41AE9E95628BC64F2F1B20C2D7E9F5177A3C294D4462299"));
    struct Case {
        const char* message;
        const char* r;
        const char* s;
    };
    const Case cases[] = {
        {"sample", "EFD48B2AACB6A8FD1140DD9CD45E81D69D2C877B56AAF991C34D0EA84EAF3716",
         "F7CB1C942D657C41D436C7A1B6E29F65F3E900DBB9AFF4064DC4AB2F843ACDA8"},
        {"test", "F1ABB023518351CD71D881567B1EA663ED3EFCF6C5132B354F28D3B0B7D38367",
         "019F4113742A2B14BD25926B49C649155F267E60D3814B4C0CC84250E46F0083"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The nonce is derived from the key and the message, so r and s can be compared with
        // constants; a random nonce would change them on each run.
        const auto [r, s] = key.signRaw(QString::fromLatin1(c.message));
        EXPECT_EQ(r.toHex().toUpper(), QByteArray(c.r));
        EXPECT_EQ(s.toHex().toUpper(), QByteArray(c.s));
    }
    // "sample": both values have the top bit set, so each INTEGER takes 33 bytes; s stays above n/2.
    const QByteArray der = fromBase64Url(key.signDeterministic(QStringLiteral("sample")));
    // The length 0x46 is 70: twice a 2-byte header plus 33 (0x21) bytes of content. The added 00
    // keeps the top bit from being read as a minus sign.
    EXPECT_EQ(der.toHex().toUpper(), QByteArray("3046022100"
                                                "EFD48B2AACB6A8FD1140DD9CD45E81D69D2C877B56AAF991C34D0EA84EAF3716"
                                                "022100"
                                                "F7CB1C942D657C41D436C7A1B6E29F65F3E900DBB9AFF4064DC4AB2F843ACDA8"));
    EXPECT_EQ(key.signDeterministic(QStringLiteral("sample")), key.signDeterministic(QStringLiteral("sample")));
}

TEST(ConfirmKey, PublicKeyText) {
    const ConfirmKey key = *ConfirmKey::fromHex(QString::fromLatin1(kRfcKey));
    const QString text = key.publicKeySpki();
    // The 26-byte header and the 65-byte point make 91 bytes. Thirty groups of three give 120
    // characters and the last byte gives 2, with no padding.
    EXPECT_EQ(text.size(), 122);
    EXPECT_FALSE(text.contains(QLatin1Char('=')) || text.contains(QLatin1Char('+')) || text.contains(QLatin1Char('/')));
    const QByteArray der = fromBase64Url(text);
    // The fixed start of a P-256 public key in DER: the algorithm and curve identifiers, then the
    // head of the bit string. What follows is the point itself.
    EXPECT_EQ(der.left(26), hex("3059301306072a8648ce3d020106082a8648ce3d030107034200"));
    EXPECT_EQ(der.mid(26), key.publicPoint());
    EXPECT_TRUE(verifies(text, QStringLiteral("hello"), key.signDeterministic(QStringLiteral("hello"))));
}

TEST(ConfirmKey, DerIntegerTable) {
    struct Case {
        const char* magnitude;
        const char* der;
    };
    // Leading zeros are stripped first, then one 00 is put back if the top bit is set. So 000001
    // becomes 01, while 80 becomes 00 80 with length 2. Zero and empty input both give a single 00
    // byte, as an INTEGER may not have empty content.
    const Case cases[] = {
        {"", "020100"},
        {"00", "020100"},
        {"000001", "020101"},
        {"7f", "02017f"},
        {"80", "02020080"},
        {"00ff", "020200ff"},
        // 32 bytes with the top bit set take 33; a value below 2^247 takes 31 or fewer.
        {"ff00000000000000000000000000000000000000000000000000000000000001",
         "022100ff00000000000000000000000000000000000000000000000000000000000001"},
        {"007f000000000000000000000000000000000000000000000000000000000000",
         "021f7f000000000000000000000000000000000000000000000000000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.magnitude);
        EXPECT_EQ(derInteger(hex(c.magnitude)).toHex(), QByteArray(c.der));
    }
    // The parts are 020101 with 3 bytes and 02020080 with 4, hence the sequence length 07.
    EXPECT_EQ(derSignature(hex("01"), hex("80")).toHex(), QByteArray("3007020101020200"
                                                                     "80"));
}

TEST(ConfirmKey, StoredScalarForms) {
    // The order of the P-256 group. A private scalar must lie between 1 and n - 1, so the value
    // one below it loads and n itself is refused.
    const QString n = QStringLiteral("FFFFFFFF00000000FFFFFFFFFFFFFFFFBCE6FAADA7179E84F3B9CAC2FC632551");
    struct Case {
        QString text;
        bool valid;
    };
    // Parsing is strict, unlike QByteArray::fromHex, which skips characters it does not know: a
    // prefix, a space or another letter rejects the whole text.
    const Case cases[] = {
        {QString::fromLatin1(kRfcKey).toLower(), true},
        {QString::fromLatin1(kRfcKey), true},
        {QStringLiteral("1"), true},
        {QStringLiteral("0000000001"), true},
        {QStringLiteral("FFFFFFFF00000000FFFFFFFFFFFFFFFFBCE6FAADA7179E84F3B9CAC2FC632550"), true},
        {n, false},
        {QStringLiteral("0"), false},
        {QString(), false},
        {QStringLiteral("xyz"), false},
        {QStringLiteral("0x12"), false},
        {QStringLiteral("12 34"), false},
        {QString(300, QLatin1Char('1')), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ConfirmKey::fromHex(c.text).has_value(), c.valid);
    }
    // Fewer than 64 digits (leading zeros dropped) load as the same key and are stored without them.
    const auto small =
        ConfirmKey::fromHex(QStringLiteral("00000000000000000000000000000000000000000000000000000000000abc12"));
    EXPECT_EQ(small->scalarHex(), QStringLiteral("abc12"));
    EXPECT_EQ(ConfirmKey::fromHex(QStringLiteral("abc12"))->publicKeySpki(), small->publicKeySpki());
}

TEST(ConfirmKey, LoadOrCreate) {
    InMemorySecureStore store;
    const LoadedConfirmKey first = awaitTask(loadOrCreateConfirmKey(store));
    EXPECT_TRUE(first.isNew);
    const QString stored = store.entries.value(QString::fromLatin1(kConfirmKeyStoreKey));
    // The store holds the scalar in the form scalarHex() gives: lower case, without leading zeros.
    EXPECT_EQ(stored, first.key.scalarHex());
    EXPECT_FALSE(stored.startsWith(QLatin1Char('0')));
    EXPECT_EQ(stored, stored.toLower());

    const LoadedConfirmKey again = awaitTask(loadOrCreateConfirmKey(store));
    EXPECT_FALSE(again.isNew);
    EXPECT_EQ(again.key.publicKeySpki(), first.key.publicKeySpki());

    // A value that was read but does not parse counts as no key. The new one overwrites it, which
    // changes the device's public key.
    store.entries[QString::fromLatin1(kConfirmKeyStoreKey)] = QStringLiteral("not hex");
    const LoadedConfirmKey replaced = awaitTask(loadOrCreateConfirmKey(store));
    EXPECT_TRUE(replaced.isNew);
    EXPECT_NE(replaced.key.publicKeySpki(), first.key.publicKeySpki());
    EXPECT_TRUE(ConfirmKey::fromHex(store.entries.value(QString::fromLatin1(kConfirmKeyStoreKey))));

    // A store that cannot be read keeps its key: nothing is generated over it.
    store.failingReads.insert(QString::fromLatin1(kConfirmKeyStoreKey));
    const QStringList writesBefore = store.writeLog;
    EXPECT_THROW(awaitTask(loadOrCreateConfirmKey(store)), SecureStoreError);
    EXPECT_EQ(store.writeLog, writesBefore);
}

// The identity and assistant services, each checking the proof against the key it carries.
class RegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Builds the handler for either service. The handlers look at brainFails and attestation
        // when a request arrives, so a test can switch them between two calls.
        const auto handler = [this](bool brain) {
            return [this, brain](const test::RecordedRequest& request) {
                const TestJson body = request.json();
                const QString key = QString::fromStdString(body.value("public_key", ""));
                const QString user = QString::fromStdString(request.header("x-test-user").toStdString());
                // The proof covers the user, the device and the key text. It is rebuilt here from
                // the user header and the fixed device "d1", so registering with another device id
                // would be refused.
                bool ok = body.is_object() && verifies(key, deviceKeyProof(user, QStringLiteral("d1"), key),
                                                       QString::fromStdString(body.value("proof", "")));
                // The proof is checked before the simulated outage, so a 503 also means that the
                // proof was good.
                if (!ok) return TestResponse::json(400, {{"error", "bad_proof"}});
                if (brain && brainFails) return TestResponse::json(503, {{"error", "unavailable"}});
                // The attestation comes from the identity service alone; the assistant service
                // answers with an empty object.
                return TestResponse::json(
                    200, brain || !attestation ? TestJson::object() : TestJson{{"attestation", "att-1"}});
            };
        };
        backend.http().route("PUT", "/id/v1/devices/me/confirm-key", handler(false));
        backend.http().route("PUT", "/brain/v1/devices/me/confirm-key", handler(true));
    }

    std::optional<ConfirmKey> registerAs(const QString& user) {
        // Must be set before the call, because the clients read it when they send.
        currentUser = user;
        return awaitTask(registerConfirmKey(&store, assistant.get(), Identity{user, QStringLiteral("d1")}, main.get()));
    }
    QList<test::RecordedRequest> puts(const char* path) { return backend.http().requestsTo(path); }

    // The order of these members matters: the clients at the end are built by clientFor(), which
    // uses the backend and the kit and keeps the address of currentUser.
    test::TestBackend backend;
    test::ClientKit kit;
    InMemorySecureStore store;
    bool brainFails = false;
    bool attestation = true;
    QString currentUser;
    // The services learn the user from a test header so they can rebuild the proof text.
    std::unique_ptr<ApiClient> main = clientFor();
    // Both clients reach the same backend, which tells the services apart by path.
    std::unique_ptr<ApiClient> assistant = clientFor();

private:
    std::unique_ptr<ApiClient> clientFor() {
        ApiClient::Options options;
        // Set first, as the pinned HTTP client below is created for this address.
        options.baseUrl = backend.httpsOrigin();
        options.httpClient =
            std::make_unique<UserHeaderClient>(httpClientForPolicy(kit.pins, options.baseUrl, kit.time), &currentUser);
        options.timers = &kit.time;
        return std::make_unique<ApiClient>(std::move(options));
    }
    // Adds the user header and passes everything else on to the client it owns.
    class UserHeaderClient : public HttpClient {
    public:
        UserHeaderClient(std::unique_ptr<HttpClient> inner, const QString* user)
            : inner_(std::move(inner)), user_(user) {}
        std::unique_ptr<HttpExchange> start(HttpRequest request) override {
            setHttpHeader(request.headers, "X-Test-User", user_->toUtf8());
            return inner_->start(std::move(request));
        }
        void close() override { inner_->close(); }

    private:
        std::unique_ptr<HttpClient> inner_;
        // A pointer and not a copy, so a change of user applies to the next request. The string
        // must outlive the client.
        const QString* user_;
    };
};

TEST_F(RegistrationTest, MarkerOnlyAfterBothServicesAcceptAndRepeatsUntilThen) {
    brainFails = true;
    EXPECT_FALSE(registerAs(QStringLiteral("userA")));
    EXPECT_EQ(puts("/id/v1/devices/me/confirm-key").size(), 1);
    EXPECT_EQ(puts("/brain/v1/devices/me/confirm-key").size(), 1);
    // The identity service has accepted by now, yet one acceptance is not enough for a marker.
    EXPECT_FALSE(store.entries.contains(QStringLiteral("orvel_confirm_key_sent:userA:d1")));

    brainFails = false;
    const std::optional<ConfirmKey> key = registerAs(QStringLiteral("userA"));
    ASSERT_TRUE(key);
    EXPECT_EQ(puts("/id/v1/devices/me/confirm-key").size(), 2) << "both PUTs are repeated";
    EXPECT_EQ(puts("/brain/v1/devices/me/confirm-key").size(), 2);
    // The marker stores the public key and not just a flag, so a later change of key can be
    // noticed.
    EXPECT_EQ(store.entries.value(QStringLiteral("orvel_confirm_key_sent:userA:d1")), key->publicKeySpki());
    const TestJson brainBody = puts("/brain/v1/devices/me/confirm-key").last().json();
    // The value comes from the identity service's answer, so that PUT has to finish before this
    // one is built.
    EXPECT_EQ(brainBody.value("attestation", ""), "att-1");

    // Registered: a rebuild sends nothing.
    EXPECT_TRUE(registerAs(QStringLiteral("userA")));
    // Still the two PUTs to each service from the rounds before.
    EXPECT_EQ(backend.http().requests().size(), 4);

    // Another user on the same installation registers the same key under its own marker.
    attestation = false;
    const std::optional<ConfirmKey> forB = registerAs(QStringLiteral("userB"));
    ASSERT_TRUE(forB);
    EXPECT_EQ(forB->publicKeySpki(), key->publicKeySpki());
    EXPECT_EQ(store.entries.value(QStringLiteral("orvel_confirm_key_sent:userB:d1")), key->publicKeySpki());
    const TestJson plain = puts("/brain/v1/devices/me/confirm-key").last().json();
    ASSERT_TRUE(plain.is_object());
    EXPECT_EQ(plain.size(), 2u) << plain.dump();
    // Sorting by name would put "proof" first, so this checks the order in which the body was
    // written.
    EXPECT_EQ(plain.begin().key(), "public_key");
    EXPECT_TRUE(plain.contains("proof"));
}

TEST_F(RegistrationTest, MissingInputsOrAStaleMarker) {
    // Any one missing input ends the call before it has an effect: no request is sent and no key
    // is created in the store.
    EXPECT_FALSE(awaitTask(registerConfirmKey(&store, assistant.get(), std::nullopt, main.get())));
    EXPECT_FALSE(awaitTask(registerConfirmKey(&store, nullptr, Identity{"u", "d1"}, main.get())));
    EXPECT_FALSE(awaitTask(registerConfirmKey(nullptr, assistant.get(), Identity{"u", "d1"}, main.get())));
    EXPECT_TRUE(backend.http().requests().isEmpty());
    EXPECT_TRUE(store.entries.isEmpty());

    ASSERT_TRUE(registerAs(QStringLiteral("userA")));
    // The marker exists but names a different key, so it does not count and both services are
    // asked again.
    store.entries[QStringLiteral("orvel_confirm_key_sent:userA:d1")] = QStringLiteral("an older key");
    ASSERT_TRUE(registerAs(QStringLiteral("userA")));
    EXPECT_EQ(puts("/id/v1/devices/me/confirm-key").size(), 2);

    // A failing secure store is not an ApiException: it reaches the caller.
    store.failAll = true;
    EXPECT_THROW(registerAs(QStringLiteral("userA")), SecureStoreError);
}

TEST(StrongAuthSigner, AbsentWithoutAnAuthenticator) {
    // The result is an empty signer, which callers can test before offering the confirmation.
    EXPECT_FALSE(strongAuthSigner(nullptr, [] { return QCoro::Task<std::optional<ConfirmKey>>(); }));

    const ConfirmKey key = *ConfirmKey::fromHex(QString::fromLatin1(kRfcKey));
    QStringList reasons;
    bool approve = true;
    bool haveKey = true;
    const StrongAuthSigner signer = strongAuthSigner(
        [&](QString reason) -> QCoro::Task<bool> {
            // Keeps a record of each prompt, so the test can tell a refused prompt from one that
            // was not shown.
            reasons << reason;
            co_return approve;
        },
        [&]() -> QCoro::Task<std::optional<ConfirmKey>> {
            if (!haveKey) co_return std::nullopt;
            co_return key;
        });
    // What gets signed is a fixed prefix plus the confirmation id, here "orvel-confirm:v1:c-1",
    // and not the bare id.
    EXPECT_EQ(awaitTask(signer(QStringLiteral("c-1"))), key.signDeterministic(QStringLiteral("orvel-confirm:v1:c-1")));
    EXPECT_EQ(signConfirmation(key, QStringLiteral("c-1")),
              key.signDeterministic(QStringLiteral("orvel-confirm:v1:c-1")));
    // One entry after two signatures: signConfirmation() signs directly, without asking the user.
    EXPECT_EQ(reasons, QStringList{QStringLiteral("Подтвердите оплату")});
    // A refusal gives an empty result, not an exception.
    approve = false;
    EXPECT_FALSE(awaitTask(signer(QStringLiteral("c-1"))));
    // The key is looked up before the user is asked. The two prompts counted below are the
    // approved and the refused one.
    haveKey = false;
    EXPECT_FALSE(awaitTask(signer(QStringLiteral("c-1"))));
    EXPECT_EQ(reasons.size(), 2) << "no prompt without a registered key";
}

}  // namespace
}  // namespace orvel::data
