/*
 * Checks the contact rules from small to large: first plain functions on phones, search, ids and
 * merging, then the phone lookup against a test backend, then the whole contacts screen. The
 * screen tests share a fixture whose open() has to run before the list is steered, because it
 * builds the page and fetches the model. They then write through the contact book or tap items by
 * name, and read the outcome from the model, the shown text, the router or the recorded requests.
 * Results arrive asynchronously, so the tests wait with spinUntil or awaitTask before they check.
 */
#include "AccountScreens.h"
#include "account/contacts/ContactDialogs.h"
#include "account/contacts/ContactsModel.h"
#include "account/contacts/PhoneLookup.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "core/navigation/RouteArgs.h"
#include "shell/routing/Router.h"
#include "shell/routing/RouterProvider.h"

namespace orvel::test {
namespace {

using account::Contact;

TEST(ContactRules, LookupPhonesKeepInternationalFormsAndMendRussianOnes) {
    // A foreign number with a plus only loses its punctuation, while Russian spellings with 8, 7
    // or no prefix end as +7 and ten digits. Both length limits are tested from each side: 8 and
    // 15 digits pass, 7 and 16 fail. A stray plus inside the number is dropped, a zero right after
    // the plus is refused, and ten bare digits starting with 8 are not taken for a mobile number.
    const std::pair<const char*, const char*> cases[] = {
        {"+44 20 7946 0958", "+442079460958"},
        {"+1 (212) 555-0100", "+12125550100"},
        {"+12345678", "+12345678"},
        {"+123456789012345", "+123456789012345"},
        {"8 916 123-45-67", "+79161234567"},
        {"7 916 123 45 67", "+79161234567"},
        {"916 123 45 67", "+79161234567"},
        {"+7 9+16 123 45 67", "+79161234567"},
        {"+0123456789", nullptr},
        {"+1234567", nullptr},
        {"+1234567890123456", nullptr},
        {"123", nullptr},
        {"816 123 45 67", nullptr},
        {"", nullptr},
    };
    for (const auto& [typed, expected] : cases) {
        SCOPED_TRACE(typed);
        const auto got = account::normalizeLookupPhone(QString::fromUtf8(typed));
        // A null expectation means the typed text must give no number at all, not a partly mended
        // one.
        if (expected) {
            EXPECT_EQ(got, QString::fromLatin1(expected));
        } else {
            EXPECT_FALSE(got);
        }
    }
}

TEST(ContactRules, SearchLooksAtNameAndHandleButNotTheNote) {
    const chats::Contact anna{QStringLiteral("u2"),
                              QStringLiteral("анна ким"),
                              QStringLiteral("@AnnaK"),
                              QStringLiteral("сосед"),
                              false,
                              false};
    // The search text is trimmed and compared without regard to case, in Cyrillic too. "annak"
    // finds "@AnnaK" without the at sign. "сосед" stands only in the note, so a match there would
    // mean that the note is being searched.
    const std::pair<const char*, bool> cases[] = {
        {"", true},      {"  ", true},   {"АННА", true},   {" ким ", true},
        {"annak", true}, {"@ann", true}, {"сосед", false}, {"boris", false},
    };
    for (const auto& [search, matches] : cases)
        EXPECT_EQ(account::contactMatches(anna, QString::fromUtf8(search)), matches) << search;
}

TEST(ContactRules, OnlyPlainIdsBecomeContacts) {
    // Three characters are enough and two are not; underscore and hyphen are allowed. The id with
    // a trailing newline guards against a pattern ending in a plain $, which can match just before
    // a final line break.
    const std::pair<const char*, bool> ids[] = {
        {"abc", true},  {"User_42-x", true}, {"ab", false}, {"a b", false},
        {"абв", false}, {"abc\n", false},    {"", false},
    };
    for (const auto& [id, ok] : ids) EXPECT_EQ(account::isAcceptableUserId(QString::fromUtf8(id)), ok) << id;
    // 64 characters is the longest id accepted.
    EXPECT_TRUE(account::isAcceptableUserId(QString(64, QLatin1Char('a'))));
    EXPECT_FALSE(account::isAcceptableUserId(QString(65, QLatin1Char('a'))));
}

TEST(ContactRules, AddingAKnownPersonKeepsWhatTheUserKnewOfThem) {
    // The two records share the id and differ in every other field, so the merged result shows
    // which side each field came from.
    const chats::Contact known{
        QStringLiteral("u2"), QStringLiteral("Аня"), QStringLiteral("@anna"), QStringLiteral("сосед"), true, true};
    const chats::Contact added{
        QStringLiteral("u2"), QStringLiteral("Анна"), QStringLiteral("@new"), std::nullopt, false, false};
    // Only the name comes from the new record; the handle, the note and both flags stay as they
    // were known.
    EXPECT_EQ(account::mergedContact(known, added),
              (chats::Contact{QStringLiteral("u2"), QStringLiteral("Анна"), QStringLiteral("@anna"),
                              QStringLiteral("сосед"), true, true}));
    // The new handle fills a gap but does not replace one: with none known, "@new" is taken.
    chats::Contact unnamed = known;
    unnamed.handle.reset();
    EXPECT_EQ(account::mergedContact(unnamed, added).handle, QStringLiteral("@new"));
    EXPECT_EQ(account::mergedContact(std::nullopt, added), added);
}

class PhoneLookup : public ::testing::Test {
protected:
    std::optional<account::PhoneLookupResult> lookup() {
        return awaitTask(account::lookupContactByPhone(*client, QStringLiteral("+79161234567"), QStringLiteral("ru")));
    }
    // The backend is declared before the client because members are initialised in declaration
    // order and the client is built from it.
    TestBackend backend;
    std::shared_ptr<data::ApiClient> client = backendClient(backend);
};

TEST_F(PhoneLookup, AnswersNeedAUsableUserId) {
    // Routing the same path again replaces the earlier answer, so one test can step through many
    // responses.
    auto answer = [&](TestResponse r) { backend.http().route("POST", "/id/v1/contacts/lookup", std::move(r)); };
    answer(TestResponse::json(200, {{"user_id", "u22"}, {"name", nullptr}, {"username", "ira"}}));
    // A null name is accepted, while the numeric name in the table below makes the whole answer
    // bad.
    EXPECT_EQ(lookup(), (account::PhoneLookupResult{QString(), QStringLiteral("u22"), QStringLiteral("ira")}));
    EXPECT_EQ(backend.http().requests().last().json(), TestJson({{"phone", "+79161234567"}}));
    // These all come with status 200, so the body check alone has to refuse them. Numbers are not
    // turned into text, and an id from the server must meet rules on length and characters before
    // it is used.
    const std::pair<const char*, TestJson> bad[] = {
        {"no user id", {{"name", "x"}}},
        {"numeric id", {{"user_id", 42}}},
        {"id with a slash", {{"user_id", "../u"}}},
        {"too short", {{"user_id", "u"}}},
        {"numeric name", {{"user_id", "u22"}, {"name", 3}}},
    };
    for (const auto& [name, body] : bad) {
        SCOPED_TRACE(name);
        answer(TestResponse::json(200, body));
        try {
            lookup();
            // Reached only when lookup() returned instead of throwing.
            ADD_FAILURE() << "accepted";
        } catch (const data::ApiException& e) {
            EXPECT_EQ(e.code(), QStringLiteral("bad_response"));
        }
    }
    // A 404 is an ordinary outcome, "nobody has this number", and comes back as an empty optional
    // rather than an exception.
    answer(TestResponse::json(404, {{"error", "nf"}}));
    EXPECT_EQ(lookup(), std::nullopt);
}

// The contacts screen over a real encrypted store and the test backend, signed in as u1.
class ContactsScreen : public AccountScreens {
protected:
    // Tokens and identity are stored before the page is shown, so it starts signed in; demo mode
    // stores neither. The function returns void because the ASSERT macros need that.
    void open(Mode mode = Mode::server) {
        if (mode == Mode::server) {
            storeTokens("a", "r");
            storeIdentity("u1", "d1");
        }
        // The override makes the chat store use this fixture's own secure storage, directory and
        // clock.
        show("ContactsScreen", mode,
             {chats::chatRepositoryOpenerProvider.overrideWithValue(chats::makeChatRepositoryOpener(
                 chats::StoreEnvironment{secure, [this] { return dir.path(); }, &time}))},
             false, true);
        contacts = model<account::ContactsModel>();
        ASSERT_TRUE(contacts);
        ASSERT_TRUE(spinUntil([&] { return contacts->status() == QLatin1String("loaded"); }));
        // Puts /contacts on top of /chats, which gives a depth of 2. Tests that open a chat rely
        // on this starting stack.
        router()->go(QStringLiteral("/chats"));
        router()->pushLocation(QStringLiteral("/contacts"));
    }
    std::shared_ptr<shell::Router> router() { return container->read(shell::routerProvider); }
    std::shared_ptr<account::ContactBook> book() {
        return awaitTask(container->readFuture(account::contactBookProvider));
    }
    // Writes to the book without telling the screen's model, so a row can appear only if the list
    // follows the stored table.
    void store(chats::Contact c) { awaitTask(book()->upsertContact(std::move(c))); }
    // Waits for the route of the given chat. On a timeout it also records where the router
    // stopped, which a bare false would not tell.
    bool opened(const QString& chatId) {
        const bool ok = spinUntil([&] { return router()->currentLocation() == chatRoutePath(chatId); });
        if (!ok) ADD_FAILURE() << "at " << router()->currentLocation().toStdString() << ", depth " << router()->depth();
        return ok;
    }
    // Counts rows in the chats table itself, so a duplicate chat is found even if no screen shows
    // it. Capturing db by reference works because awaitTask finishes before repo leaves scope.
    qint64 chatCount() {
        const auto repo = awaitTask(container->readFuture(chats::chatRepositoryProvider));
        data::AppDatabase& db = repo->database();
        return awaitTask(db.run([&db](data::DbSession& s) { return s.count(db.chats); }));
    }

    // Null until open() has run.
    account::ContactsModel* contacts = nullptr;
};

TEST_F(ContactsScreen, WithoutAnIdentityTheEntryRowsAreMissing) {
    open(Mode::demo);
    EXPECT_FALSE(item("find-by-phone"));
    EXPECT_FALSE(item("write-by-id"));
    // The demo store has its sample contacts; an empty list would read the same as a failed search.
    EXPECT_EQ(contacts->emptyText(), QStringLiteral("Никого не нашли"));
}

TEST_F(ContactsScreen, TheListFollowsTheTableAndTheSearch) {
    open();
    EXPECT_EQ(textOf("contacts-empty"),
              QStringLiteral("Контактов пока нет. Найдите человека по номеру — и напишите ему."));
    // Written out of name order, so the order checked below cannot come from insertion. The note
    // of u3 contains "анна", which the later search must pass over.
    store({QStringLiteral("u3"), QStringLiteral("борис"), std::nullopt, QStringLiteral("анна знает"), false, true});
    store({QStringLiteral("u2"), QStringLiteral("анна"), QStringLiteral("@anna"), std::nullopt, true, false});
    ASSERT_TRUE(spinUntil([&] { return contacts->matches().size() == 2; }));
    settle();
    EXPECT_EQ(contacts->matches().first().toMap().value("id"), QStringLiteral("u2")) << "ordered by name";
    EXPECT_TRUE(windowShows(QStringLiteral("Контакты 2").toUpper()));
    // The last flag is set for u3, whose row reads "в сети"; u2 has it unset and shows its handle.
    EXPECT_TRUE(showsVisibleText(item("u3"), QStringLiteral("в сети")));
    EXPECT_TRUE(showsVisibleText(item("u2"), QStringLiteral("@anna")));
    contacts->setSearch(QStringLiteral("АННА"));
    settle();
    ASSERT_EQ(contacts->matches().size(), 1) << "the note does not match";
    EXPECT_TRUE(item("u2"));
    EXPECT_FALSE(item("u3"));
    // The same item carries two messages: an empty table invites the user to look someone up, a
    // search without a hit says nobody was found.
    contacts->setSearch(QStringLiteral("zz"));
    settle();
    EXPECT_EQ(textOf("contacts-empty"), QStringLiteral("Никого не нашли"));
}

TEST_F(ContactsScreen, OpeningAContactMakesItsChatOnce) {
    open();
    store({QStringLiteral("u2"), QStringLiteral("Анна"), std::nullopt, std::nullopt, false, false});
    ASSERT_TRUE(spinUntil([&] { return item("u2") != nullptr; }));
    tap("u2");
    // The chat id holds both user ids in sorted order: u1 before u2 here, but bob_1 before u1 in a
    // later test.
    ASSERT_TRUE(opened(QStringLiteral("dm:u1:u2")));
    EXPECT_EQ(chatCount(), 1);
    // Opening the chat closed the contacts page, so the stack is rebuilt before the second tap.
    router()->go(QStringLiteral("/chats"));
    router()->pushLocation(QStringLiteral("/contacts"));
    tap("u2");
    ASSERT_TRUE(opened(QStringLiteral("dm:u1:u2")));
    EXPECT_EQ(chatCount(), 1) << "the existing chat is opened";
    // /chats is one and the chat is two; a depth of 3 would mean the contacts page was still
    // underneath.
    EXPECT_EQ(router()->depth(), 2) << "the contacts page was closed";
}

TEST_F(ContactsScreen, MessageByIdChecksTheIdAndKeepsWhatIsKnown) {
    open();
    store({QStringLiteral("bob_1"), QStringLiteral("Боб"), QStringLiteral("@bob"), QStringLiteral("коллега"), true,
           false});
    tap("write-by-id");
    ASSERT_TRUE(item("messageByIdSheet"));
    // The model belongs to the open sheet, so this pointer has to be fetched again for each new
    // dialog.
    auto* byId = item("messageByIdSheet")->property("model").value<account::MessageByIdModel*>();
    // One id is too short, one has blanks and one is Cyrillic. A refusal leaves the dialog open,
    // so the same model serves the whole loop.
    for (const char* bad : {"ab", "a b c", "абвг"}) {
        byId->setIdText(QString::fromUtf8(bad));
        tap("by-id-ok");
        EXPECT_EQ(textOf("by-id-error"), QStringLiteral("Проверьте ID: латинские буквы и цифры")) << bad;
        ASSERT_TRUE(item("messageByIdSheet")) << "the dialog stays";
    }
    // Both fields are trimmed, so this reaches the stored bob_1 rather than making a second
    // contact.
    byId->setIdText(QStringLiteral("  bob_1 "));
    byId->setNameText(QStringLiteral(" Роберт "));
    tap("by-id-ok");
    ASSERT_TRUE(opened(QStringLiteral("dm:bob_1:u1")));
    const auto stored = awaitTask(book()->findContact(QStringLiteral("bob_1")));
    EXPECT_EQ(stored, (chats::Contact{QStringLiteral("bob_1"), QStringLiteral("Роберт"), QStringLiteral("@bob"),
                                      QStringLiteral("коллега"), true, false}));

    router()->pushLocation(QStringLiteral("/contacts"));
    // The old sheet must be gone before the next tap, or item() could find it and hand back its
    // model.
    ASSERT_TRUE(spinUntil([&] { return item("messageByIdSheet") == nullptr; })) << "the dialog closed with its answer";
    tap("write-by-id");
    byId = item("messageByIdSheet")->property("model").value<account::MessageByIdModel*>();
    // No name is typed here, so the new contact gets the stock name checked below.
    byId->setIdText(QStringLiteral("carol"));
    tap("by-id-ok");
    ASSERT_TRUE(opened(QStringLiteral("dm:carol:u1")));
    EXPECT_EQ(awaitTask(book()->findContact(QStringLiteral("carol")))->name, QStringLiteral("Новый собеседник"));
}

TEST_F(ContactsScreen, FindByPhoneWordsEachOutcomeAndAddsThePersonFound) {
    auto answer = [&](TestResponse r) { route("POST", "/id/v1/contacts/lookup", std::move(r)); };
    open();
    tap("find-by-phone");
    ASSERT_TRUE(item("findByPhoneSheet"));
    auto* lookup = item("findByPhoneSheet")->property("model").value<account::FindByPhoneModel*>();
    EXPECT_EQ(lookup->phoneText(), QStringLiteral("+7"));
    // Too few digits are caught before anything is sent, hence the empty request list below.
    lookup->setPhoneText(QStringLiteral("+7 123"));
    tap("find-phone-go");
    EXPECT_EQ(textOf("find-phone-error"), QStringLiteral("Проверьте номер: +7 и 10 цифр"));
    EXPECT_TRUE(requestsTo("/id/v1/contacts/lookup").isEmpty());

    const std::pair<TestResponse, const char*> failures[] = {
        {TestResponse::json(404, {{"error", "nf"}}),
         "Этого номера пока нет в Orvel. Пригласите человека — пришлите ему ссылку на приложение."},
        {TestResponse::json(429, {{"error", "slow"}}), "Слишком много поисков подряд. Попробуйте позже."},
    };
    // Set once: a failed search keeps the number, so each later tap sends it again.
    lookup->setPhoneText(QStringLiteral("+7 916 123 45 67"));
    for (const auto& [response, text] : failures) {
        answer(response);
        tap("find-phone-go");
        ASSERT_TRUE(spinUntil([&] { return !lookup->busy(); }));
        settle();
        EXPECT_EQ(textOf("find-phone-error"), QString::fromUtf8(text));
        EXPECT_TRUE(item("findByPhoneSheet"));
    }
    // The person found is stored before the chat is checked, and the bare username gains an at
    // sign as the handle.
    answer(TestResponse::json(200, {{"user_id", "ira_7"}, {"name", ""}, {"username", "ira"}}));
    tap("find-phone-go");
    ASSERT_TRUE(opened(QStringLiteral("dm:ira_7:u1")));
    EXPECT_EQ(requestsTo("/id/v1/contacts/lookup").last().json(), TestJson({{"phone", "+79161234567"}}));
    EXPECT_EQ(awaitTask(book()->findContact(QStringLiteral("ira_7"))),
              (chats::Contact{QStringLiteral("ira_7"), QStringLiteral("Новый собеседник"), QStringLiteral("@ira"),
                              std::nullopt, false, false}));
}

}  // namespace
}  // namespace orvel::test
