/*
 * Checks how a JSON manifest becomes model entries, how one entry is chosen for a given amount of
 * memory, and how that amount is read from a meminfo file. The parts meet in chooseModel, which
 * takes the parsed manifest and the memory figure and returns an entry, or none, with a reason.
 * Zero bytes means unknown memory throughout: the reader gives it for a missing file and the
 * chooser then picks nothing.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTextStream>

#include "ondevice/models/ModelManifest.h"

namespace orvel::ondevice {
using json = nlohmann::json;

namespace {

// Builds a valid entry, so a test changes one key and knows that key caused the result.
json entry(const char* id, double rank, double ramGb, bool enabled = true) {
    return {{"id", id},
            {"file", std::string(id) + ".gguf"},
            {"size", 10},
            {"sha256", std::string(64, 'a')},
            {"min_ram_gb", ramGb},
            {"rank", rank},
            {"enabled", enabled}};
}

TEST(ModelManifestFormat, ReadsEntriesAndRefusesBadOnesWhole) {
    // Values that need normalising: upper-case digest letters become lower case, version 3.7
    // becomes 3, rank 2.9 becomes 2, and 6 GB becomes 6 * 1073741824 = 6442450944 bytes. The
    // absent context size falls back to 1024.
    json upper = entry("m", 2.9, 6);
    upper["sha256"] = std::string(64, 'A');
    upper["format"] = "gemma";
    const ModelManifest manifest = parseModelManifest({{"version", 3.7}, {"models", {upper}}});
    ASSERT_EQ(manifest.models.size(), 1);
    const ModelSpec& spec = manifest.models[0];
    EXPECT_EQ(manifest.version, 3);
    EXPECT_EQ(spec.sha256, QString(64, QLatin1Char('a')));
    EXPECT_EQ(spec.rank, 2);
    EXPECT_EQ(spec.minRamBytes, 6442450944);
    EXPECT_EQ(spec.format, PromptFormat::gemma);
    EXPECT_EQ(spec.ctx, 1024);
    EXPECT_FALSE(spec.name);

    struct Case {
        const char* name;
        const char* key;
        json value;
        const char* message;
    } cases[] = {
        {"short digest", "sha256", "abc", "sha256 модели m не похожа на сумму"},
        {"bad adapter digest", "lora_sha256", "xyz", "sha256 адаптера m не похожа на сумму"},
        {"hidden name", "file", ".m.gguf", "недопустимое имя файла m"},
        {"path", "file", "a/m.gguf", "недопустимое имя файла m"},
        {"dot dot", "file", "..", "недопустимое имя файла m"},
        {"129 characters", "file", std::string(129, 'a'), "недопустимое имя файла m"},
        {"bad adapter name", "lora_file", "../x", "недопустимое имя файла m"},
    };
    for (const Case& c : cases) {
        json bad = entry("m", 1, 1);
        bad[c.key] = c.value;
        try {
            // A good entry stands before the bad one: the parser must throw rather than return the
            // good half.
            parseModelManifest({{"models", {entry("ok", 1, 1), bad}}});
            ADD_FAILURE() << c.name;
        } catch (const ManifestFormatError& error) {
            EXPECT_STREQ(error.what(), c.message) << c.name;
        }
    }
    // A missing key or a wrong JSON type surfaces as json::exception, not as a ManifestFormatError
    // with a message, so a caller has to expect both.
    json noSize = entry("m", 1, 1);
    noSize.erase("size");
    EXPECT_THROW(parseModelManifest({{"models", {noSize}}}), json::exception);
    EXPECT_THROW(parseModelManifest({{"models", "none"}}), json::exception);
    // The accepted side of the length limit: 128 characters pass, 129 are refused above.
    EXPECT_TRUE(isSafeFileName(QString(128, QLatin1Char('a'))));
}

TEST(ModelChooser, PicksTheBestModelThatFitsTheMemory) {
    constexpr qint64 gib = 1073741824;
    struct Case {
        const char* name;
        qint64 memory;
        const char* chosen;  // null: none
        const char* reason;
    } cases[] = {
        {"7.5 GiB", gib * 15 / 2, "qwen3.5-4b-q4", "память 7.5 ГБ → qwen3.5-4b-q4"},
        {"6.0 GiB", gib * 6, "qwen3.5-2b-q4", "память 6.0 ГБ → qwen3.5-2b-q4"},
        {"5.0 GiB", gib * 5, nullptr, "мало памяти для модели — только сервер"},
        {"unknown", 0, nullptr, "неизвестна"},
    };
    for (const Case& c : cases) {
        const ModelChoice choice = chooseModel(0.85, builtInModelManifest(), {c.memory});
        // No choice and a null `chosen` both become an empty string, so one comparison covers both
        // outcomes.
        EXPECT_EQ(choice.spec ? choice.spec->id.toStdString() : std::string(), c.chosen ? c.chosen : "") << c.name;
        EXPECT_TRUE(choice.reason.contains(QString::fromUtf8(c.reason))) << c.name << choice.reason.toStdString();
    }
    // Equal ranks keep manifest order; an entry with an adapter is never chosen; nothing without memory.
    ModelManifest manifest = parseModelManifest({{"models", {entry("first", 2, 0), entry("second", 2, 0)}}});
    EXPECT_EQ(chooseModel(0.85, manifest, {gib}).spec->id, QStringLiteral("first"));
    manifest.models[0].loraFile = QStringLiteral("a.gguf");
    EXPECT_EQ(chooseModel(0.85, manifest, {gib}).spec->id, QStringLiteral("second"));
    // Both entries ask for 0 GB, so it is the unknown memory and not a minimum that prevents a
    // choice.
    EXPECT_FALSE(chooseModel(0.85, manifest, {0}).spec);
}

TEST(ModelChooser, ReadsTheInstalledMemory) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("meminfo"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // MemTotal is on the second line, so the reader has to find it by key. 16384000 kB times 1024
    // is 16777216000 bytes.
    file.write("MemFree:          1000 kB\nMemTotal:       16384000 kB\n");
    file.close();
    EXPECT_EQ(readMemoryInfo(path).totalBytes, 16384000LL * 1024);
    EXPECT_EQ(readMemoryInfo(dir.filePath(QStringLiteral("none"))).totalBytes, 0);
    // Without a path the real machine is read, so a positive amount is the most that can be
    // expected.
    EXPECT_GT(readMemoryInfo().totalBytes, 0);
}

}  // namespace

}  // namespace orvel::ondevice
