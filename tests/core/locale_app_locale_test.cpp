/*
 * Checks how a language choice and a device's preferred locales become "ru" or "en", how language
 * codes are brought to one form, and how applying a locale switches the string table along with
 * QLocale's default. The first two run tables of inputs and expected results. The last one changes
 * state shared by the whole process, so its calls depend on their order and on the Russian table
 * being current at the start.
 */
#include <QLocale>
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

#include "core/locale/AppLocale.h"
#include "core/locale/LanguageCode.h"
#include "core/text/AppStrings.h"

using namespace orvel;

namespace {

TEST(LocaleResolve, ChoiceAndPreferredLocales) {
    struct Case {
        AppLanguage choice;
        QStringList preferred;
        const char* expected;
    };
    // With System the list is taken in order: "de" is passed over and "en-GB" gives "en" before
    // "ru-RU" is reached. Kazakh and Armenian give "ru", Ukrainian and Belarusian do not. A list
    // without a match gives "en", an empty one "ru". A fixed choice ignores the list.
    const Case cases[] = {
        {AppLanguage::System, {"de", "en-GB", "ru-RU"}, "en"},
        {AppLanguage::System, {"kk-KZ", "de"}, "ru"},
        {AppLanguage::System, {"de", "fr"}, "en"},
        {AppLanguage::System, {}, "ru"},
        {AppLanguage::System, {"uk-UA"}, "en"},
        {AppLanguage::System, {"de", "be_BY", "en"}, "en"},
        {AppLanguage::System, {"zh-Hans-CN", "hy-AM"}, "ru"},
        {AppLanguage::System, {"ru_RU"}, "ru"},
        {AppLanguage::Ru, {"en-US"}, "ru"},
        {AppLanguage::En, {"ru-RU"}, "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preferred.join(',').toStdString());
        EXPECT_EQ(resolveAppLocale(c.choice, c.preferred), QString::fromLatin1(c.expected));
    }
}

TEST(LocaleResolve, LanguageCodesAreCanonical) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Old codes become current ones, three-letter codes become two-letter ones where these exist
    // ("ger" to "de", while "yue" stays), and region, script, case and outer spaces are dropped.
    // "C", digits and private-use tags give an empty code, but a plain word such as "posix" passes
    // through.
    const Case cases[] = {{"iw", "he"},      {"in", "id"},      {"mo", "ro"},  {"en-GB", "en"},   {"ru_RU", "ru"},
                          {"EN", "en"},      {"", ""},          {"eng", "en"}, {"rus", "ru"},     {"ger", "de"},
                          {" kk-KZ ", "kk"}, {"C", ""},         {"123", ""},   {"x-private", ""}, {"zh-Hans-CN", "zh"},
                          {"yue", "yue"},    {"posix", "posix"}};
    for (const Case& c : cases) EXPECT_EQ(canonicalLanguageCode(c.in), QString::fromLatin1(c.out)) << c.in;
}

TEST(LocaleApply, SwitchesTableAndFormattingDefaultOnce) {
    // The default is shared by the whole process, so it is kept here and put back at the end for
    // the tests that follow.
    const QLocale before = QLocale();
    ASSERT_EQ(&AppStrings::current(), &AppStrings::russian());
    // The result tells only whether the string table changed; the default QLocale is Russian
    // afterwards either way.
    EXPECT_FALSE(applyAppLocale("ru"));  // the starting table is already Russian
    EXPECT_EQ(QLocale().language(), QLocale::Russian);
    EXPECT_TRUE(applyAppLocale("en"));
    EXPECT_EQ(&AppStrings::current(), &AppStrings::english());
    EXPECT_EQ(QLocale().language(), QLocale::English);
    EXPECT_FALSE(applyAppLocale("en-GB"));
    EXPECT_TRUE(applyAppLocale("de"));  // anything but English is Russian
    EXPECT_EQ(&AppStrings::current(), &AppStrings::russian());
    // A device whose only locale is English, with Russian chosen.
    EXPECT_FALSE(applyAppLocale(resolveAppLocale(AppLanguage::Ru, {"en-US"})));
    EXPECT_EQ(QLocale().language(), QLocale::Russian);
    QLocale::setDefault(before);
}

}  // namespace
