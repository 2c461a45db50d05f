/*
 * Builds sample contacts, chats and messages around a given moment, and fills an empty database
 * with them. seedDemoChats makes the rows in memory, addDemoHistory can lengthen them with older
 * messages, and seedChatsIfEmpty writes them in one transaction. Rows refer to each other by plain
 * string ids, and the user's own messages carry ownUserId, so the first two functions need the
 * same value for it. Chat previews are written out by hand rather than computed from the messages,
 * so the two must be kept in step.
 */
#include "data/demo/DemoChats.h"

#include <algorithm>
#include <iterator>

namespace orvel::data {
namespace {

// Serves as both the chat preview and the message body, so the two can't drift apart.
constexpr const char16_t* kScamRu =
    u"Здравствуйте! Служба безопасности банка. По вашей карте подозрительная операция. Назовите код из SMS, "
    u"чтобы её отменить.";
constexpr const char16_t* kScamEn =
    u"Hello! This is your bank's security service. There is a suspicious payment on your card. Tell us the code "
    u"from the SMS to cancel it.";

// The last flag sets verified and online together; a contact can't get one without the other here.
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

DemoChatSeed seedDemoChats(const QString& ownUserId, const QDateTime& now, bool english) {
    // Every sample text in the language the sample is written in.
    auto t = [english](const char16_t* ru, const char16_t* en) { return QString::fromUtf16(english ? en : ru); };
    const QString scamText = t(kScamRu, kScamEn);
    // Local time, so that the midnight below is the start of the user's own day and not of the UTC
    // day.
    const QDateTime local = now.toLocalTime();
    const QDateTime midnight(local.date(), QTime(0, 0));
    auto minutesAgo = [&](int m) { return local.addSecs(-60 * m); };
    // Fixes the day and the hour whatever time it is now: 34 hours before today's midnight is
    // 14:00 two days ago, and 61 hours is 11:00 three days ago, clock changes aside. minutesAgo
    // moves with the current time instead.
    auto hoursBeforeMidnight = [&](int h) { return midnight.addSecs(-3600 * h); };

    DemoChatSeed seed;
    // These ids come back as the peer of a chat and the author of a message. "scam_bank" is left
    // out, so that chat comes from someone who is not a contact.
    seed.contacts = {
        contact("lena", t(u"Елена Кузнецова", u"Elena Kuznetsova"), QStringLiteral("@lena_k"), std::nullopt, true),
        contact("ira", t(u"Ира Соколова", u"Ira Sokolova"), QStringLiteral("@irasok")),
        contact("katya", t(u"Катя маникюр", u"Katya, nails"), QStringLiteral("@katya_nails")),
        contact("mama", t(u"Мама", u"Mum"), std::nullopt),
        contact("oleg", t(u"Олег Петров", u"Oleg Petrov"), QStringLiteral("@oleg_p"),
                t(u"На даче до воскресенья", u"At the dacha till Sunday")),
        contact("dima", t(u"Дима Волков", u"Dima Volkov"), QStringLiteral("@dvolkov")),
        contact("sasha", t(u"Саша Ким", u"Sasha Kim"), QStringLiteral("@sasha_k"), t(u"Смена, бар", u"Bar shift")),
    };

    // The last text and time of each chat repeat its newest message in the list below, such as
    // "family" and m6, both 8 minutes ago. Change them together. The unread number is independent
    // of the stored messages: "family" has 47 unread but two messages here.
    const ChatLine chats[] = {
        {"family", t(u"Дача, родня", u"Dacha, family"), ChatKind::group, std::nullopt,
         t(u"Сбор к 12, мангал с меня", u"Meet at 12, I'll bring the grill"), t(u"Олег", u"Oleg"), 47, minutesAgo(8),
         false, t(u"Сбор в субботу в 12:00, от вас — салаты", u"Saturday at 12:00, you bring the salads")},
        {"dm_lena", t(u"Елена Кузнецова", u"Elena Kuznetsova"), ChatKind::personal, QStringLiteral("lena"),
         t(u"Скинь, пожалуйста, реквизиты до пятницы", u"Please send me the bank details by Friday"), std::nullopt, 2,
         minutesAgo(40), false,
         t(u"Ждёт ответа: созвон завтра в 15:00?", u"Waiting for your answer: a call tomorrow at 15:00?")},
        {"orvel", QStringLiteral("Orvel"), ChatKind::assistant, std::nullopt,
         t(u"«Ракушка» подтвердила столик на 19:30", u"“Rakushka” confirmed your table for 19:30"), std::nullopt, 0,
         minutesAgo(49), false, std::nullopt},
        {"bar", t(u"Смена, бар", u"Bar shift"), ChatKind::work, std::nullopt,
         t(u"пересчитаю остатки до закрытия", u"I'll count the stock before closing"), t(u"Саша", u"Sasha"), 5,
         minutesAgo(85), true, std::nullopt},
        {"dm_katya", t(u"Катя маникюр", u"Katya, nails"), ChatKind::personal, QStringLiteral("katya"),
         t(u"Подойдёт суббота в 14:00", u"Saturday at 14:00 works"), t(u"Вы", u"You"), 0, hoursBeforeMidnight(34),
         false, std::nullopt},
        {"dm_scam", t(u"Служба безопасности", u"Security service"), ChatKind::personal, QStringLiteral("scam_bank"),
         scamText, std::nullopt, 1, hoursBeforeMidnight(61), false, std::nullopt},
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
    // Times are minutes back from now: m1 is at 26 * 60 = 1560 and m2 at 25 * 60 + 57 = 1557, so
    // the reply comes three minutes later. The user's own messages are marked read; the others
    // take the default status.
    const MessageLine messages[] = {
        {"m1", "dm_lena", QStringLiteral("lena"),
         t(u"Привет! Договор почти готов", u"Hi! The contract is almost ready"), minutesAgo(26 * 60)},
        {"m2", "dm_lena", ownUserId, t(u"Отлично, жду", u"Great, I'll wait"), minutesAgo(25 * 60 + 57),
         MessageStatus::read},
        {"m3", "dm_lena", QStringLiteral("lena"), t(u"Созвонимся завтра в 15:00?", u"Shall we talk tomorrow at 15:00?"),
         minutesAgo(42)},
        {"m4", "dm_lena", QStringLiteral("lena"),
         t(u"Скинь, пожалуйста, реквизиты до пятницы", u"Please send me the bank details by Friday"), minutesAgo(40)},
        {"m5", "family", QStringLiteral("ira"),
         t(u"Аня, салаты на шестерых с тебя, да?", u"Anya, salads for six are on you, right?"), minutesAgo(36)},
        {"m6", "family", QStringLiteral("oleg"), t(u"Сбор к 12, мангал с меня", u"Meet at 12, I'll bring the grill"),
         minutesAgo(8)},
        {"m7", "orvel", QStringLiteral("orvel"),
         t(u"«Ракушка» подтвердила столик на 19:30", u"“Rakushka” confirmed your table for 19:30"), minutesAgo(49)},
        {"m8", "bar", QStringLiteral("sasha"),
         t(u"пересчитаю остатки до закрытия", u"I'll count the stock before closing"), minutesAgo(85)},
        {"m9", "dm_katya", ownUserId, t(u"Подойдёт суббота в 14:00", u"Saturday at 14:00 works"),
         hoursBeforeMidnight(34), MessageStatus::read},
        {"m10", "dm_scam", QStringLiteral("scam_bank"), scamText, hoursBeforeMidnight(61)},
    };
    for (const MessageLine& m : messages)
        seed.messages.push_back(messagesCompanionForInsert(QString::fromLatin1(m.id), QString::fromLatin1(m.chat),
                                                           m.author, m.body, DbDateTime::fromQDateTime(m.at),
                                                           m.status));
    return seed;
}

// total is the size to reach, not the number to add: with the ten sample messages, 1000 adds 990,
// and 10 or less adds none. An empty seed is left alone because the code below needs a first
// message for its start time and at least one text to repeat.
void addDemoHistory(DemoChatSeed& seed, const QString& ownUserId, int total) {
    if (seed.messages.empty()) return;
    struct Thread {
        const char* chat;
        const char* peer;
    };
    static constexpr Thread threads[] = {
        {"dm_lena", "lena"}, {"family", "oleg"}, {"bar", "sasha"}, {"dm_katya", "katya"}};
    // Copied before the loop, so the generated messages repeat just the original texts and not
    // each other.
    std::vector<QString> texts;
    for (const auto& m : seed.messages) texts.push_back(m.body.value());
    // The list isn't sorted by time, so the oldest message has to be searched for. Going back from
    // it keeps the generated messages older than the existing ones, and the chat previews stay
    // correct.
    QDateTime at = seed.messages.front().sentAt.value().toQDateTime();
    for (const auto& m : seed.messages) at = std::min(at, m.sentAt.value().toQDateTime());
    // The chat changes with i % 4, the author with i % 3 and the text with i modulo the number of
    // texts. So h1 is the user's own in "dm_lena", h2 is from "oleg" in "family", and h4 is the
    // user's own in "dm_katya". Each step goes another 7 minutes back.
    for (int i = 0; int(seed.messages.size()) < total; ++i) {
        at = at.addSecs(-7 * 60);
        const Thread& thread = threads[size_t(i) % std::size(threads)];
        const bool own = i % 3 == 0;
        seed.messages.push_back(messagesCompanionForInsert(
            QStringLiteral("h%1").arg(i + 1), QString::fromLatin1(thread.chat),
            own ? ownUserId : QString::fromLatin1(thread.peer), texts[size_t(i) % texts.size()],
            DbDateTime::fromQDateTime(at), own ? MessageStatus::read : MessageStatus::sent));
    }
}

// An unset or non-numeric variable gives 0, which as a total makes addDemoHistory add nothing.
int demoMessageCount() { return qEnvironmentVariableIntValue("ORVEL_DEMO_MESSAGES"); }

QCoro::Task<bool> seedChatsIfEmpty(std::shared_ptr<AppDatabase> database, DemoChatSeed seed) {
    // Held by pointer so that copying the std::function doesn't copy the rows. The maker moves the
    // seed out, so it can deliver the rows only once.
    auto shared = std::make_shared<DemoChatSeed>(std::move(seed));
    QCoro::Task<bool> seeding = seedChatsIfEmpty(std::move(database), [shared] { return std::move(*shared); });
    co_return co_await std::move(seeding);
}

// Returns true only if this call wrote the rows. The database parameter lives in the coroutine
// until it finishes, which keeps the raw pointer in the lambdas valid.
QCoro::Task<bool> seedChatsIfEmpty(std::shared_ptr<AppDatabase> database, std::function<DemoChatSeed()> makeSeed) {
    AppDatabase* db = database.get();
    // Read first: a store with chats is not held up behind the write lock.
    auto hasChats = [db](DbSession& s) { return s.exists(db->chats); };
    QCoro::Task<bool> reading = database->run(std::move(hasChats));
    if (co_await std::move(reading)) co_return false;
    auto insert = [db, makeSeed = std::move(makeSeed)](DbSession& s) {
        // Asked again inside the transaction, since another writer may have added chats after the
        // first read. makeSeed runs only after this test, so a store that already has chats costs
        // no sample building.
        if (s.exists(db->chats)) return false;
        const DemoChatSeed seed = makeSeed();
        // Contacts and chats go in before the messages that name them by id.
        for (const auto& c : seed.contacts) insertRow(s, db->contacts, c);
        for (const auto& c : seed.chats) insertRow(s, db->chats, c);
        for (const auto& m : seed.messages) insertRow(s, db->messages, m);
        return true;
    };
    // Made in a statement of its own (GCC 12: core/async/Spawn.cpp).
    QCoro::Task<bool> job = database->transaction(std::move(insert));
    const bool inserted = co_await std::move(job);
    co_return inserted;
}

}  // namespace orvel::data
