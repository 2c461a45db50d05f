/*
 * Tests the settings store against real files in a temporary folder: defaults, tolerant reading,
 * stored forms, order of writes, and what happens when the file is damaged or cannot be written. A
 * setter updates the values in memory at once and returns a task that ends when the file write has
 * succeeded or throws when it has failed, so many tests compare the getters with the file read
 * separately. Later tests cover the mapping between theme choice, mode and palette, and the
 * permissions of the created folder and file.
 */
#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

#include "core/settings/SettingsStore.h"
#include "core/storage/PreferencesStore.h"
#include "support/AwaitTask.h"

using namespace orvel;

namespace {

// Gives each test its own empty folder; the file is prepared and inspected without going through
// the store, so a mistake in the store cannot hide itself.
class SettingsStoreTest : public ::testing::Test {
protected:
    QString path() const { return dir_.filePath(QStringLiteral("preferences.json")); }

    void writeFile(const QJsonObject& values) {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(values).toJson());
    }

    // A file that is missing or does not parse gives an empty object, so a check that a key is
    // absent passes in those cases too.
    QJsonObject readFile() const {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // Builds a new PreferencesStore every time, so the values come from the file and not from the
    // memory of an earlier store.
    std::shared_ptr<SettingsStore> open() {
        prefs_ = std::make_shared<PreferencesStore>(path());
        return orvel::test::waitFor(SettingsStore::load(std::make_shared<AsyncPreferences>(prefs_)));
    }

    QTemporaryDir dir_;
    std::shared_ptr<PreferencesStore> prefs_;
};

// No file exists here, so loading must cope with that as well. Splash haptics, on-device AI, cloud
// fallback and live background are on until stored otherwise; the other flags are off.
TEST_F(SettingsStoreTest, EmptyStoreGivesEveryDefault) {
    auto s = open();
    EXPECT_FALSE(s->onboarded());
    EXPECT_FALSE(s->splashSeen());
    EXPECT_TRUE(s->splashHaptics());
    EXPECT_FALSE(s->crashReportsEnabled());
    EXPECT_TRUE(s->onDeviceAiEnabled());
    EXPECT_TRUE(s->cloudFallbackEnabled());
    EXPECT_TRUE(s->liveBackgroundEnabled());
    EXPECT_FALSE(s->wakeWordEnabled());
    EXPECT_FALSE(s->wakeWordInBackground());
    EXPECT_EQ(s->themeMode(), ThemeMode::System);
    EXPECT_EQ(s->lightPalette(), OrvelThemeKind::Day);
    EXPECT_EQ(s->language(), AppLanguage::System);
    EXPECT_EQ(s->assistantVoice(), AssistantVoice::Male);
    EXPECT_TRUE(s->pinnedChats().isEmpty());
    EXPECT_TRUE(s->archivedChats().isEmpty());
    EXPECT_TRUE(s->deletedChats().isEmpty());
    EXPECT_FALSE(s->readIdentity());
    EXPECT_EQ(s->tvkSeq(QStringLiteral("u1")), 0);
}

// Loading is not limited to keys that have a getter of their own. JSON kept inside a string comes
// back as plain text, and the pinned chats keep their stored order, c2 before c1.
TEST_F(SettingsStoreTest, LoadsEveryStoredKeyIncludingOtherComponents) {
    writeFile({{"crash_log", QJsonArray{"{}"}},
               {"personal.v1", "{\"notes\":[]}"},
               {"onboarded", true},
               {"tvk_seq.u1", 41},
               {"pinned_chats", QJsonArray{"c2", "c1"}}});
    auto s = open();
    EXPECT_TRUE(s->containsKey(QStringLiteral("crash_log")));
    EXPECT_EQ(s->getString(QStringLiteral("personal.v1")), QStringLiteral("{\"notes\":[]}"));
    EXPECT_TRUE(s->onboarded());
    EXPECT_EQ(s->tvkSeq(QStringLiteral("u1")), 41);
    EXPECT_EQ(s->pinnedChats(), (QStringList{"c2", "c1"}));
}

// Texts are matched exactly, with case: "LIGHT", "Warm" and "EN" count as unknown and give the
// default, as do "de" and an empty text. "dark" is a mode but no light palette, so as theme_light
// it reads as Day.
TEST_F(SettingsStoreTest, LenientReadsOfStoredTexts) {
    struct Case {
        const char* theme;
        const char* themeLight;
        const char* language;
        const char* voice;
        ThemeMode mode;
        OrvelThemeKind palette;
        AppLanguage lang;
        AssistantVoice assistant;
    };
    const Case cases[] = {
        {"LIGHT", "dark", "de", "FEMALE", ThemeMode::System, OrvelThemeKind::Day, AppLanguage::System,
         AssistantVoice::Male},
        {"light", "warm", "ru", "female", ThemeMode::Light, OrvelThemeKind::Warm, AppLanguage::Ru,
         AssistantVoice::Female},
        {"dark", "day", "en", "male", ThemeMode::Dark, OrvelThemeKind::Day, AppLanguage::En, AssistantVoice::Male},
        {"", "Warm", "EN", "", ThemeMode::System, OrvelThemeKind::Day, AppLanguage::System, AssistantVoice::Male},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme);
        writeFile({{"theme", c.theme},
                   {"theme_light", c.themeLight},
                   {"language", c.language},
                   {"assistant_voice", c.voice}});
        auto s = open();
        EXPECT_EQ(s->themeMode(), c.mode);
        EXPECT_EQ(s->lightPalette(), c.palette);
        EXPECT_EQ(s->language(), c.lang);
        EXPECT_EQ(s->assistantVoice(), c.assistant);
    }
}

// Nothing is converted between types. The text "true" does not switch onboarded on, and the number
// 0 does not switch splash_haptics off, so its default of true stands. One number among the pinned
// chats discards the whole list, "a" included. An integer must be whole and fit: 1.5 is not
// rounded and 1e30 is not clamped, both read as absent, and tvkSeq then falls back to 0.
TEST_F(SettingsStoreTest, ValuesOfAnotherTypeReadAsAbsent) {
    writeFile({{"onboarded", "true"},
               {"splash_haptics", 0},
               {"theme", true},
               {"pinned_chats", QJsonArray{"a", 1}},
               {"tvk_seq.u1", 1.5},
               {"tvk_seq.u2", 1e30},
               {"archived_chats", "c1"}});
    auto s = open();
    EXPECT_FALSE(s->onboarded());
    EXPECT_TRUE(s->splashHaptics());
    EXPECT_EQ(s->themeMode(), ThemeMode::System);
    EXPECT_TRUE(s->pinnedChats().isEmpty());
    EXPECT_TRUE(s->archivedChats().isEmpty());
    EXPECT_EQ(s->getInt(QStringLiteral("tvk_seq.u1")), std::nullopt);
    EXPECT_EQ(s->getInt(QStringLiteral("tvk_seq.u2")), std::nullopt);
    EXPECT_EQ(s->tvkSeq(QStringLiteral("u1")), 0);
}

TEST_F(SettingsStoreTest, IdentityForms) {
    struct Case {
        const char* stored;
        std::optional<Identity> expected;
    };
    // Valid means exactly two non-empty parts around a single bar; a third part makes the whole
    // text invalid instead of being ignored.
    const Case cases[] = {
        {"u1|d1", Identity{"u1", "d1"}}, {"|d1", std::nullopt}, {"u1|", std::nullopt},
        {"u1|d1|x", std::nullopt},       {"u1", std::nullopt},  {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        writeFile({{"identity", c.stored}});
        EXPECT_EQ(open()->readIdentity(), c.expected);
    }
}

TEST_F(SettingsStoreTest, SaveIdentityStoresBarFormAndNoneRemovesKey) {
    auto s = open();
    orvel::test::waitFor(s->saveIdentity(Identity{"u1", "d1"}));
    EXPECT_EQ(readFile().value("identity").toString(), QStringLiteral("u1|d1"));
    EXPECT_EQ(s->readIdentity(), (Identity{"u1", "d1"}));
    orvel::test::waitFor(s->saveIdentity(std::nullopt));
    EXPECT_FALSE(readFile().contains("identity"));
    EXPECT_FALSE(s->readIdentity());
}

TEST_F(SettingsStoreTest, SaveIdentityRefusesIdsThatWouldNotReadBack) {
    auto s = open();
    orvel::test::waitFor(s->saveIdentity(Identity{"u1", "d1"}));
    // An id containing the separator would break the stored form: "u|1" with "d1" would become
    // "u|1|d1", three parts, which reading refuses. The check comes before any change, so the
    // earlier identity stays in memory and in the file.
    for (const Identity& bad : {Identity{"", "d1"}, Identity{"u1", ""}, Identity{"u|1", "d1"}, Identity{"u1", "d|1"}}) {
        SCOPED_TRACE((bad.userId + "/" + bad.deviceId).toStdString());
        EXPECT_THROW(orvel::test::waitFor(s->saveIdentity(bad)), std::invalid_argument);
        EXPECT_EQ(s->readIdentity(), (Identity{"u1", "d1"}));
    }
    EXPECT_EQ(readFile().value("identity").toString(), QStringLiteral("u1|d1"));
}

// The absent key is the stored form of System, the same state that a new user starts with.
TEST_F(SettingsStoreTest, SystemChoicesRemoveTheirKeys) {
    auto s = open();
    orvel::test::waitFor(s->saveLanguage(AppLanguage::En));
    orvel::test::waitFor(s->saveThemeMode(ThemeMode::Dark));
    EXPECT_EQ(readFile().value("language").toString(), QStringLiteral("en"));
    EXPECT_EQ(readFile().value("theme").toString(), QStringLiteral("dark"));
    orvel::test::waitFor(s->saveLanguage(AppLanguage::System));
    orvel::test::waitFor(s->saveThemeMode(ThemeMode::System));
    EXPECT_FALSE(readFile().contains("language"));
    EXPECT_FALSE(readFile().contains("theme"));
    EXPECT_FALSE(s->containsKey(QStringLiteral("language")));
}

TEST_F(SettingsStoreTest, StoredFormsOfEnumerations) {
    auto s = open();
    orvel::test::waitFor(s->saveLightPalette(OrvelThemeKind::Warm));
    orvel::test::waitFor(s->saveAssistantVoice(AssistantVoice::Female));
    orvel::test::waitFor(s->saveThemeMode(ThemeMode::Light));
    const QJsonObject file = readFile();
    EXPECT_EQ(file.value("theme_light").toString(), QStringLiteral("warm"));
    EXPECT_EQ(file.value("assistant_voice").toString(), QStringLiteral("female"));
    EXPECT_EQ(file.value("theme").toString(), QStringLiteral("light"));
    // Day is written out even though it is the default, unlike System, which removes its key.
    orvel::test::waitFor(s->saveLightPalette(OrvelThemeKind::Day));
    EXPECT_EQ(readFile().value("theme_light").toString(), QStringLiteral("day"));
}

TEST_F(SettingsStoreTest, DeletedChatEntriesCarryMilliseconds) {
    const qint64 at = QDateTime(QDate(2024, 3, 5), QTime(15, 7), Qt::UTC).toMSecsSinceEpoch();
    const QString entry = SettingsStore::deletedChatEntry(QStringLiteral("c1"), at);
    // 15:07 UTC on 5 March 2024 is 1709651220 seconds after the epoch, times 1000 for
    // milliseconds.
    EXPECT_EQ(entry, QStringLiteral("c1|1709651220000"));
    // Everything after the first bar; 13 digits tell milliseconds from seconds, which would have
    // 10.
    EXPECT_EQ(entry.section('|', 1).size(), 13);
    auto s = open();
    orvel::test::waitFor(s->saveDeletedChats({entry}));
    EXPECT_EQ(readFile().value("deleted_chats").toArray(), QJsonArray{entry});
}

TEST_F(SettingsStoreTest, ReadAfterWriteSeesValueBeforeWriteCompletes) {
    auto s = open();
    // The tasks are held without waiting. Two of them touch the same key, set first and removed
    // last, so both memory and file must end up without it.
    QCoro::Task<> boolWrite = s->setBool(QStringLiteral("onboarded"), true);
    // This is 2^53 + 1, the first whole number a double cannot hold; a detour through double
    // anywhere on the way would turn the final 3 into a 2.
    QCoro::Task<> intWrite = s->saveTvkSeq(QStringLiteral("u1"), 9'007'199'254'740'993);
    QCoro::Task<> listWrite = s->savePinnedChats({"c1"});
    QCoro::Task<> removal = s->remove(QStringLiteral("onboarded"));
    // Nothing has been awaited yet: the file writes are still with the writer thread.
    EXPECT_EQ(s->getBool(QStringLiteral("onboarded")), std::nullopt);
    EXPECT_EQ(s->tvkSeq(QStringLiteral("u1")), 9'007'199'254'740'993);
    EXPECT_EQ(s->pinnedChats(), QStringList{"c1"});
    orvel::test::waitFor(std::move(boolWrite));
    orvel::test::waitFor(std::move(intWrite));
    orvel::test::waitFor(std::move(listWrite));
    orvel::test::waitFor(std::move(removal));
    const QJsonObject file = readFile();
    EXPECT_FALSE(file.contains("onboarded"));
    EXPECT_EQ(file.value("tvk_seq.u1").toInteger(), 9'007'199'254'740'993);
}

TEST_F(SettingsStoreTest, WritesReachTheFileInOrderAndSurviveARestart) {
    auto s = open();
    std::vector<QCoro::Task<>> writes;
    // All 200 writes are issued before the first is awaited. If they could overtake one another, a
    // number below 200 might be the last to reach the file.
    for (int i = 1; i <= 200; ++i) writes.push_back(s->saveTvkSeq(QStringLiteral("u1"), i));
    writes.push_back(s->saveLanguage(AppLanguage::En));
    for (auto& w : writes) orvel::test::waitFor(std::move(w));
    // Both references are dropped, the store's and the fixture's, so that the reopened store
    // depends on the file alone.
    s.reset();
    prefs_.reset();
    auto again = open();
    EXPECT_EQ(again->tvkSeq(QStringLiteral("u1")), 200);
    EXPECT_EQ(again->language(), AppLanguage::En);
}

TEST_F(SettingsStoreTest, CorruptFileIsMovedAsideAndDefaultsApply) {
    {
        // The inner scope closes the file, which flushes the text to disk before the store loads
        // it.
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"language\": \"en\", \"onboar");
    }
    auto s = open();
    // The language pair is complete in the broken text, yet it is not salvaged: a file that does
    // not parse counts as a whole as having no values.
    EXPECT_EQ(s->language(), AppLanguage::System);
    const QStringList aside = QDir(dir_.path()).entryList({"preferences.json.corrupt-*"});
    ASSERT_EQ(aside.size(), 1);
    QFile moved(dir_.filePath(aside.first()));
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    // The damaged text is kept under the new name, so it is still there to be examined.
    EXPECT_TRUE(moved.readAll().startsWith("{\"language\""));
    // With the damaged file moved away, the original path is free and saving works normally again.
    orvel::test::waitFor(s->markOnboarded());
    EXPECT_TRUE(readFile().value("onboarded").toBool());
}

TEST_F(SettingsStoreTest, FailedFileWriteSurfacesWhileMemoryKeepsValue) {
    // A preferences path below a plain file cannot be written.
    QFile blocker(dir_.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    prefs_ = std::make_shared<PreferencesStore>(dir_.filePath(QStringLiteral("blocker/preferences.json")));
    auto s = orvel::test::waitFor(SettingsStore::load(std::make_shared<AsyncPreferences>(prefs_)));
    EXPECT_THROW(orvel::test::waitFor(s->saveLanguage(AppLanguage::En)), SettingsWriteError);
    EXPECT_EQ(s->language(), AppLanguage::En);
    // Removal follows the same rule as saving: the file write fails and throws, but the value is
    // already gone from memory, so the language reads as System.
    EXPECT_THROW(orvel::test::waitFor(s->remove(QStringLiteral("language"))), SettingsWriteError);
    EXPECT_EQ(s->language(), AppLanguage::System);
}

// The listener runs on the first failure of a series and stays silent until a write has succeeded;
// each task still throws its own error, whether or not the listener was called.
TEST_F(SettingsStoreTest, AFolderThatCannotBeWrittenIsReportedOnceUntilAWriteSucceeds) {
    auto s = open();
    int reports = 0;
    s->setWriteFailureListener([&] { ++reports; });
    // The preferences file turns into a folder: no write can replace it.
    ASSERT_TRUE(QFile::remove(path()) || !QFile::exists(path()));
    // Creates a folder under the file's own name, so that the file cannot be put in its place.
    ASSERT_TRUE(QDir().mkpath(path()));
    EXPECT_THROW(orvel::test::waitFor(s->saveLanguage(AppLanguage::En)), SettingsWriteError);
    EXPECT_THROW(orvel::test::waitFor(s->saveLiveBackground(false)), SettingsWriteError);
    EXPECT_THROW(orvel::test::waitFor(s->remove(QStringLiteral("language"))), SettingsWriteError);
    EXPECT_EQ(reports, 1) << "one notice for a folder that stays unwritable";

    ASSERT_TRUE(QDir(path()).removeRecursively());
    // This write succeeds, which adds no report but ends the series, so the next failure counts as
    // new.
    orvel::test::waitFor(s->saveLiveBackground(true));
    EXPECT_EQ(reports, 1);
    // The successful write has created a real file here; it must go first, as a folder cannot be
    // made under a name that is taken.
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(QDir().mkpath(path()));
    EXPECT_THROW(orvel::test::waitFor(s->saveLiveBackground(false)), SettingsWriteError);
    EXPECT_EQ(reports, 2) << "a new failure after a write that worked is reported again";
}

// The palette matters in Light mode alone; System and Dark give the same choice whichever palette
// is stored.
TEST(SettingsThemeChoice, ChoiceFollowsModeAndPalette) {
    struct Case {
        ThemeMode mode;
        OrvelThemeKind palette;
        ThemeChoice choice;
    };
    const Case cases[] = {
        {ThemeMode::System, OrvelThemeKind::Warm, ThemeChoice::System},
        {ThemeMode::Dark, OrvelThemeKind::Warm, ThemeChoice::Dark},
        {ThemeMode::Light, OrvelThemeKind::Warm, ThemeChoice::Warm},
        {ThemeMode::Light, OrvelThemeKind::Day, ThemeChoice::Day},
    };
    for (const Case& c : cases) EXPECT_EQ(themeChoiceOf(c.mode, c.palette), c.choice);
}

TEST(SettingsThemeChoice, ChoiceMapsBackToPaletteAndMode) {
    struct Case {
        ThemeChoice choice;
        // Empty means that the choice leaves the stored palette untouched, as Dark does; System
        // resets it to Day.
        std::optional<OrvelThemeKind> palette;
        ThemeMode mode;
    };
    const Case cases[] = {
        {ThemeChoice::System, OrvelThemeKind::Day, ThemeMode::System},
        {ThemeChoice::Dark, std::nullopt, ThemeMode::Dark},
        {ThemeChoice::Warm, OrvelThemeKind::Warm, ThemeMode::Light},
        {ThemeChoice::Day, OrvelThemeKind::Day, ThemeMode::Light},
    };
    for (const Case& c : cases) {
        // Dark carries no palette, so the round trip below fills in Warm; any palette would do,
        // because Dark ignores it.
        const ThemeSelection s = themeSelectionFor(c.choice);
        EXPECT_EQ(s.lightPalette, c.palette);
        EXPECT_EQ(s.mode, c.mode);
        // Applying a choice and reading it back gives the same choice.
        EXPECT_EQ(themeChoiceOf(s.mode, s.lightPalette.value_or(OrvelThemeKind::Warm)), c.choice);
    }
}

}  // namespace

// The data folder and the preferences file are the user's alone, whatever the process umask.
TEST(PrivateDataFiles, TheFolderIsOwnerOnlyAndThePreferencesFileToo) {
    QTemporaryDir root;
    // Neither data nor data/orvel exists yet, so the store has to create both levels, and the
    // permissions checked are those it gave.
    const QString folder = root.filePath(QStringLiteral("data/orvel"));
    orvel::PreferencesStore prefs(QDir(folder).filePath(QStringLiteral("preferences.json")));
    ASSERT_TRUE(prefs.set(QStringLiteral("onboarded"), true));
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // On Unix Qt also reports what the current user may do, in separate User bits; these are
    // masked out, or the comparison would fail. Any group or other bit left over breaks the
    // equality. The folder needs the execute bit so that its owner can enter it, which makes 0700.
    EXPECT_EQ(QFile::permissions(folder) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
              owner | QFileDevice::ExeOwner);
    // The file must come out as 0600. ExeUser is not masked here, so an execute bit on the file
    // would fail the check.
    EXPECT_EQ(QFile::permissions(QDir(folder).filePath(QStringLiteral("preferences.json"))) &
                  ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              owner);
}
