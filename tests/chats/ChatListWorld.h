#pragma once

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sqlcipher/sqlite3.h>

#include "chats/list/ChatListModel.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "core/providers/AppProviders.h"
#include "core/providers/ProviderScope.h"
#include "data/net/NetProviders.h"
#include "data/store/AppDatabase.h"
#include "support/AwaitTask.h"
#include "support/FakeTime.h"
#include "support/InMemorySecureStore.h"
#include "support/QtPrinters.h"
#include "support/SettingsKit.h"
#include "support/StoreTesting.h"

namespace orvel::test {

// Seeded chats of the local user "me" in a real encrypted database under a temporary folder, the
// real repository, chat-list providers and settings file, on fake time.
class ChatListWorld {
public:
    // `transport`, when given, replaces the one the repository provider chooses; `extra` overrides
    // more providers.
    explicit ChatListWorld(const QJsonObject& settingsJson = {}, bool server = false,
                           std::shared_ptr<data::PacketTransport> transport = nullptr,
                           std::vector<ProviderOverride> extra = {})
        : settings(settingsJson) {
        chats::ChatRepositoryOpener opener = chats::makeChatRepositoryOpener(
            chats::StoreEnvironment{secure, [this] { return dir.path(); }, &time, &time});
        if (transport)
            opener = [opener, transport](QString userId, std::shared_ptr<data::PacketTransport>) {
                return opener(std::move(userId), transport);
            };
        std::vector<ProviderOverride> overrides{
            settings.override(),
            clockProvider.overrideWithValue(std::function<QDateTime()>([this] { return time.now(); })),
            timersProvider.overrideWithValue(&time),
            chats::chatRepositoryOpenerProvider.overrideWithValue(std::move(opener)),
        };
        for (ProviderOverride& o : extra) overrides.push_back(std::move(o));
        if (server)
            overrides.push_back(data::serverConfigProvider.overrideWithValue(
                data::ServerConfig::fromOrigin(QStringLiteral("https://example.test"))));
        scope = std::make_unique<ProviderScope>(std::move(overrides));
        container = &scope->container();
        repo = awaitTask(container->readFuture(chats::chatRepositoryProvider));
        // Only the chats a test seeds: the demo chats go.
        data::AppDatabase& d = repo->database();
        awaitTask(d.transaction([](data::DbSession& s) {
            for (const char* table : {"outbox", "messages", "chats"})
                s.query(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        }));
    }
    ~ChatListWorld() {
        // The statement hook goes before its counter: closing still runs statements (the checkpoint).
        if (statementCounter)
            awaitTask(repo->database().run(
                [](data::DbSession& s) { sqlite3_trace_v2(s.connection().handle(), 0, nullptr, nullptr); }));
        repo.reset();
        container = nullptr;
        scope.reset();
    }

    struct Seed {
        QString id;
        QString title;
        qint64 unread = 0;
        data::ChatKind kind = data::ChatKind::personal;
        std::optional<QString> peer = std::nullopt;
        std::optional<QString> hint = std::nullopt;
        qint64 lastMs = 1'700'000'000'000;
    };
    void seed(const std::vector<Seed>& chats) {
        data::AppDatabase& d = repo->database();
        awaitTask(d.transaction([&d, chats](data::DbSession& s) {
            for (const Seed& c : chats) {
                data::ChatsCompanion row = data::chatsCompanionForInsert(c.id, c.title, c.kind);
                row.peerId = c.peer;
                row.unread = c.unread;
                row.hint = c.hint;
                row.lastText = QStringLiteral("последнее от ") + c.title;
                row.lastAt = std::optional<data::DbDateTime>(data::DbDateTime::fromMillis(c.lastMs, false));
                data::insertRow(s, d.chats, row);
            }
        }));
    }
    // A message arriving in chat `id` at `lastMs`: the chat's preview, time and unread count change.
    void arrive(const QString& id, qint64 lastMs, const QString& text) {
        data::AppDatabase& d = repo->database();
        awaitTask(d.transaction([&d, id, lastMs, text](data::DbSession& s) {
            data::ChatsCompanion row;
            row.lastText = text;
            row.lastAt = std::optional<data::DbDateTime>(data::DbDateTime::fromMillis(lastMs, false));
            row.unread = 1;
            return data::updateRows(s, d.chats, row, d.chats.id().equals(id));
        }));
    }
    // Runs an empty job on the database, then what the event loop holds: every list update that
    // earlier writes caused has arrived by then.
    void settle() {
        awaitTask(repo->database().run([](data::DbSession&) {}));
        drainEvents();
    }
    qint64 unreadOf(const QString& id) {
        const std::optional<data::ChatRow> row = chatRow(repo->database(), id);
        return row ? row->unread : -1;
    }

    // Counts the statements the database runs from now on.
    std::shared_ptr<std::atomic<int>> countStatements() {
        auto counter = std::make_shared<std::atomic<int>>(0);
        data::AppDatabase& d = repo->database();
        awaitTask(d.run([counter](data::DbSession& s) {
            sqlite3_trace_v2(
                s.connection().handle(), SQLITE_TRACE_STMT,
                [](unsigned, void* ctx, void*, void*) -> int {
                    ++*static_cast<std::atomic<int>*>(ctx);
                    return 0;
                },
                counter.get());
        }));
        counter->store(0);
        statementCounter = counter;
        return counter;
    }

    QTemporaryDir dir;
    SettingsKit settings;
    std::shared_ptr<InMemorySecureStore> secure = std::make_shared<InMemorySecureStore>();
    FakeTime time{QDateTime::fromMSecsSinceEpoch(1'700'000'500'000)};
    std::unique_ptr<ProviderScope> scope;
    ProviderContainer* container = nullptr;
    std::shared_ptr<chats::ChatRepository> repo;
    std::shared_ptr<std::atomic<int>> statementCounter;
};

// Waits until the model shows the stream's list.
inline bool waitForList(chats::ChatListModel& model) {
    return spinUntil([&] { return !model.loading() && model.rowCount() > 0; });
}

}  // namespace orvel::test
