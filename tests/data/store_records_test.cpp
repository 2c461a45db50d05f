// Row and companion records: building rows from results, checks before writes, text and JSON
// forms, equality and hashing, and the screen records with their stored attachments.

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "core/text/AppStrings.h"
#include "data/db/DbErrors.h"
#include "data/store/Attachment.h"
#include "data/store/RecordForms.h"
#include "data/store/ScreenRecords.h"
#include "support/StoreTesting.h"

namespace orvel::data {
using nlohmann::json;

namespace {

// Pairs names and values by position, so a caller must give as many values as names, in the same
// order. The name list goes behind a shared pointer to const, which is the form the row's
// constructor takes, and the values are moved in.
ResultRow resultRow(const QStringList& names, std::vector<SqlValue> values) {
    return ResultRow(std::make_shared<const QStringList>(names), std::move(values));
}

// One and a half seconds after the epoch, marked as UTC. It prints as 1970-01-01 00:00:01.500Z and
// becomes 1500 in JSON, so a lost fraction or a zone shift shows at once in the expected texts
// below.
const DbDateTime kUtc = DbDateTime::fromMillis(1'500, true);

// Builds a fresh row on every call, so two calls give separately built but equal values. Two
// nullable fields are null, and lastAt carries 123 microseconds beyond its milliseconds to show
// which forms keep them and which cut them.
ChatRow sampleChat() {
    return ChatRow{QStringLiteral("dm:a:b"),
                   QStringLiteral("Анна"),
                   ChatKind::personal,
                   QStringLiteral("b"),
                   QStringLiteral("Привет"),
                   std::nullopt,
                   DbDateTime::fromMicros(1'740'827'109'500'123, true),
                   3,
                   true,
                   std::nullopt};
}

}  // namespace

TEST(StoreRecords, TextFormsNameEveryFieldInOrder) {
    // The message below holds its time as local, so its text depends on the zone. Pinned to
    // Moscow, 1740827109500 ms, which is 11:05:09.500 in UTC, prints as 14:05:09.500; without the
    // pin the result would follow the machine's setting.
    test::ScopedTimeZone zone("Europe/Moscow");
    // Six fraction digits appear here because the microseconds are not a whole number of
    // milliseconds. A UTC time ends in Z, an enum prints with its type name, and an empty optional
    // prints as null.
    EXPECT_EQ(
        toText(sampleChat()),
        QStringLiteral("ChatRow(id: dm:a:b, title: Анна, kind: ChatKind.personal, peerId: b, lastText: Привет, "
                       "lastAuthor: null, lastAt: 2025-03-01 11:05:09.500123Z, unread: 3, muted: true, hint: null)"));
    // The false flag makes this a local time, which prints without Z or an offset and with three
    // fraction digits, as it has no microseconds to show.
    const MessageRow message{QStringLiteral("m1"),
                             QStringLiteral("c1"),
                             QStringLiteral("u1"),
                             QStringLiteral("hi"),
                             DbDateTime::fromMillis(1'740'827'109'500, false),
                             MessageStatus::pending,
                             std::nullopt};
    EXPECT_EQ(toText(message), QStringLiteral("MessageRow(id: m1, chatId: c1, authorId: u1, body: hi, "
                                              "sentAt: 2025-03-01 14:05:09.500, status: MessageStatus.pending, "
                                              "attachment: null)"));
    // The payload prints as unsigned byte values, so the last byte is 255 and not -1. Its length
    // is given explicitly instead of being found from a terminating zero.
    const OutboxRow outbox{1,    QStringLiteral("m1"), QStringLiteral("c1"), QByteArray("\x01\x02\xff", 3), 0, kUtc,
                           kUtc, std::nullopt};
    EXPECT_EQ(toText(outbox),
              QStringLiteral("OutboxRow(id: 1, messageId: m1, chatId: c1, payload: [1, 2, 255], attempts: 0, "
                             "nextAttemptAt: 1970-01-01 00:00:01.500Z, createdAt: 1970-01-01 00:00:01.500Z, "
                             "lastError: null)"));
    EXPECT_EQ(
        toText(ContactRow{QStringLiteral("k"), QStringLiteral("Kim"), std::nullopt, QStringLiteral("n"), false, true}),
        QStringLiteral("ContactRow(id: k, name: Kim, handle: null, note: n, verified: false, online: true)"));

    // A companion holds a partial write, so its text has to tell a column that is not set from one
    // that is set. Here one column is set and the rest must read Value.absent(), including rowid,
    // which is listed after the declared columns.
    ChatsCompanion onlyId;
    onlyId.id = QStringLiteral("c1");
    EXPECT_EQ(toText(onlyId),
              QStringLiteral("ChatsCompanion(id: Value(c1), title: Value.absent(), kind: Value.absent(), "
                             "peerId: Value.absent(), lastText: Value.absent(), lastAuthor: Value.absent(), "
                             "lastAt: Value.absent(), unread: Value.absent(), muted: Value.absent(), "
                             "hint: Value.absent(), rowid: Value.absent())"));
    // Zero and null are real values to write, not signs of an unset column: they print as Value(0)
    // and Value(null). No rowid is listed for this table, whose integer primary key is itself the
    // rowid in SQLite.
    OutboxCompanion retry;
    retry.attempts = qint64(0);
    retry.lastError = std::nullopt;
    EXPECT_EQ(toText(retry),
              QStringLiteral("OutboxCompanion(id: Value.absent(), messageId: Value.absent(), "
                             "chatId: Value.absent(), payload: Value.absent(), attempts: Value(0), "
                             "nextAttemptAt: Value.absent(), createdAt: Value.absent(), lastError: Value(null))"));
}

// The expected texts are compared character by character, so key order counts. A plain
// nlohmann::json object sorts its keys and would put "attachment" first; the order seen here needs
// an order-keeping type in the result of toJson.
TEST(StoreRecords, JsonFormKeysFieldsInOrderWithIndicesAndMilliseconds) {
    const MessageRow message{QStringLiteral("m1"),
                             QStringLiteral("c1"),
                             QStringLiteral("u1"),
                             QStringLiteral("hi"),
                             DbDateTime::fromMicros(1'500'999, true),
                             MessageStatus::read,
                             std::nullopt};
    // 1500999 microseconds become 1500 ms: the time is cut, not rounded up to 1501. The status is
    // written as its index, 3 for read, so reordering the enum would change the meaning of this
    // form.
    EXPECT_EQ(toJson(message).dump(),
              R"({"id":"m1","chatId":"c1","authorId":"u1","body":"hi","sentAt":1500,"status":3,"attachment":null})");
    // Cyrillic text is left as UTF-8 and not escaped. The 123 microseconds of lastAt are gone, so
    // this form does not carry a date-time back exactly.
    EXPECT_EQ(toJson(sampleChat()).dump(),
              R"({"id":"dm:a:b","title":"Анна","kind":0,"peerId":"b","lastText":"Привет","lastAuthor":null,)"
              R"("lastAt":1740827109500,"unread":3,"muted":true,"hint":null})");
    // The length argument keeps the zero byte, which would otherwise end the literal. Byte 0x80
    // must come out as 128, so the conversion has to go through an unsigned type.
    const OutboxRow outbox{2,    QStringLiteral("m"),      QStringLiteral("c"), QByteArray("\x00\x80", 2), 4, kUtc,
                           kUtc, QStringLiteral("offline")};
    EXPECT_EQ(toJson(outbox).dump(), R"({"id":2,"messageId":"m","chatId":"c","payload":[0,128],"attempts":4,)"
                                     R"("nextAttemptAt":1500,"createdAt":1500,"lastError":"offline"})");
}

TEST(StoreRecords, EqualityAndHashFollowFieldValues) {
    // The two arrays get the same bytes by different routes and so have separate buffers. Equality
    // and hash must therefore look at the contents, not at the storage.
    QByteArray first("\x01\x02", 2), second;
    second.append('\x01').append('\x02');
    const OutboxRow a{1, QStringLiteral("m"), QStringLiteral("c"), first, 0, kUtc, kUtc, std::nullopt};
    OutboxRow b = a;
    b.payload = second;
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashOf(a), hashOf(b));
    // One changed byte in the payload must be enough to make the rows differ. The write detaches
    // b's array first, as QByteArray shares its data until it is modified.
    b.payload[1] = '\x03';
    EXPECT_NE(a, b);

    // Equality of date-times covers how the time is held as well as the instant, so converting
    // only the representation makes the rows unequal.
    ChatRow local = sampleChat();
    local.lastAt = local.lastAt->toLocal();
    EXPECT_NE(local, sampleChat());  // same instant, held as local time
    EXPECT_EQ(sampleChat(), sampleChat());
    EXPECT_EQ(hashOf(sampleChat()), hashOf(sampleChat()));

    // Both companions start with every column absent. Setting hint to null on one side alone must
    // make them differ, since one would write NULL and the other would leave the column alone.
    ChatsCompanion x, y;
    x.hint = std::nullopt;
    EXPECT_NE(x, y);  // a present null is not an absent column
    y.hint = std::nullopt;
    EXPECT_EQ(x, y);
    EXPECT_EQ(hashOf(x), hashOf(y));
    // Zero is also the column's default in the schema, yet a present zero still differs from an
    // absent column: the companion compares what is to be written, not what the row would hold
    // afterwards.
    y.unread = qint64(0);
    EXPECT_NE(x, y);
}

// checkForWrite returns a list of texts, one per fault, and an empty list when the write may go
// on. Its last argument chooses between the insert rules and the update rules.
TEST(StoreRecords, CheckForWriteNamesEachFaultyColumn) {
    // The store is needed only for its table descriptors, which belong to a database object. No
    // statement is run against it here.
    test::TempStore store;
    const auto& tables = *store.db;
    // The insert helper demands a body, so an empty one is passed and then taken away. An empty
    // string is a present value; only the absent state set afterwards leads to the fault expected
    // below.
    MessagesCompanion noBody = messagesCompanionForInsert(QStringLiteral("m"), QStringLiteral("c"), QStringLiteral("u"),
                                                          QString(), kUtc, MessageStatus::sent);
    noBody.body = ColumnValue<QString>::absent();
    ChatsCompanion hintNull = chatsCompanionForInsert(QStringLiteral("c"), QStringLiteral("t"), ChatKind::group);
    hintNull.hint = std::nullopt;
    // The problems are computed while the array is being filled, so they are ready before the loop
    // starts. A case that threw there would do so without its name in the trace.
    struct Case {
        const char* name;
        QStringList problems;
        QStringList expected;
    };
    // The same companion is faulty for an insert and fine for an update, because an update leaves
    // absent columns as they are. A null hint passes since that column is nullable. Faults come in
    // column order: id before title.
    const Case cases[] = {
        {"message without body, insert",
         checkForWrite(tables.messages, noBody, true),
         {"body: a required value is missing"}},
        {"message without body, update", checkForWrite(tables.messages, noBody, false), {}},
        {"chat with a null hint", checkForWrite(tables.chats, hintNull, true), {}},
        {"empty chat insert (kind is not examined)",
         checkForWrite(tables.chats, ChatsCompanion{}, true),
         {"id: a required value is missing", "title: a required value is missing"}},
        {"outbox insert form",
         checkForWrite(tables.outbox, outboxCompanionForInsert("m", "c", "p", kUtc, kUtc), true),
         {}},
        {"contact insert form", checkForWrite(tables.contacts, contactsCompanionForInsert("k", "Kim"), true), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.problems, c.expected);
    }
}

TEST(StoreRecords, RowsAreBuiltFromResultRowsOrRefused) {
    // The names carry the prefix a joined query gives its columns. The attachment column is left
    // out on purpose, to show that a nullable field without its key reads as null instead of
    // failing.
    const QStringList names{"m.id", "m.chat_id", "m.author_id", "m.body", "m.sent_at", "m.status"};
    // The prefix "m" is passed apart from the field names, so the reader looks for "m.body" and so
    // on. The stored text becomes a UTC date-time equal to kUtc, and 4 maps to failed, the highest
    // status index accepted here.
    const auto built = fromResultRow<MessageRow>(
        resultRow(names, {QStringLiteral("m1"), QStringLiteral("c1"), QStringLiteral("u1"), QStringLiteral("b"),
                          QStringLiteral("1970-01-01T00:00:01.500Z"), qint64(4)}),
        QStringLiteral("m"));
    EXPECT_EQ(built, (MessageRow{QStringLiteral("m1"), QStringLiteral("c1"), QStringLiteral("u1"), QStringLiteral("b"),
                                 kUtc, MessageStatus::failed, std::nullopt}));  // attachment key missing: null

    // Values follow the order of the names above, so a column added there needs a value in each
    // case here as well.
    struct Bad {
        const char* name;
        std::vector<SqlValue> values;
    };
    // Each case breaks one column and leaves the others valid, so the failure can only come from
    // that column. Statuses 5 and -1 lie just outside the accepted indices 0 to 4 and must be
    // refused before they are turned into an enum value.
    const Bad bad[] = {
        {"NULL body",
         {QStringLiteral("m1"), QStringLiteral("c1"), QStringLiteral("u1"), SqlValue{},
          QStringLiteral("1970-01-01T00:00:00Z"), qint64(0)}},
        {"status 5",
         {QStringLiteral("m1"), QStringLiteral("c1"), QStringLiteral("u1"), QStringLiteral("b"),
          QStringLiteral("1970-01-01T00:00:00Z"), qint64(5)}},
        {"status -1",
         {QStringLiteral("m1"), QStringLiteral("c1"), QStringLiteral("u1"), QStringLiteral("b"),
          QStringLiteral("1970-01-01T00:00:00Z"), qint64(-1)}},
        {"sent_at not ISO",
         {QStringLiteral("m1"), QStringLiteral("c1"), QStringLiteral("u1"), QStringLiteral("b"), QStringLiteral("soon"),
          qint64(0)}},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        EXPECT_THROW(fromResultRow<MessageRow>(resultRow(names, b.values), QStringLiteral("m")), DataError);
    }
    // With no prefix given, bare names are looked up. Only id is present, and the other required
    // fields must fail the row: a key that is not there reads as null, which a non-null field
    // refuses.
    EXPECT_THROW(fromResultRow<MessageRow>(resultRow({"id"}, {QStringLiteral("m1")})), DataError);

    // Booleans: anything but 0 reads as true.
    const auto contact = fromResultRow<ContactRow>(resultRow(
        {"id", "name", "verified", "online"}, {QStringLiteral("k"), QStringLiteral("K"), qint64(7), qint64(0)}));
    EXPECT_TRUE(contact.verified);
    EXPECT_FALSE(contact.online);
}

// A message has to stay readable even when the attachment text stored with it is not. Conversion
// therefore never throws on bad text in these cases; it gives the message without an attachment.
TEST(StoreRecords, ScreenRecordsCopyRowsAndReadStoredAttachments) {
    const QString good =
        QStringLiteral(R"({"id":"0123abcd","name":"a.pdf","size":10,"mime":"application/pdf","kind":"file"})");
    struct Case {
        const char* name;
        std::optional<QString> stored;
        bool hasAttachment;
    };
    // The cases fail at successive stages: nothing stored, text that does not parse, JSON that is
    // not an object, an object with an unacceptable id, and one with a field of the wrong type.
    // The last case shows that the same path does let a good text through.
    const Case cases[] = {
        {"none", std::nullopt, false},
        {"empty text", QString(), false},
        {"not JSON", QStringLiteral("{oops"), false},
        {"JSON array", QStringLiteral("[1,2]"), false},
        {"refused object", QStringLiteral(R"({"id":"xyz","name":"a","size":1})"), false},
        {"name of the wrong type", QStringLiteral(R"({"id":"0123abcd","name":5,"size":1})"), false},
        {"valid", good, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MessageRow row{QStringLiteral("m"),
                             QStringLiteral("c"),
                             QStringLiteral("u"),
                             QStringLiteral("b"),
                             kUtc,
                             MessageStatus::delivered,
                             c.stored};
        // The body and status are checked in every case, so an attachment that is dropped must not
        // take the rest of the message with it.
        const ChatMessage m = messageFromRow(row);
        EXPECT_EQ(m.attachment.has_value(), c.hasAttachment);
        EXPECT_EQ(m.body, QStringLiteral("b"));
        EXPECT_EQ(m.status, MessageStatus::delivered);
    }
    const auto a = messageFromRow(MessageRow{QStringLiteral("m"), QStringLiteral("c"), QStringLiteral("u"), QString(),
                                             kUtc, MessageStatus::sent, good})
                       .attachment;
    // An assertion and not an expectation, because the lines below dereference the optional.
    ASSERT_TRUE(a);
    EXPECT_EQ(a->id, QStringLiteral("0123abcd"));
    EXPECT_EQ(a->size, 10);

    // The summary's fields stand in another order than the row's: unread comes before lastAt. Both
    // are aggregates filled by position, so a copied initialiser list has to be rearranged.
    const ChatSummary s = summaryFromRow(sampleChat());
    EXPECT_EQ(s, (ChatSummary{QStringLiteral("dm:a:b"), QStringLiteral("Анна"), ChatKind::personal, QStringLiteral("b"),
                              QStringLiteral("Привет"), std::nullopt, 3, sampleChat().lastAt, true, std::nullopt}));
}

// The reader treats its fields in two ways. A bad id, name or size refuses the whole attachment,
// while a bad mime type, kind or thumbnail falls back to a default or is dropped.
TEST(StoreRecords, AttachmentReaderKeepsWhatItCanAndRefusesWhatItMust) {
    // The parse happens before the reader is called, so each text must be valid JSON; only the
    // content of the object is put to the test.
    const auto read = [](const char* text) { return attachmentFromJson(json::parse(text)); };
    EXPECT_FALSE(read(R"({"id":"abc","name":"a","size":1})"));
    // This id holds hex digits only but is 65 characters long, four runs of sixteen and one more,
    // so it is its length that gets it refused.
    EXPECT_FALSE(
        read(R"({"id":"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0","name":"a","size":1})"));
    // The length is that of the accepted "0123abcd"; the single g, which is no hex digit, is
    // enough to refuse it.
    EXPECT_FALSE(read(R"({"id":"0123abcg","name":"a","size":1})"));
    EXPECT_FALSE(read(R"({"id":"0123abcd","name":"a"})"));
    // A number written as text is not converted: size must be a JSON number. The next case holds
    // name to its type in the same way.
    EXPECT_FALSE(read(R"({"id":"0123abcd","name":"a","size":"1"})"));
    EXPECT_FALSE(read(R"({"id":"0123abcd","name":["a"],"size":1})"));

    // One character more than a hundred. The reader does not shorten such a type but replaces it
    // with application/octet-stream, as seen below.
    const std::string longMime(101, 'm');
    // One object with every tolerated oddity at once: a hyphen in the id, a Windows path in the
    // name, a size written as 3.0, an overlong type, a kind that is replaced by "file" and a
    // thumbnail with a hyphen in it. The JSON escapes turn into single backslashes, and only the
    // last path part, a<b>.txt, is kept.
    const auto defaults = read((R"({"id":"0123-abcd","name":"C:\\dir\\a<b>.txt","size":3.0,"mime":")" + longMime +
                                R"(","kind":"audio","thumb":"ab-c"})")
                                   .c_str());
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->name, QStringLiteral("a_b_.txt"));
    EXPECT_EQ(defaults->size, 3);
    EXPECT_EQ(defaults->mime, QStringLiteral("application/octet-stream"));
    EXPECT_EQ(defaults->kind, QStringLiteral("file"));
    EXPECT_FALSE(defaults->thumb);
    EXPECT_FALSE(defaults->privateOptions);
    // The text uses only valid characters, so it is the length of 4097 that drops the thumbnail.
    // The attachment itself is kept, which is why the result can be dereferenced.
    const std::string bigThumb(4097, 'A');
    EXPECT_FALSE(read((R"({"id":"0123abcd","name":"a","size":1,"thumb":")" + bigThumb + R"("})").c_str())->thumb);
    // "QUJD" is already a full group of four and needs no padding, yet the surplus signs do not
    // cause the thumbnail to be dropped: the check is looser than strict Base64.
    EXPECT_TRUE(read(R"({"id":"0123abcd","name":"a","size":1,"thumb":"QUJD=="})")->thumb);

    struct Options {
        const char* json;
        std::optional<PrivateMediaOptions> expected;
    };
    // A ttl_s of 10 is turned into view-once with the time set to 0, while 30 stays a time. Only a
    // JSON true switches an option on, so 1 and "yes" count for nothing. When no option ends up
    // on, the result is empty and not a record of falses.
    const Options options[] = {
        {R"({"ttl_s":10})", PrivateMediaOptions{true, 0, false, false, false}},
        {R"({"ttl_s":30})", PrivateMediaOptions{false, 30, false, false, false}},
        {R"({})", std::nullopt},
        {R"({"view_once":false})", std::nullopt},
        {R"({"no_copy":true})", PrivateMediaOptions{false, 0, false, false, true}},
        {R"({"no_save":1,"view_once":"yes"})", std::nullopt},
        {R"([true])", std::nullopt},
    };
    for (const auto& o : options) {
        SCOPED_TRACE(o.json);
        EXPECT_EQ(parsePrivateOptions(json::parse(o.json)), o.expected);
    }
    // Options that are off are left out of the object, so the output holds the time and one flag
    // and no false values. Read back, absent keys mean off again.
    EXPECT_EQ(privateOptionsToJson(PrivateMediaOptions{false, 30, true, false, false}).dump(),
              R"({"ttl_s":30,"no_forward":true})");

    // Every field here already satisfies the reader, so nothing is defaulted or cleaned on the way
    // back. That is what allows the exact round trip at the end of this test.
    Attachment full{
        QStringLiteral("0123abcd"),   QStringLiteral("p.jpg"), 5,
        QStringLiteral("image/jpeg"), QStringLiteral("photo"), PrivateMediaOptions{true, 0, false, false, false},
        QStringLiteral("QUJD")};
    EXPECT_EQ(
        attachmentToJson(full).dump(),
        R"({"id":"0123abcd","name":"p.jpg","size":5,"mime":"image/jpeg","kind":"photo","private":{"view_once":true},"thumb":"QUJD"})");
    // Ties writer and reader together: what attachmentToJson produces must be accepted by the
    // reader of stored text and give an equal record. A key renamed on one side only would fail
    // here.
    EXPECT_EQ(parseStoredAttachment(QString::fromStdString(attachmentToJson(full).dump())), full);
}

TEST(FileNames, SanitiserTable) {
    // Used to tell a cut that counts code points from one that counts UTF-16 units, as the two
    // counts differ by a factor of two for this character.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // one code point, two UTF-16 units
    // Two expected results, as the replacement for an empty name is taken from the current
    // language. All other names must come out alike in both.
    struct Case {
        QString input;
        QString ru;
        QString en;
    };
    // Everything up to the last slash or backslash goes first, so "dir/" has nothing left and gets
    // the fallback, as do blanks and "..". Windows device names get an underscore in front
    // whatever their case or extension, but "console" only begins like one. Invisible direction
    // marks such as U+202E are removed, since they can make an .exe name display as .txt.
    const Case cases[] = {
        {QStringLiteral("C:\\Users\\a<b>.txt"), QStringLiteral("a_b_.txt"), QStringLiteral("a_b_.txt")},
        {QStringLiteral("   "), QStringLiteral("файл"), QStringLiteral("file")},
        {QStringLiteral("dir/"), QStringLiteral("файл"), QStringLiteral("file")},
        {QStringLiteral(".."), QStringLiteral("файл"), QStringLiteral("file")},
        {QStringLiteral("CON.txt"), QStringLiteral("_CON.txt"), QStringLiteral("_CON.txt")},
        {QStringLiteral("lpt1"), QStringLiteral("_lpt1"), QStringLiteral("_lpt1")},
        {QStringLiteral("console.txt"), QStringLiteral("console.txt"), QStringLiteral("console.txt")},
        {QStringLiteral("inv\u202Etxt.exe"), QStringLiteral("invtxt.exe"), QStringLiteral("invtxt.exe")},
        {QStringLiteral("a\u2066b\u200F.pdf"), QStringLiteral("ab.pdf"), QStringLiteral("ab.pdf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        // The current language is shared by the whole process, so it is set before each call. The
        // sanitiser reads it at the moment of the call.
        AppStrings::setCurrent(AppStrings::russian());
        EXPECT_EQ(sanitizeFileName(c.input), c.ru);
        AppStrings::setCurrent(AppStrings::english());
        EXPECT_EQ(sanitizeFileName(c.input), c.en);
    }
    AppStrings::setCurrent(AppStrings::russian());
    // 204 characters are cut to 120 and the extension survives: 116 times x and then ".txt".
    // Cutting the end off the whole name would lose the file type.
    const QString longName = sanitizeFileName(QString(200, u'x') + QStringLiteral(".txt"));
    EXPECT_EQ(longName.size(), 120);
    EXPECT_TRUE(longName.endsWith(QStringLiteral(".txt")));
    // The cut counts code points and never splits a surrogate pair.
    QString emojis;
    // 130 emoji make 260 UTF-16 units. With ".png" the name has 134 code points, which the limit
    // brings down to 120; the same limit counted in units would leave far fewer.
    for (int i = 0; i < 130; ++i) emojis += emoji;
    const QString cut = sanitizeFileName(emojis + QStringLiteral(".png"));
    EXPECT_EQ(cut.toUcs4().size(), 120);
    EXPECT_TRUE(cut.front().isHighSurrogate());
    // A pair torn apart at the cut could turn into the replacement character in a conversion, so
    // its absence is checked as well.
    EXPECT_FALSE(cut.contains(QChar(QChar::ReplacementCharacter)));
}

TEST(FileNames, ExtensionKindAndMimeTable) {
    struct Case {
        const char* name;
        const char* extension;
        const char* kind;
        const char* mime;
    };
    // The extension is what follows the last dot, in lower case: "a.tar.gz" gives gz, "name."
    // gives nothing, and ".bashrc" counts as all extension. Kind and type are decided separately,
    // so mkv is a video although its type is the generic one. Unlisted extensions give "file" and
    // application/octet-stream.
    const Case cases[] = {
        {"IMG.JPG", "jpg", "photo", "image/jpeg"},
        {"a.jpeg", "jpeg", "photo", "image/jpeg"},
        {"a.png", "png", "photo", "image/png"},
        {"a.webp", "webp", "photo", "image/webp"},
        {"a.gif", "gif", "photo", "image/gif"},
        {"a.heic", "heic", "photo", "image/heic"},
        {"a.pdf", "pdf", "file", "application/pdf"},
        {"a.txt", "txt", "file", "text/plain"},
        {"a.mp4", "mp4", "video", "video/mp4"},
        {"a.mov", "mov", "video", "video/quicktime"},
        {"a.webm", "webm", "video", "video/webm"},
        {"a.mkv", "mkv", "video", "application/octet-stream"},
        {"a.docx", "docx", "file", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"a.xlsx", "xlsx", "file", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"a.tar.gz", "gz", "file", "application/octet-stream"},
        {"README", "", "file", "application/octet-stream"},
        {"name.", "", "file", "application/octet-stream"},
        {".bashrc", "bashrc", "file", "application/octet-stream"},
        {"voice.ogg", "ogg", "file", "application/octet-stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(fileExtensionOf(name), QString::fromUtf8(c.extension));
        EXPECT_EQ(fileKindOf(name), QString::fromUtf8(c.kind));
        EXPECT_EQ(mimeTypeOf(name), QString::fromUtf8(c.mime));
    }
}

TEST(FileNames, RandomFileIdsAreGroupedHexThatTheRecordAccepts) {
    // Five hyphenated groups of 8, 4, 4, 4 and 12 lower-case hex digits, 36 characters in all.
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    const QString a = randomFileId();
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, randomFileId());
    // The attachment reader has its own rule for ids, so a generated one is passed through it. The
    // braces become a JSON object because each inner list is a pair that starts with a string.
    EXPECT_TRUE(attachmentFromJson({{"id", a.toStdString()}, {"name", "x"}, {"size", 1}}));
}

TEST(FileNames, SizesFromOutsideAreRangeChecked) {
    // The sizes arrive as floating-point numbers. Converting 1e300 to an integer is undefined in
    // C++, so the range has to be tested before the conversion and not after it.
    for (const double size : {-1.0, double(kMaxAttachmentBytes) + 1, 1e300}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(attachmentFromJson({{"id", "0123abcd"}, {"name", "x"}, {"size", size}}));
    }
    // Both ends of the range are accepted: the limit itself here, and an empty file in the next
    // line.
    EXPECT_TRUE(attachmentFromJson({{"id", "0123abcd"}, {"name", "x"}, {"size", kMaxAttachmentBytes}}));
    EXPECT_TRUE(attachmentFromJson({{"id", "0123abcd"}, {"name", "x"}, {"size", 0}}));
}

}  // namespace orvel::data
