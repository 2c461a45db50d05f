#include "data/demo/DemoChats.h"

namespace orvel {
namespace {

const QString kScamText = QStringLiteral(
    "Здравствуйте! Служба безопасности банка. По вашей карте подозрительная операция. Назовите код из SMS, "
    "чтобы её отменить.");

ContactsCompanion contact(const char* id, const QString& name, std::optional<QString> handle,
                          std::optional<QString> note = std::nullopt, bool verifiedAndOnline = false) {
    ContactsCompanion c = contactsCompanionForInsert(QString::fromLatin1(id), name);
    c.handle = std::move(handle);
    c.note = std::move(note);
    c.verified = verifiedAndOnline;
    c.online = verifiedAndOnline;
    return c;
}

struct ChatLine {
    const char* id;
    QString title;
    ChatKind kind;
    std::optional<QString> peer;
    QString lastText;
    std::optional<QString> lastAuthor;
    qint64 unread;
    QDateTime lastAt;
    bool muted;
    std::optional<QString> hint;
};

ChatsCompanion chat(const ChatLine& line) {
    ChatsCompanion c = chatsCompanionForInsert(QString::fromLatin1(line.id), line.title, line.kind);
    c.peerId = line.peer;
    c.lastText = line.lastText;
    c.lastAuthor = line.lastAuthor;
    c.unread = line.unread;
    c.lastAt = std::optional<DbDateTime>(DbDateTime::fromQDateTime(line.lastAt));
    c.muted = line.muted;
    c.hint = line.hint;
    return c;
}

}  // namespace

DemoChatSeed seedDemoChats(const QString& ownUserId, const QDateTime& now) {
    const QDateTime local = now.toLocalTime();
    const QDateTime midnight(local.date(), QTime(0, 0));
    auto minutesAgo = [&](int m) { return local.addSecs(-60 * m); };
    auto hoursBeforeMidnight = [&](int h) { return midnight.addSecs(-3600 * h); };

    DemoChatSeed seed;
    seed.contacts = {
        contact("lena", QStringLiteral("Елена Кузнецова"), QStringLiteral("@lena_k"), std::nullopt, true),
        contact("ira", QStringLiteral("Ира Соколова"), QStringLiteral("@irasok")),
        contact("katya", QStringLiteral("Катя маникюр"), QStringLiteral("@katya_nails")),
        contact("mama", QStringLiteral("Мама"), std::nullopt),
        contact("oleg", QStringLiteral("Олег Петров"), QStringLiteral("@oleg_p"), QStringLiteral("На даче до воскресенья")),
        contact("dima", QStringLiteral("Дима Волков"), QStringLiteral("@dvolkov")),
        contact("sasha", QStringLiteral("Саша Ким"), QStringLiteral("@sasha_k"), QStringLiteral("Смена, бар")),
    };

    const ChatLine chats[] = {
        {"family", QStringLiteral("Дача, родня"), ChatKind::group, std::nullopt, QStringLiteral("Сбор к 12, мангал с меня"),
         QStringLiteral("Олег"), 47, minutesAgo(8), false, QStringLiteral("Сбор в субботу в 12:00, от вас — салаты")},
        {"dm_lena", QStringLiteral("Елена Кузнецова"), ChatKind::personal, QStringLiteral("lena"),
         QStringLiteral("Скинь, пожалуйста, реквизиты до пятницы"), std::nullopt, 2, minutesAgo(40), false,
         QStringLiteral("Ждёт ответа: созвон завтра в 15:00?")},
        {"orvel", QStringLiteral("Orvel"), ChatKind::assistant, std::nullopt,
         QStringLiteral("«Ракушка» подтвердила столик на 19:30"), std::nullopt, 0, minutesAgo(49), false, std::nullopt},
        {"bar", QStringLiteral("Смена, бар"), ChatKind::work, std::nullopt, QStringLiteral("пересчитаю остатки до закрытия"),
         QStringLiteral("Саша"), 5, minutesAgo(85), true, std::nullopt},
        {"dm_katya", QStringLiteral("Катя маникюр"), ChatKind::personal, QStringLiteral("katya"),
         QStringLiteral("Подойдёт суббота в 14:00"), QStringLiteral("Вы"), 0, hoursBeforeMidnight(34), false, std::nullopt},
        {"dm_scam", QStringLiteral("Служба безопасности"), ChatKind::personal, QStringLiteral("scam_bank"), kScamText,
         std::nullopt, 1, hoursBeforeMidnight(61), false, std::nullopt},
    };
    for (const ChatLine& line : chats) seed.chats.push_back(chat(line));

    struct MessageLine {
        const char* id;
        const char* chat;
        QString author;
        QString body;
        QDateTime at;
        MessageStatus status = MessageStatus::sent;
    };
    const MessageLine messages[] = {
        {"m1", "dm_lena", QStringLiteral("lena"), QStringLiteral("Привет! Договор почти готов"), minutesAgo(26 * 60)},
        {"m2", "dm_lena", ownUserId, QStringLiteral("Отлично, жду"), minutesAgo(25 * 60 + 57), MessageStatus::read},
        {"m3", "dm_lena", QStringLiteral("lena"), QStringLiteral("Созвонимся завтра в 15:00?"), minutesAgo(42)},
        {"m4", "dm_lena", QStringLiteral("lena"), QStringLiteral("Скинь, пожалуйста, реквизиты до пятницы"), minutesAgo(40)},
        {"m5", "family", QStringLiteral("ira"), QStringLiteral("Аня, салаты на шестерых с тебя, да?"), minutesAgo(36)},
        {"m6", "family", QStringLiteral("oleg"), QStringLiteral("Сбор к 12, мангал с меня"), minutesAgo(8)},
        {"m7", "orvel", QStringLiteral("orvel"), QStringLiteral("«Ракушка» подтвердила столик на 19:30"), minutesAgo(49)},
        {"m8", "bar", QStringLiteral("sasha"), QStringLiteral("пересчитаю остатки до закрытия"), minutesAgo(85)},
        {"m9", "dm_katya", ownUserId, QStringLiteral("Подойдёт суббота в 14:00"), hoursBeforeMidnight(34), MessageStatus::read},
        {"m10", "dm_scam", QStringLiteral("scam_bank"), kScamText, hoursBeforeMidnight(61)},
    };
    for (const MessageLine& m : messages)
        seed.messages.push_back(messagesCompanionForInsert(QString::fromLatin1(m.id), QString::fromLatin1(m.chat), m.author,
                                                           m.body, DbDateTime::fromQDateTime(m.at), m.status));
    return seed;
}

QCoro::Task<bool> seedChatsIfEmpty(std::shared_ptr<AppDatabase> database, DemoChatSeed seed) {
    AppDatabase* db = database.get();
    auto insert = [db, seed = std::move(seed)](db::DbSession& s) {
        if (s.count(db->chats) > 0) return false;
        for (const auto& c : seed.contacts) insertRow(s, db->contacts, c);
        for (const auto& c : seed.chats) insertRow(s, db->chats, c);
        for (const auto& m : seed.messages) insertRow(s, db->messages, m);
        return true;
    };
    // Made in a statement of its own: GCC 12 may destroy a function object passed inside co_await twice.
    QCoro::Task<bool> job = database->transaction(std::move(insert));
    const bool inserted = co_await std::move(job);
    co_return inserted;
}

}  // namespace orvel
