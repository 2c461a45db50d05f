// A password store that can be locked: one request at a time, the notice while its unlock prompt is
// open, a cancelled unlock told as "stayed locked" (never as an absent entry), and the probe over a
// Secret Service on a private bus.

#include <gtest/gtest.h>

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTimer>

#include "core/storage/LockAwareSecureStore.h"
#include "support/AwaitTask.h"
#include "support/InMemorySecureStore.h"
#include "support/PrivateBus.h"

namespace orvel {
namespace {

using test::awaitTask;
using test::InMemorySecureStore;

// Answers the lock state from a script, one entry per probe (the last repeats).
struct ScriptedLock {
    QList<KeyringLock> answers;
    int asked = 0;
    // The returned function points back to this object, which must therefore outlive the store
    // that probes through it.
    KeyringLockProbe probe() {
        return [this]() -> QCoro::Task<KeyringLock> {
            // The index stops at the last entry: {locked, unlocked} answers locked, unlocked,
            // unlocked and so on. An empty list gives index -1, for which value() returns a
            // default-constructed state.
            const KeyringLock answer = answers.value(std::min<qsizetype>(asked, answers.size() - 1));
            ++asked;
            co_return answer;
        };
    }
};

// Counts reads, and can hold each until released (an open prompt).
class PromptingStore : public InMemorySecureStore {
public:
    // The key is taken by value so that it stays valid while the read is suspended.
    QCoro::Task<std::optional<QString>> read(QString key) override {
        ++reads;
        ++open;
        // Keeps the highest number of reads that were inside at the same time; a value above 1
        // would mean two prompts open together.
        maxOpen = std::max(maxOpen, open);
        // Resumes at the next timeout of the timer, which the test has to start itself.
        if (hold) co_await qCoro(&release, &QTimer::timeout);
        --open;
        co_return co_await InMemorySecureStore::read(key);
    }
    int reads = 0;
    int open = 0;
    int maxOpen = 0;
    bool hold = false;
    QTimer release;
};

TEST(KeyringLock, EachWayAnUnlockEndsIsToldTruly) {
    struct Case {
        const char* name;
        // The first state is what the probe sees before the read and the second what it sees
        // afterwards. A single entry serves for both.
        QList<KeyringLock> lock;  // before, after
        bool stored;
        bool failing;
        std::optional<KeyringEntry> entry;  // what a search finds; none: no search to ask
        const char* outcome;                // "value", "absent", "locked", "failed"
    };
    const Case cases[] = {
        {"an unlocked store that lacks the entry", {KeyringLock::unlocked}, false, false, {}, "absent"},
        {"no Secret Service to ask", {KeyringLock::unknown}, false, false, {}, "absent"},
        {"unlocked in the prompt", {KeyringLock::locked, KeyringLock::unlocked}, true, false, {}, "value"},
        {"unlocked in the prompt, entry absent",
         {KeyringLock::locked, KeyringLock::unlocked},
         false,
         false,
         {},
         "absent"},
        {"locked throughout, the search finds no such entry",
         {KeyringLock::locked, KeyringLock::locked},
         false,
         false,
         KeyringEntry::absent,
         "absent"},
        // A cancelled prompt answers "not found": the entry is there, behind the lock.
        {"the prompt cancelled: not found, the entry locked",
         {KeyringLock::locked, KeyringLock::locked},
         false,
         false,
         KeyringEntry::locked,
         "locked"},
        {"the prompt cancelled: not found, the search unanswered",
         {KeyringLock::locked, KeyringLock::locked},
         false,
         false,
         KeyringEntry::unknown,
         "locked"},
        {"the prompt cancelled: not found, nothing to search", {KeyringLock::locked}, false, false, {}, "locked"},
        {"the store locked itself during the read",
         {KeyringLock::unlocked, KeyringLock::locked},
         false,
         false,
         KeyringEntry::locked,
         "locked"},
        {"the prompt cancelled: a failure", {KeyringLock::locked, KeyringLock::locked}, false, true, {}, "locked"},
        {"a failure of an unlocked store", {KeyringLock::unlocked}, false, true, {}, "failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList searched;
        KeyringEntryProbe entries;
        // Without a scripted entry the function stays empty, which tells the store that it has no
        // search to ask.
        if (c.entry) {
            entries = [&searched, entry = *c.entry](QString key) -> QCoro::Task<KeyringEntry> {
                searched << key;
                co_return entry;
            };
        }
        auto inner = std::make_shared<InMemorySecureStore>();
        ScriptedLock lock{c.lock};
        auto status = std::make_shared<KeyringStatus>();
        if (c.stored) inner->entries.insert(QStringLiteral("k"), QStringLiteral("v"));
        // The same inner failure is told in two ways: as "locked" if the keyring is still locked
        // after it, and as "failed" if the keyring is unlocked.
        inner->failAll = c.failing;
        LockAwareSecureStore store(inner, lock.probe(), status, entries);
        bool sawWaiting = false;
        // Connected before the read, because the notice is gone again by the time the read
        // returns. The flag keeps any sighting of it.
        QObject::connect(status.get(), &KeyringStatus::changed, [&] { sawWaiting |= status->waitingForUnlock(); });
        QString outcome;
        // An entry that is absent is an ordinary result, while a locked store and a failed one
        // come as exceptions. The locked error is caught first to keep the two apart.
        try {
            outcome = awaitTask(store.read(QStringLiteral("k"))) ? QStringLiteral("value") : QStringLiteral("absent");
        } catch (const SecureStoreLockedError&) {
            outcome = QStringLiteral("locked");
        } catch (const SecureStoreError&) {
            outcome = QStringLiteral("failed");
        }
        EXPECT_EQ(outcome, QString::fromLatin1(c.outcome));
        // The notice depends on the state before the read. A store that locks itself during the
        // read ends as "locked" without having shown it.
        EXPECT_EQ(sawWaiting, c.lock.front() == KeyringLock::locked) << "the notice shows while the prompt is open";
        EXPECT_FALSE(status->waitingForUnlock()) << "and goes when it closes";
        // The refusal is remembered only when the outcome was "locked", so an absent entry or a
        // plain failure does not block later requests.
        EXPECT_EQ(status->refused(), outcome == QLatin1String("locked"));
        if (c.entry && c.lock.back() == KeyringLock::locked && !c.failing) {
            EXPECT_EQ(searched, QStringList{QStringLiteral("k")}) << "the search asks for the entry read";
        }
    }
}

TEST(KeyringLock, AfterARefusalNoSecondPromptOpensUntilTheUserTriesAgain) {
    auto inner = std::make_shared<PromptingStore>();
    ScriptedLock lock{{KeyringLock::locked}};
    auto status = std::make_shared<KeyringStatus>();
    LockAwareSecureStore store(inner, lock.probe(), status);
    inner->failAll = true;  // the unlock was refused
    EXPECT_THROW(awaitTask(store.read(QStringLiteral("a"))), SecureStoreLockedError);
    // The inner store would answer again from here on, so the two errors that follow come from the
    // remembered refusal.
    inner->failAll = false;
    EXPECT_THROW(awaitTask(store.read(QStringLiteral("b"))), SecureStoreLockedError);
    // A write is refused as well. Otherwise a caller that could not read its key might store a new
    // one over the entry behind the lock.
    EXPECT_THROW(awaitTask(store.write(QStringLiteral("b"), QStringLiteral("new key"))), SecureStoreLockedError);
    EXPECT_EQ(inner->reads, 1) << "the refused store is not asked again at once";
    EXPECT_TRUE(inner->entries.isEmpty()) << "nothing is written over a refusal";

    // Clears the refusal, so the next read may reach the inner store and open a prompt again.
    status->tryAgain();
    lock.answers = {KeyringLock::locked, KeyringLock::unlocked};
    // The counter has moved on during the earlier probes. Without the reset the new script would
    // start at "unlocked" and skip the locked state before the prompt.
    lock.asked = 0;
    inner->entries.insert(QStringLiteral("a"), QStringLiteral("v"));
    EXPECT_EQ(awaitTask(store.read(QStringLiteral("a"))), QStringLiteral("v"));
    EXPECT_EQ(inner->reads, 2);
}

TEST(KeyringLock, RequestsTakeTurnsSoOnlyOnePromptIsEverOpen) {
    auto inner = std::make_shared<PromptingStore>();
    inner->hold = true;
    inner->release.setSingleShot(true);
    inner->release.setInterval(20);
    ScriptedLock lock{{KeyringLock::unlocked}};
    LockAwareSecureStore store(inner, lock.probe(), std::make_shared<KeyringStatus>());
    // The three reads are started without waiting for one another. The first is held in the inner
    // store while the others wait for their turn.
    auto first = store.read(QStringLiteral("a"));
    auto second = store.read(QStringLiteral("b"));
    auto third = store.read(QStringLiteral("c"));
    QObject::connect(&inner->release, &QTimer::timeout, [&] {
        // Each timeout lets the held read go on. The timer fires once per start, so it is started
        // again, on a later turn of the event loop, until the third read has entered.
        if (inner->reads < 3) QTimer::singleShot(0, [&] { inner->release.start(); });
    });
    inner->release.start();
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    awaitTask(std::move(third));
    EXPECT_EQ(inner->reads, 3);
    // Without the turns all three reads would be held before the first timeout, and this would be
    // 3.
    EXPECT_EQ(inner->maxOpen, 1);
}

// The Secret Service's default collection, as much of it as the probe asks.
class FakeCollection : public QDBusVirtualObject {
public:
    // The value given for whichever property is asked. An invalid variant stands for a collection
    // that does not exist and is answered with an error.
    QVariant locked;
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("Get")) return false;
        if (!locked.isValid()) {
            // An error reply is still an answer, so the message is reported as handled.
            connection.send(message.createErrorReply(QDBusError::UnknownObject, QStringLiteral("no collection")));
            return true;
        }
        // The standard D-Bus property call returns its value wrapped in a variant, hence the
        // QDBusVariant.
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(locked))));
        return true;
    }
};

TEST(KeyringLock, TheProbeReadsTheDefaultCollectionOfTheSecretService) {
    test::PrivateBus bus;  // its own: the shared bus may carry a real keyring
    const QString address = bus.address();
    if (address.isEmpty()) {
        // On CI a missing bus fails the test, so that it cannot be skipped there unnoticed;
        // elsewhere the test is skipped.
        if (qEnvironmentVariable("CI") == QLatin1String("true")) FAIL() << "no private message bus";
        GTEST_SKIP() << "no private message bus";
    }
    QDBusConnection asker = QDBusConnection::connectToBus(address, QStringLiteral("keyring-asker"));
    EXPECT_EQ(awaitTask(secretServiceLockOn(asker)), KeyringLock::unknown) << "nobody answers";

    QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("keyring-service"));
    FakeCollection collection;
    // The object is registered before the service name, so it is already in place when the name
    // appears on the bus.
    ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/secrets/aliases/default"), &collection));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.secrets")));
    // Only a real bool counts as an answer. The text "yes" and the error reply for an invalid
    // variant both read as unknown, not as unlocked.
    const std::pair<QVariant, KeyringLock> cases[] = {
        {QVariant(true), KeyringLock::locked},
        {QVariant(false), KeyringLock::unlocked},
        {QVariant(QStringLiteral("yes")), KeyringLock::unknown},
        {QVariant(), KeyringLock::unknown},
    };
    for (const auto& [value, expected] : cases) {
        // The collection looks at this value on each request, so the cases can change it without
        // registering again.
        collection.locked = value;
        EXPECT_EQ(awaitTask(secretServiceLockOn(asker)), expected) << value.toString().toStdString();
    }
    service.unregisterService(QStringLiteral("org.freedesktop.secrets"));
    // Qt keeps connections by name beyond the life of these local variables, so they are closed
    // explicitly.
    QDBusConnection::disconnectFromBus(QStringLiteral("keyring-service"));
    QDBusConnection::disconnectFromBus(QStringLiteral("keyring-asker"));
}

}  // namespace
}  // namespace orvel
