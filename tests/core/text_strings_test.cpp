/*
 * Checks the texts of both languages: the plural form chosen for a number, phrases built around a
 * count, the choice of a table by language code, and texts registered by key. Plural forms are
 * tested on chosen numbers and then against ICU's rules. `ru` and `en` are shared objects, and a
 * registration made here is not taken back, so its keys must differ from those registered
 * elsewhere in the process.
 */
#include <gtest/gtest.h>

#include <memory>
#include <unicode/plurrule.h>

#include "support/QtPrinters.h"

#include "TextTables.h"
#include "core/text/AppStrings.h"

using namespace orvel;

namespace {

TEST(TextPlurals, GuestCountInBothLanguages) {
    struct Case {
        qint64 n;
        const char16_t* ruText;
        const char16_t* enText;
    };
    // Russian goes by the last two digits: 21 and 101 take the form of 1, and 22 and 24 that of 2,
    // but 11, 14, 111 and 112 take that of 5. English has its singular for 1 alone, so 21 and 101
    // are plural there.
    const Case cases[] = {
        {1, u"1 гость", u"1 guest"},        {2, u"2 гостя", u"2 guests"},        {5, u"5 гостей", u"5 guests"},
        {11, u"11 гостей", u"11 guests"},   {21, u"21 гость", u"21 guests"},     {22, u"22 гостя", u"22 guests"},
        {0, u"0 гостей", u"0 guests"},      {14, u"14 гостей", u"14 guests"},    {24, u"24 гостя", u"24 guests"},
        {101, u"101 гость", u"101 guests"}, {111, u"111 гостей", u"111 guests"}, {112, u"112 гостей", u"112 guests"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(ru.guestCount(c.n), QString::fromUtf16(c.ruText));
        EXPECT_EQ(en.guestCount(c.n), QString::fromUtf16(c.enText));
    }
}

TEST(TextPlurals, RussianCategoriesFollowCldr) {
    for (qint64 n : {1, 21, 31, 101, 1001}) EXPECT_EQ(ru.pluralForm(double(n)), PluralForm::One) << n;
    for (qint64 n : {2, 3, 4, 22, 23, 24, 102}) EXPECT_EQ(ru.pluralForm(double(n)), PluralForm::Few) << n;
    for (qint64 n : {0, 5, 10, 11, 12, 13, 14, 19, 20, 25, 30, 111, 114})
        EXPECT_EQ(ru.pluralForm(double(n)), PluralForm::Other) << n;
    // The whole part is 1, but the fraction rules out One.
    EXPECT_EQ(ru.pluralForm(1.5), PluralForm::Other);
    EXPECT_EQ(en.pluralForm(1), PluralForm::One);
    EXPECT_EQ(en.pluralForm(0), PluralForm::Other);
}

// The categories are CLDR's as ICU reads them from its data: whole counts of either sign and
// counts with a fraction, in both languages.
TEST(TextPlurals, CategoriesAsTheLocaleDataHasThem) {
    // The tables are told apart by address, so the ICU locale does not depend on localeName(),
    // which serves only the failure messages.
    for (const auto* table : {&ru, &en}) {
        UErrorCode status = U_ZERO_ERROR;
        const std::unique_ptr<icu::PluralRules> rules(
            icu::PluralRules::forLocale(icu::Locale(table == &ru ? "ru" : "en"), status));
        ASSERT_TRUE(U_SUCCESS(status));
        // ICU calls 5 "many" and 1.5 "other" in Russian. PluralForm::Other stands for both, so any
        // keyword but "one" and "few" ends there.
        const auto expected = [&](double n) {
            const icu::UnicodeString keyword = rules->select(n);
            if (keyword == icu::UnicodeString(u"one")) return PluralForm::One;
            if (keyword == icu::UnicodeString(u"few")) return PluralForm::Few;
            return PluralForm::Other;
        };
        // Stopping at five keeps one wrong rule from printing thousands of lines.
        int mismatches = 0;
        for (qint64 n = -300; n <= 3000 && mismatches < 5; ++n) {
            if (table->pluralForm(double(n)) != expected(double(n))) {
                ++mismatches;
                ADD_FAILURE() << table->localeName().toStdString() << " " << n;
            }
        }
        // These large values are still exact as doubles, so their last digits count: in Russian
        // 1e9 + 21 is One and 1e12 + 3 is Few. The latter does not fit in 32 bits, so narrowing
        // the number on the way would show up here.
        for (double n : {0.5, 1.5, 2.5, 21.25, -1.5, 1e6, 1e6 + 1, 1e6 + 2, 1e9 + 21, 1e12 + 3})
            EXPECT_EQ(table->pluralForm(n), expected(n)) << table->localeName().toStdString() << " " << n;
    }
}

TEST(TextPlurals, EveryCountPhraseInBothLanguages) {
    struct Case {
        QString ruText;
        QString enText;
        QString expectedRu;
        QString expectedEn;
    };
    // The number alone inflects the word; the rating, task title and time are inserted as given.
    // The optional parts of todaySummary() bring their own leading space, as " AM" does, so an
    // empty one leaves no stray space behind.
    const Case cases[] = {
        {ru.fileCount(2), en.fileCount(2), "2 файла", "2 files"},
        {ru.fileCount(1), en.fileCount(1), "1 файл", "1 file"},
        {ru.chatCount(5), en.chatCount(1), "5 чатов", "1 chat"},
        {ru.participantCount(21), en.participantCount(21), "21 участник", "21 participants"},
        {ru.filesToSendCount(3), en.filesToSendCount(1), "3 файла к отправке", "1 file to send"},
        {ru.filesToSendCount(11), en.filesToSendCount(11), "11 файлов к отправке", "11 files to send"},
        {ru.ratingSummary("4,8", 22), en.ratingSummary("4.8", 1), "★ 4,8 · 22 отзыва", "★ 4.8 · 1 review"},
        {ru.waitDays(1), en.waitDays(3), "Примерно через 1 день. Пришлём уведомление.",
         "In about 3 days. We'll send you a notification."},
        {ru.waitHours(5), en.waitHours(1), "Примерно через 5 часов. Пришлём уведомление.",
         "In about 1 hour. We'll send you a notification."},
        {ru.todaySummary(3, "звонок маме", "10:00", "", " Ещё встреча.", " Хорошего дня!"),
         en.todaySummary(1, "call mum", "10:00", " AM", " Then a meeting.", ""),
         "Сегодня 3 дела. Первое — звонок маме в 10:00. Ещё встреча. Хорошего дня!",
         "Today: 1 task. First up — call mum at 10:00 AM. Then a meeting."},
        {ru.todaySummary(5, "a", "9:00", "", "", ""), en.todaySummary(2, "a", "9:00", "", "", ""),
         "Сегодня 5 дел. Первое — a в 9:00.", "Today: 2 tasks. First up — a at 9:00."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.ruText, c.expectedRu);
        EXPECT_EQ(c.enText, c.expectedEn);
    }
}

TEST(TextTables, LookupByLanguageCode) {
    // Addresses are compared because the lookup must give the shared table itself, not an equal
    // copy. A region is ignored: "en-GB" finds the English table.
    EXPECT_EQ(&AppStrings::forLanguageCode("ru"), &ru);
    EXPECT_EQ(&AppStrings::forLanguageCode("en"), &en);
    EXPECT_EQ(&AppStrings::forLanguageCode("en-GB"), &en);
    EXPECT_EQ(ru.localeName(), QStringLiteral("ru"));
    EXPECT_EQ(en.localeName(), QStringLiteral("en"));
    // An empty code is an error like an unknown one; it does not fall back to a default language.
    for (const char* unsupported : {"de", "iw", ""}) {
        try {
            AppStrings::forLanguageCode(QString::fromLatin1(unsupported));
            ADD_FAILURE() << "no error for " << unsupported;
        } catch (const std::invalid_argument& e) {
            // The message must quote the refused code, so that even an empty one is visible, as
            // "".
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + unsupported + "\""), std::string::npos)
                << e.what();
        }
    }
}

// Holds only while nothing run earlier in the process has switched the current table.
TEST(TextTables, RussianIsTheStartingTable) { EXPECT_EQ(&AppStrings::current(), &ru); }

TEST(TextTables, RegisteredTextsMergeByKey) {
    // Static storage keeps the entries alive after the test ends, so the registered texts stay
    // valid even if a table only refers to them.
    static constexpr TextEntry chats[] = {{"test.chats.empty", {u"Нет чатов", u"No chats"}}};
    static constexpr TextEntry calls[] = {{"test.calls.empty", {u"Нет звонков", u"No calls"}}};
    registerTextTable(chats);
    registerTextTable(calls);
    EXPECT_EQ(ru.text(u"test.chats.empty"), QStringLiteral("Нет чатов"));
    EXPECT_EQ(en.text(u"test.calls.empty"), QStringLiteral("No calls"));
    // An unknown key comes back as its own text, which is also how the check after the clash tells
    // that "test.fresh" was not added.
    EXPECT_EQ(en.text(u"test.unknown"), QStringLiteral("test.unknown"));
    // The new key stands before the clashing one on purpose: code that added entries while still
    // checking would leave "test.fresh" behind.
    static constexpr TextEntry clash[] = {{"test.fresh", {u"а", u"a"}}, {"test.chats.empty", {u"б", u"b"}}};
    EXPECT_THROW(registerTextTable(clash), std::logic_error);
    // A refused table adds nothing.
    EXPECT_EQ(en.text(u"test.fresh"), QStringLiteral("test.fresh"));
    // A key repeated within one table is refused too, although neither entry was registered
    // before.
    static constexpr TextEntry twice[] = {{"test.twice", {u"а", u"a"}}, {"test.twice", {u"б", u"b"}}};
    EXPECT_THROW(registerTextTable(twice), std::logic_error);
}

TEST(TextTables, PickFollowsTheTable) {
    constexpr TextPair pair{u"Готово", u"Done"};
    EXPECT_EQ(ru.pick(pair), QStringLiteral("Готово"));
    EXPECT_EQ(en.pick(pair), QStringLiteral("Done"));
    // uiText() is given no table, and its Russian result agrees with the starting table checked
    // above.
    EXPECT_EQ(uiText(pair), QStringLiteral("Готово"));
}

}  // namespace
