/*
 * Drives the settings screens as a user would: it opens a screen by type name, taps items by name
 * and compares the shown text with the stored setting and the model. open() builds the provider
 * overrides for the container, so fakes and stored values a test relies on at opening must be
 * ready before it. A tap can start work that ends later, so the tests wait with spinUntil() on the
 * store, the model or an item, and use settle() where the view has to catch up. An absent key has
 * a meaning of its own: choosing the system theme or language removes the key and writes no value.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include "AccountScreens.h"
#include "account/settings/AssistantSwitches.h"
#include "account/settings/OnDeviceAiModel.h"
#include "account/settings/SettingsModel.h"
#include "account/settings/SettingsServices.h"
#include "account/settings/SettingsTiles.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "core/licences/LicenceRegistry.h"
#include "core/screens/ScreenRegistry.h"
#include "core/settings/SettingsNotifiers.h"
#include "ondevice/OnDeviceArea.h"
#include "ondevice/controller/OnDeviceModelController.h"
#include "support/EnglishTexts.h"
#include "support/FakeLlmRuntime.h"
#include "support/StoreTesting.h"

// Qt's QML tooling generates this registration function for the module. It is declared by hand
// outside the namespaces because it is defined at global scope.
void qml_register_types_Orvel_Ondevice();

namespace orvel::test {

using data::AppDatabase;
using data::ChatKind;
using data::chatsCompanionForInsert;
using data::DbDateTime;
using data::insertRow;
using data::messagesCompanionForInsert;
using data::MessageStatus;
using data::outboxCompanionForInsert;

namespace {

using account::SettingsModel;

// The settings screens over a real encrypted user database in a temporary folder (demo mode: the
// local user "me").
class SettingsScreens : public AccountScreens {
protected:
    std::vector<ProviderOverride> storeOverrides() {
        std::vector<ProviderOverride> out;
        // The opener holds a pointer to the fixture's clock and a lambda that reads its folder, so
        // both must outlive the repository opened through it.
        out.push_back(chats::chatRepositoryOpenerProvider.overrideWithValue(
            chats::makeChatRepositoryOpener(chats::StoreEnvironment{secure, [this] { return dir.path(); }, &time})));
        return out;
    }
    void open(const char* type, std::vector<ProviderOverride> extra = {}) {
        std::vector<ProviderOverride> overrides = storeOverrides();
        for (ProviderOverride& o : extra) overrides.push_back(std::move(o));
        show(type, Mode::demo, std::move(overrides), false, true);
    }
    SettingsModel* settingsModel() { return model<SettingsModel>(); }
    std::optional<QString> storedText(const char* key) { return settings->getString(QLatin1String(key)); }
    // Puts n pending messages with their outbox rows into the user database. It is meant for one
    // call per test, since the ids start at queued-0 each time.
    void queueMessages(int n) {
        const auto repo = awaitTask(container->readFuture(chats::chatRepositoryProvider));
        AppDatabase& db = repo->database();
        // One transaction covers all the rows, so a count of the outbox goes from 0 to n without
        // steps in between. db can be captured by reference because awaitTask() returns only when
        // the transaction is over.
        awaitTask(db.transaction([&db, n](data::DbSession& s) {
            const QString chat = QStringLiteral("queued-chat");
            // The chat goes in first, and below each message goes in before its outbox row, so no
            // row names an id that does not exist yet.
            insertRow(s, db.chats, chatsCompanionForInsert(chat, chat, ChatKind::personal));
            const DbDateTime now = DbDateTime::fromMillis(1'700'000'000'000, true);
            for (int i = 0; i < n; ++i) {
                const QString id = QStringLiteral("queued-%1").arg(i);
                insertRow(s, db.messages,
                          messagesCompanionForInsert(id, chat, QStringLiteral("me"), QStringLiteral("hi"), now,
                                                     MessageStatus::pending));
                insertRow(s, db.outbox, outboxCompanionForInsert(id, chat, "packet", now, now));
            }
        }));
    }
};

TEST_F(SettingsScreens, TheWaitingRowCountsTheOutbox) {
    open("SettingsScreen");
    ASSERT_TRUE(item("outbox"));
    EXPECT_EQ(valueOf("outbox"), QStringLiteral("0"));
    // The row has two subtitles: with nothing waiting it says that all messages are sent, and
    // above zero that they will go once there is a connection.
    EXPECT_TRUE(showsVisibleText(item("outbox"), QStringLiteral("Все сообщения ушли")));
    queueMessages(3);
    // The rows are written past the model, which learns of them on its own. The wait is therefore
    // on the model, and settle() then lets the row redraw.
    ASSERT_TRUE(spinUntil([&] { return settingsModel()->outboxCount() == 3; }));
    settle();
    EXPECT_EQ(valueOf("outbox"), QStringLiteral("3"));
    EXPECT_TRUE(showsVisibleText(item("outbox"), QStringLiteral("Уйдут, когда появится связь")));
}

TEST_F(SettingsScreens, ThemeChoicesKeepTheLastLightPalette) {
    open("SettingsScreen");
    EXPECT_EQ(valueOf("theme"), QStringLiteral("как на компьютере")) << "the label in lower case, first letter too";
    tap("theme");
    ASSERT_TRUE(item("appearanceSheet"));
    for (const char* choice : {"warm", "dark", "day"}) {
        tap(choice);
        ASSERT_TRUE(spinUntil([&] { return allVisible(item(choice), QStringLiteral("choiceTick")).size() == 1; }))
            << choice;
    }
    // The choice is kept in two keys: theme holds light or dark, and theme_light holds the
    // palette. The last tap of the loop was "day", so the pair is now light and day.
    EXPECT_EQ(storedText("theme"), QStringLiteral("light"));
    EXPECT_EQ(storedText("theme_light"), QStringLiteral("day"));
    tap("warm");
    tap("dark");
    EXPECT_EQ(storedText("theme"), QStringLiteral("dark"));
    EXPECT_EQ(storedText("theme_light"), QStringLiteral("warm")) << "dark keeps the light palette";
    tap("system");
    // A missing theme key means that the computer decides. The palette also returns to "day" here
    // and does not stay at "warm".
    EXPECT_FALSE(settings->containsKey(QStringLiteral("theme")));
    EXPECT_EQ(storedText("theme_light"), QStringLiteral("day"));
    dismissTop();
    EXPECT_EQ(valueOf("theme"), QStringLiteral("как на компьютере"));
}

TEST_F(SettingsScreens, BackgroundRowsActAsOneChoiceAndHapticsFollowTheStore) {
    open("SettingsScreen");
    tap("theme");
    // The row is looked up again on each call, so the answer reflects the screen as it is now.
    auto ticked = [&](const char* row) { return !allVisible(item(row), QStringLiteral("choiceTick")).isEmpty(); };
    EXPECT_TRUE(ticked("bg-live"));
    EXPECT_FALSE(ticked("bg-calm"));
    // Tapping the chosen row must leave it chosen; a plain toggle would switch it off here.
    tap("bg-live");
    EXPECT_TRUE(ticked("bg-live"));
    tap("bg-calm");
    EXPECT_FALSE(ticked("bg-live"));
    EXPECT_TRUE(ticked("bg-calm"));
    // getBool() returns an optional, and an empty one does not equal false, so this also fails if
    // the key was never written.
    EXPECT_EQ(settings->getBool(QStringLiteral("live_background")), false);

    EXPECT_TRUE(settingsModel()->splashHaptics()) << "absent reads as on";
    EXPECT_FALSE(item("splash-haptics")) << "a computer does not vibrate";
    // There is no row to tap on a computer, so the setting is changed through the model.
    settingsModel()->setSplashHaptics(false);
    ASSERT_TRUE(spinUntil([&] { return settings->getBool(QStringLiteral("splash_haptics")) == false; }));
    EXPECT_FALSE(settingsModel()->splashHaptics());
}

TEST_F(SettingsScreens, LanguageRowNamesTheChoiceInItsOwnWords) {
    open("SettingsScreen");
    EXPECT_EQ(valueOf("language"), QStringLiteral("Как в системе"));
    tap("language");
    tap("lang-ru");
    ASSERT_TRUE(item("languageSheet")) << "the sheet stays open";
    EXPECT_EQ(storedText("language"), QStringLiteral("ru"));
    AppStrings::setCurrent(AppStrings::english());
    // Changing the current texts does not by itself make the page read them again, so the signal
    // is emitted by hand.
    emit settingsModel()->stateChanged();
    settle();
    // The language keeps its own name under English texts, while the system choice below is
    // translated.
    EXPECT_EQ(valueOf("language"), QStringLiteral("Русский"));
    tap("lang-system");
    settle();
    EXPECT_FALSE(settings->containsKey(QStringLiteral("language")));
    EXPECT_EQ(valueOf("language"), QStringLiteral("System default"));
}

TEST_F(SettingsScreens, TheOnDeviceRowReadsOffWhileTheModelIsOff) {
    open("SettingsScreen");
    // The row shows no value while the model is on; only the off state is named.
    EXPECT_EQ(valueOf("ondevice"), QString());
    awaitTask(container->notifier(account::assistantSwitchesProvider).setOnDeviceAi(false));
    settle();
    EXPECT_EQ(valueOf("ondevice"), QStringLiteral("выключен"));
    EXPECT_EQ(settings->getBool(QStringLiteral("ondevice_ai")), false);
}

TEST_F(SettingsScreens, TheLicencesPageListsTheRegisteredNotices) {
    // The registry is one instance for the whole process. It is emptied before the test so that
    // other sources do not mix in, and again at the end so that this notice does not stay behind.
    LicenceRegistry::instance().resetForTests();
    LicenceRegistry::instance().addSource([] {
        return std::vector<LicenceEntry>{{{QStringLiteral("Qt")}, {QStringLiteral("LGPL text")}}};
    });
    open("SettingsScreen");
    tap("about-licenses");
    ASSERT_TRUE(spinUntil([&] { return item("licencesPage") != nullptr; }));
    settle();
    EXPECT_TRUE(showsVisibleText(item("licencesPage"), QStringLiteral("LGPL text")));
    LicenceRegistry::instance().resetForTests();
}

TEST_F(SettingsScreens, TheWakeWordKeepsItsBackgroundValueAndNoSwitchPromisesWhatCannotWork) {
    open("OnDeviceAiScreen");
    auto* ai = model<account::OnDeviceAiModel>();
    ASSERT_TRUE(ai);
    EXPECT_FALSE(item("model-panel")) << "no model area installed here, so no panel";
    EXPECT_FALSE(item("wake-bg-switch"));
    // The wake-word switches take no clicks here; the settings still go through the model.
    ai->setWakeWord(true);
    ASSERT_TRUE(spinUntil([&] { return settings->getBool(QStringLiteral("wake_word")) == true; }));
    settle();
    EXPECT_FALSE(item("wake-bg-switch")) << "no tray to listen from on this computer";
    ai->setWakeWordInBackground(true);
    ASSERT_TRUE(spinUntil([&] { return settings->getBool(QStringLiteral("wake_word_bg")) == true; }));
    // The two settings have separate keys. Turning the wake word off leaves the background value
    // alone, so turning it on again brings background listening back as it was.
    ai->setWakeWord(false);
    ASSERT_TRUE(spinUntil([&] { return settings->getBool(QStringLiteral("wake_word")) == false; }));
    EXPECT_EQ(settings->getBool(QStringLiteral("wake_word_bg")), true) << "the stored value stays";
    ai->setWakeWord(true);
    ASSERT_TRUE(spinUntil([&] { return ai->wakeWord(); }));
    EXPECT_TRUE(ai->wakeWordInBackground());
    tap("cloud-switch");
    // One tap on a switch with nothing stored writes false, so an absent cloud_fallback reads as
    // on.
    EXPECT_EQ(settings->getBool(QStringLiteral("cloud_fallback")), false);
}

// The model switch over a controller whose model (the 2B entry, with no known digest) is not on
// this computer: a change calls the on-device setter, the panel shows what follows, and the switch
// comes back on after it was turned off.
TEST_F(SettingsScreens, TheModelSwitchTurnsTheModelOffAndOnAgainAndThePanelFollows) {
    // Taking the address makes the linker keep the module's type registration, which it may drop
    // from a static library when nothing refers to it. volatile stops the compiler from removing
    // the unused variable.
    [[maybe_unused]] volatile auto ondeviceTypes = &qml_register_types_Orvel_Ondevice;
    AreaInstall install;
    ondevice::installOnDeviceArea(install);
    // The guard also runs when an ASSERT leaves the test early. Without it the panel would stay
    // registered and break the test above that expects none.
    const auto unregister =
        qScopeGuard([] { ScreenRegistry::instance().removeScreen(QStringLiteral("OnDeviceModelPanel")); });
    auto runtime = std::make_shared<FakeLlmRuntime>(ondevice::GenerationResult{}, true);
    ondevice::OnDeviceModelController::Parts parts;
    // parts is moved away below, so the test keeps its own pointer to the runtime to see later
    // whether the model was freed.
    parts.runtime = runtime;
    // The store looks into a models folder under the test's temporary directory, and its client
    // factory returns null, so there is nothing to download with.
    parts.store = std::make_shared<ondevice::ModelStore>(ondevice::ModelStore::Options{
        dir.filePath(QStringLiteral("models")), QUrl(QStringLiteral("https://127.0.0.1:1/brain/v1/models/files/")),
        [](const QUrl&) -> std::unique_ptr<data::HttpClient> { return nullptr; }, [] { return false; }});
    // 1073741824 bytes are 1 GiB, so the controller sees 6 GiB whatever machine runs the test. The
    // LL suffix is needed because 6442450944 does not fit into a 32-bit int.
    parts.memory = [] { return ondevice::MemoryInfo{6 * 1073741824LL}; };
    auto controller = std::make_shared<ondevice::OnDeviceModelController>(std::move(parts));
    // The controller checks the store before the screen opens, so the panel can show "not
    // downloaded" straight away.
    awaitTask(controller->refresh());
    open("OnDeviceAiScreen", {ondevice::onDeviceModelProvider.overrideWithValue(controller)});

    ASSERT_TRUE(item("ondevice-switch"));
    EXPECT_FALSE(showsVisibleText(item("ondevice-switch"), QStringLiteral("Модели на компьютере в этой версии нет")));
    ASSERT_TRUE(item("model-panel"));
    EXPECT_TRUE(showsVisibleText(item("model-panel"), QStringLiteral("не скачан")));
    EXPECT_TRUE(item("model-choose")) << "a file can be chosen";
    EXPECT_FALSE(item("model-download")) << "no digest, no download";

    tap("ondevice-switch");
    ASSERT_TRUE(spinUntil([&] { return settings->getBool(QStringLiteral("ondevice_ai")) == false; }));
    // The setting is stored and the model is freed in separate steps, so each has its own wait.
    ASSERT_TRUE(spinUntil([&] { return !runtime->loaded; })) << "turning off frees the model";
    EXPECT_FALSE(item("model-panel"));

    tap("ondevice-switch");
    ASSERT_TRUE(spinUntil([&] { return settings->getBool(QStringLiteral("ondevice_ai")) == true; }));
    EXPECT_TRUE(model<account::OnDeviceAiModel>()->onDeviceAi());
    // The panel was removed while the model was off and is created anew, so it has to be waited
    // for.
    ASSERT_TRUE(spinUntil([&] { return item("model-panel") != nullptr; }));
    EXPECT_TRUE(item("model-choose"));
}

TEST_F(SettingsScreens, TheWakeWordSwitchesSayNothingListensHereAndTakeNoClick) {
    const QString ru =
        QStringLiteral("Недоступно на этом компьютере: здесь Orvel не слушает микрофон и не услышит слово");
    const QString en = QStringLiteral(
        "Not available on this computer: Orvel does not listen to the microphone here and will not hear the word");
    open("OnDeviceAiScreen");
    auto* ai = model<account::OnDeviceAiModel>();
    ASSERT_TRUE(ai);
    QQuickItem* wake = item("wake-switch");
    ASSERT_TRUE(wake);
    EXPECT_FALSE(wake->isEnabled());
    EXPECT_TRUE(showsVisibleText(wake, ru));
    EXPECT_FALSE(windowShows(QStringLiteral("Скажите «Орвел, найди …» — слушаю на компьютере, звук никуда не уходит")));
    tap("wake-switch");
    // This asks for an absent key and not for false, since a stored false would also mean that the
    // click got through.
    EXPECT_FALSE(settings->getBool(QStringLiteral("wake_word")).has_value()) << "a click changes nothing";
    EXPECT_FALSE(ai->wakeWord());
    EXPECT_FALSE(item("wake-switch")->property("checked").toBool());

    // A value stored earlier is not shown as listening.
    ai->setWakeWord(true);
    ASSERT_TRUE(spinUntil([&] { return ai->wakeWord(); }));
    settle();
    // The two may differ: the model returns the stored value, while the switch stays unchecked
    // because nothing listens here.
    EXPECT_FALSE(item("wake-switch")->property("checked").toBool());

    EnglishTexts english;
    emit ai->stateChanged();
    settle();
    // Both languages are checked, so a text left over from before the change would fail.
    EXPECT_TRUE(showsVisibleText(item("wake-switch"), en));
    EXPECT_FALSE(showsVisibleText(item("wake-switch"), ru));
    EXPECT_FALSE(item("wake-switch")->isEnabled());
    EXPECT_FALSE(item("wake-bg-switch"));
}

// An in-memory cache of a fixed size over a real share folder.
class CountingCache final : public account::MediaCacheAccess {
public:
    // In the initializer the inner folder is the parameter, which hides the member of the same
    // name.
    explicit CountingCache(QString folder) : folder(std::move(folder)) {}
    QCoro::Task<qint64> shareFolderSize() override {
        qint64 total = 0;
        // Hidden files are skipped unless asked for, and Subdirectories is needed to reach
        // sub/a.bin. A folder that does not exist yields no files, so its size is 0.
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) total += QFileInfo(it.next()).size();
        co_return total;
    }
    QCoro::Task<> deleteShareFolder() override {
        QDir(folder).removeRecursively();
        co_return;
    }
    qint64 memoryBytes() const override { return memory; }
    void clearMemory() override {
        memory = 0;
        // Listeners learn of the new size only through this signal, as memory is a plain field.
        emit memoryChanged();
    }
    QString folder;
    qint64 memory = 2048;
};

TEST_F(SettingsScreens, TheCacheTileCountsDiskAndMemoryAndClearsOnlyOnYes) {
    const QString share = dir.filePath(QStringLiteral("orvel_share"));
    QDir().mkpath(share + QStringLiteral("/sub"));
    QFile file(share + QStringLiteral("/sub/a.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(3072, 'x'));
    // Closing flushes the buffer, so the size read from disk is the full 3072 bytes.
    file.close();
    auto cache = std::make_shared<CountingCache>(share);
    open("SettingsScreen",
         {account::mediaCacheAccessProvider.overrideWithValue(std::shared_ptr<account::MediaCacheAccess>(cache))});
    // The tile adds both parts: 3072 bytes on disk and 2048 in memory make 5120, which is 5 times
    // 1024.
    ASSERT_TRUE(spinUntil([&] { return valueOf("media-cache") == QStringLiteral("5 КБ"); }));

    tap("media-cache");
    ASSERT_TRUE(item("confirmDialog"));
    EXPECT_TRUE(windowShows(
        QStringLiteral("Освободится 5 КБ. Переписка останется, фото и файлы загрузятся снова, когда откроете.")));
    tap("confirm-cancel");
    // The dialog is opened again to try the second way out: closing it without an answer.
    tap("media-cache");
    dismissTop();
    EXPECT_TRUE(QFile::exists(file.fileName())) << "cancel and closing delete nothing";

    tap("media-cache");
    tap("cache-clear-ok");
    ASSERT_TRUE(spinUntil([&] { return snackText() == QStringLiteral("Кэш медиа очищен"); }));
    EXPECT_FALSE(QDir(share).exists());
    // Both parts are now 0: the memory was cleared, and the missing folder counts as empty.
    EXPECT_EQ(valueOf("media-cache"), QStringLiteral("0 Б"));
}

// A speech synthesis that records what it was asked.
class RecordingSpeech final : public account::SpeechSampler {
public:
    QCoro::Task<bool> isAvailable(QString voice) override {
        asked << voice;
        co_return available;
    }
    QCoro::Task<> stop() override {
        ++stops;
        co_return;
    }
    QCoro::Task<> speak(QString voice, QString text) override {
        // Voice and text are joined as "voice:text", so one comparison checks that the sample was
        // spoken with the right voice.
        spoken << voice + QLatin1Char(':') + text;
        co_return;
    }
    // A test sets this to false to take the path where no voice is installed.
    bool available = true;
    QStringList asked;
    QStringList spoken;
    int stops = 0;
};

TEST_F(SettingsScreens, TheVoiceTileStoresTheVoiceAndSpeaksTheSampleWithIt) {
    // The odd value is stored before the screen opens, so the tile meets it on its first read.
    awaitTask(settings->setString(QStringLiteral("assistant_voice"), QStringLiteral("robot")));
    auto speech = std::make_shared<RecordingSpeech>();
    open("SettingsScreen",
         {account::speechSamplerProvider.overrideWithValue(std::shared_ptr<account::SpeechSampler>(speech))});
    EXPECT_EQ(valueOf("assistant-voice"), QStringLiteral("мужской")) << "an unknown value reads as male";
    tap("assistant-voice");
    ASSERT_TRUE(item("voiceSheet"));
    tap("voice-female");
    ASSERT_TRUE(spinUntil([&] { return speech->spoken.size() == 1; }));
    EXPECT_EQ(storedText("assistant_voice"), QStringLiteral("female"));
    EXPECT_EQ(speech->spoken.first(), QStringLiteral("female:Здравствуйте! Я Орвел, ваш помощник. Чем помочь?"));
    // Choosing a voice also stops earlier speech, once per sample. The counter does not show the
    // order of the two calls.
    EXPECT_EQ(speech->stops, 1);
    // Availability is asked for again on each sample and not remembered: the same voice worked a
    // moment ago, and now the tap must end in a message.
    speech->available = false;
    tap("voice-listen");
    ASSERT_TRUE(spinUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), QStringLiteral("На этом устройстве нет русского синтеза речи"));
    dismissTop();
    EXPECT_EQ(valueOf("assistant-voice"), QStringLiteral("женский"));
}

}  // namespace
}  // namespace orvel::test
