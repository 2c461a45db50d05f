/*
 * Checks the words the model panel shows, first from the text functions alone and then from a
 * panel attached to a controller. The texts depend on the current AppStrings, a global setting
 * that the Language guard switches for a scope. PanelTest builds controllers over a fake runtime
 * and an empty store, varying memory and digests, so the panel's note, buttons and title follow
 * from the controller's state. Each controller is refreshed before the panel reads it.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/text/AppStrings.h"
#include "ondevice/panel/ModelPanelTexts.h"
#include "ondevice/panel/OnDeviceModelPanel.h"
#include "support/AwaitTask.h"
#include "support/FakeLlmRuntime.h"

namespace orvel::ondevice {
namespace text = model_panel;

namespace {

constexpr qint64 kPanelGiB = 1073741824;

// Sets the app language for one scope.
struct Language {
    explicit Language(bool english) { AppStrings::setCurrent(english ? AppStrings::english() : AppStrings::russian()); }
    // Goes back to Russian whatever was set before, so guards must not be nested: the end of the
    // inner one would leave the outer scope in Russian.
    ~Language() { AppStrings::setCurrent(AppStrings::russian()); }
};

TEST(ModelPanelTexts, SizesNamesStatesAndProgressInBothLanguages) {
    // 1280835840 / 1073741824 is about 1.19, shown with one decimal and a comma; the English texts
    // below keep the comma too.
    EXPECT_EQ(text::sizeNumber(1280835840), QStringLiteral("1,2"));
    ModelSpec spec;
    // The name takes the part of the id that ends in "b", in either case, so the 3.5 in
    // "qwen3.5-2b-q4" is not mistaken for the size. An id without such a part gives the bare name.
    for (const auto& [id, name] :
         {std::pair{"qwen3.5-2b-q4", "Orvel 2B"}, {"QWEN-0.8B", "Orvel 0.8B"}, {"tiny", "Orvel"}}) {
        spec.id = QString::fromLatin1(id);
        EXPECT_EQ(text::displayName(spec), QString::fromLatin1(name)) << id;
    }
    // The id is still "tiny" here, so this shows that an explicit name wins over the derived one.
    spec.name = QStringLiteral("Свой");
    EXPECT_EQ(text::displayName(spec), QStringLiteral("Свой"));

    // 643 MiB is about 0.63 GiB, shown as 0,6, and 1.19 GiB is shown as 1,2. The percentage comes
    // from the bytes and not from the rounded figures: 643 / 1218.56 is 52.8, so 53, while 0.6 /
    // 1.2 would give 50.
    const DownloadProgress partway{643 * 1048576LL, qint64(1.19 * kPanelGiB), QStringLiteral("download")};
    struct Case {
        bool english;
        OnDeviceState state;
        const char* word;
    } words[] = {
        {false, OnDeviceState::serverOnly, "на сервере"},
        {true, OnDeviceState::serverOnly, "on the server"},
        {false, OnDeviceState::needsDownload, "не скачан"},
        {true, OnDeviceState::needsDownload, "not downloaded"},
        {false, OnDeviceState::downloading, "скачивается"},
        {true, OnDeviceState::downloading, "downloading"},
        {false, OnDeviceState::loading, "загружается"},
        {true, OnDeviceState::loading, "loading"},
        {false, OnDeviceState::ready, "на этом компьютере"},
        {true, OnDeviceState::ready, "on this computer"},
        {false, OnDeviceState::failed, "ошибка"},
        {true, OnDeviceState::failed, "error"},
    };
    for (const Case& c : words) {
        const Language language(c.english);
        EXPECT_EQ(text::stateWord(c.state), QString::fromUtf8(c.word));
    }
    {
        const Language english(true);
        EXPECT_EQ(text::progressText(partway), QStringLiteral("0,6 of 1,2 GB · 53%"));
        // No progress value yet is a case of its own, before there are byte counts to divide.
        EXPECT_EQ(text::progressText(std::nullopt), QStringLiteral("Preparing download…"));
        EXPECT_EQ(text::errorText({ModelFailure::Kind::runtime, QStringLiteral("load_failed")}),
                  QStringLiteral("The model didn't start on this computer. The assistant works through the server."));
    }
    // The English guard has ended, so the expectations from here on are Russian again.
    EXPECT_EQ(text::progressText(partway), QStringLiteral("0,6 из 1,2 ГБ · 53 %"));
    // In the verify phase the fixed sentence replaces the numbers, so the 1 of 2 bytes does not
    // appear.
    EXPECT_EQ(text::progressText(DownloadProgress{1, 2, QStringLiteral("verify")}), QStringLiteral("Проверяем файл…"));
    EXPECT_EQ(text::errorText({ModelFailure::Kind::download, QStringLiteral("cancelled")}),
              QStringLiteral("Загрузка остановлена."));
    EXPECT_EQ(text::errorText({ModelFailure::Kind::download, QStringLiteral("checksum")}),
              QStringLiteral("Файл пришёл с ошибкой и удалён. Попробуйте ещё раз."));
}

class PanelTest : public ::testing::Test {
protected:
    // The built-in manifest; with `digests` as a server would publish it, each entry with a digest.
    std::shared_ptr<OnDeviceModelController> controller(qint64 memory, bool digests = true) {
        OnDeviceModelController::Parts parts;
        if (digests)
            for (ModelSpec& spec : parts.manifest.models) spec.sha256 = QString(64, QLatin1Char('a'));
        // With nothing installed in the temporary directory and a runtime that refuses to load, a
        // controller from here cannot become ready.
        auto runtime = std::make_shared<test::FakeLlmRuntime>(GenerationResult{}, false);
        runtime->loadFailure = OnDeviceError(QStringLiteral("load_failed"));  // never loads
        parts.runtime = runtime;
        parts.store = std::make_shared<ModelStore>(ModelStore::Options{
            dir.path(), QUrl(QStringLiteral("https://127.0.0.1:1/brain/v1/models/files/")),
            [](const QUrl&) -> std::unique_ptr<data::HttpClient> { return nullptr; }, [] { return false; }});
        // Captured by value, because the controller keeps this function after the call has
        // returned.
        parts.memory = [memory] { return MemoryInfo{memory}; };
        return std::make_shared<OnDeviceModelController>(std::move(parts));
    }
    QTemporaryDir dir;
};

TEST_F(PanelTest, EachStateSaysPlainlyWhereTheAssistantRuns) {
    struct Case {
        bool english;
        qint64 memory;
        bool digests;
        bool download;  // press download once (no Wi-Fi here)
        const char* note;
        // Null means no download button. That happens for two reasons: the chosen entry has no
        // digest (6 GiB, digests off), or 2 GiB is too little for an entry to be chosen.
        const char* button;
    } cases[] = {
        {false, 6 * kPanelGiB, true, false, "Модель не установлена — помощник работает через сервер Orvel.",
         "Скачать (1,2 ГБ, по Wi\u2011Fi)"},
        {true, 6 * kPanelGiB, true, false, "No model is installed — the assistant works through the Orvel server.",
         "Download (1,2 GB, over Wi\u2011Fi)"},
        {false, 6 * kPanelGiB, true, true, "Нужен Wi\u2011Fi. По мобильному интернету модель не качаем.",
         "Скачать (1,2 ГБ, по Wi\u2011Fi)"},
        {false, 6 * kPanelGiB, false, false,
         "Сервер Orvel пока не назвал контрольную сумму этой модели, поэтому скачать её нельзя. Выберите файл "
         "Qwen3.5-2B-Q4_K_M.gguf (1,2 ГБ) на этом компьютере или перетащите его в окно Orvel.",
         nullptr},
        {false, 2 * kPanelGiB, true, false,
         "Памяти этого компьютера мало для модели — помощник работает через сервер Orvel.", nullptr},
        {true, 2 * kPanelGiB, true, false,
         "Not enough memory on this computer for the model — the assistant works through the Orvel server.", nullptr},
    };
    for (const Case& c : cases) {
        const Language language(c.english);
        auto model = controller(c.memory, c.digests);
        test::awaitTask(model->refresh());
        // The store's last callback returns false, so this ends in the Wi-Fi error instead of a
        // transfer, and the button stays for another try.
        if (c.download) test::awaitTask(model->download());
        OnDeviceModelPanel panel;
        // The panel is attached after the state has settled, so setController must take over the
        // present state and not wait for the next change signal.
        panel.setController(model);
        EXPECT_EQ(panel.note(), QString::fromUtf8(c.note)) << c.note;
        EXPECT_EQ(panel.showDownload(), c.button != nullptr) << c.note;
        // Choosing a file needs a chosen entry but no published digest, so it remains possible
        // where downloading is not.
        EXPECT_EQ(panel.showChoose(), panel.hasModel()) << c.note;
        if (c.button) {
            EXPECT_EQ(panel.downloadLabel(), QString::fromUtf8(c.button));
            EXPECT_EQ(panel.title(), QStringLiteral("Orvel 2B"));
            EXPECT_EQ(panel.noteStyle(), c.download ? QStringLiteral("error") : QStringLiteral("plain"));
        } else {
            // Tells the two null rows apart: without digests a model is still chosen, with too
            // little memory there is none.
            EXPECT_EQ(panel.hasModel(), !c.digests) << "only a missing digest hides the button of a chosen model";
        }
    }
}

}  // namespace

}  // namespace orvel::ondevice
