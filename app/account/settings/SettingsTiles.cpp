/*
 * Backs three parts of settings: the cache tile, the assistant voice tile and the licences page.
 * The cache tile adds a measured disk size to a live memory count and measures again after
 * clearing. The voice tile keeps no copy of the choice but reads it from the settings store, and
 * it plays a sample after a change. Slow work runs in static coroutines that hold services by
 * shared pointer and the tile by QPointer, so a tile may be destroyed while they wait.
 */
#include "account/settings/SettingsTiles.h"

#include "account/settings/SettingsTexts.h"
#include "account/settings/TileTexts.h"
#include "core/async/Spawn.h"
#include "core/licences/LicenceRegistry.h"
#include "core/providers/AppProviders.h"
#include "core/settings/SettingsStore.h"
#include "core/text/AppStrings.h"
#include "core/text/Formatters.h"

namespace orvel::account {
namespace {
const QString kTilesSource = QStringLiteral("account.settings");
}

struct CacheSteps {
    static QCoro::Task<> measure(QPointer<StorageCacheTileModel> tile, std::shared_ptr<MediaCacheAccess> cache) {
        const qint64 size = co_await cache->shareFolderSize();
        // The tile can be destroyed during the await, so the pointer is tested again before
        // anything is written to it.
        if (!tile) co_return;
        tile->disk_ = size;
        emit tile->stateChanged();
    }

    static QCoro::Task<> clear(QPointer<StorageCacheTileModel> tile, std::shared_ptr<MediaCacheAccess> cache) {
        co_await cache->deleteShareFolder();
        cache->clearMemory();
        // Measures the folder again instead of assuming zero, so the tile shows what is really
        // left on disk. It is awaited so that the size is current before the notice appears.
        co_await measure(tile, cache);
        // Tested once more, because the tile may have gone while the folder was being deleted or
        // measured.
        if (tile) emit tile->notice(uiText(tile_text::cleared));
    }
};

void StorageCacheTileModel::attached() {
    cache_ = container()->read(mediaCacheAccessProvider);
    // A memory change needs only the signal: totalBytes() asks for the memory count each time, and
    // the disk size stays as measured. No cache service means no connection.
    if (cache_) connect(cache_.get(), &MediaCacheAccess::memoryChanged, this, &StorageCacheTileModel::stateChanged);
    refresh();
}

void StorageCacheTileModel::refresh() {
    if (cache_) spawn(CacheSteps::measure(QPointer<StorageCacheTileModel>(this), cache_), kTilesSource);
}

// With 3,000,000 bytes on disk and 500,000 in memory the result is 3,500,000. Before the first
// measurement the disk part counts as 0.
qint64 StorageCacheTileModel::totalBytes() const { return disk_.value_or(0) + (cache_ ? cache_->memoryBytes() : 0); }

// Shows an ellipsis until the disk has been measured, so that a total of memory alone is not taken
// for the full size.
QString StorageCacheTileModel::value() const { return disk_ ? formatFileSize(totalBytes()) : QStringLiteral("…"); }

QString StorageCacheTileModel::confirmText() const {
    return uiText(tile_text::cacheLead) + formatFileSize(totalBytes()) + uiText(tile_text::cacheTail);
}

void StorageCacheTileModel::clearCache() {
    if (cache_) spawn(CacheSteps::clear(QPointer<StorageCacheTileModel>(this), cache_), kTilesSource);
}

QVariantMap StorageCacheTileModel::texts() const {
    namespace t = tile_text;
    return {{QStringLiteral("title"), uiText(t::cache)},
            {QStringLiteral("ask"), uiText(t::cacheAsk)},
            {QStringLiteral("cancel"), uiText(t::cancel)},
            {QStringLiteral("clear"), uiText(t::clear)}};
}

AssistantVoice AssistantVoiceTileModel::voice() const {
    // Falls back to the male voice when there is no container to read the setting from.
    return container() ? container()->read(settingsStoreProvider)->assistantVoice() : AssistantVoice::Male;
}

QString AssistantVoiceTileModel::value() const { return uiText(tile_text::voiceLabels[int(voice())]).toLower(); }

QVariantList AssistantVoiceTileModel::voices() const {
    QVariantList out;
    const AssistantVoice current = voice();
    // The list order defines the index that choose() accepts: 0 must be Male and 1 Female in the
    // enum too, because choose() casts the number directly.
    for (AssistantVoice v : {AssistantVoice::Male, AssistantVoice::Female})
        out << QVariantMap{{QStringLiteral("key"), QStringLiteral("voice-") + assistantVoiceSetting(v)},
                           {QStringLiteral("label"), uiText(tile_text::voiceLabels[int(v)])},
                           {QStringLiteral("selected"), v == current}};
    return out;
}

QVariantMap AssistantVoiceTileModel::texts() const {
    namespace t = tile_text;
    return {{QStringLiteral("title"), uiText(t::voice)},
            {QStringLiteral("hint"), uiText(t::voiceHint)},
            {QStringLiteral("listen"), uiText(t::listen)}};
}

void AssistantVoiceTileModel::choose(int index) {
    if (!container() || index < 0 || index > 1) return;
    struct Step {
        static QCoro::Task<> run(QPointer<AssistantVoiceTileModel> tile, std::shared_ptr<SettingsStore> store,
                                 AssistantVoice voice) {
            // A QCoro task starts running when it is called, so the save is under way before the
            // tile is told to refresh. The order matters because value(), voices() and
            // playSample() all read the voice back from the store.
            QCoro::Task<> write = store->saveAssistantVoice(voice);
            if (tile) {
                emit tile->stateChanged();
                tile->playSample();
            }
            // Awaited last, so neither the refresh nor the start of the sample waits for the write
            // to finish.
            co_await std::move(write);
        }
    };
    spawn(Step::run(QPointer<AssistantVoiceTileModel>(this), container()->read(settingsStoreProvider),
                    AssistantVoice(index)),
          kTilesSource);
}

void AssistantVoiceTileModel::playSample() {
    if (!container()) return;
    struct Step {
        static QCoro::Task<> run(QPointer<AssistantVoiceTileModel> tile, std::shared_ptr<SpeechSampler> speech,
                                 QString voice) {
            // Awaited in a statement of its own (GCC 12: core/async/Spawn.cpp).
            bool available = false;
            // Without a speech service the flag stays false, and the user gets the same notice as
            // for an unavailable voice.
            if (speech) available = co_await speech->isAvailable(voice);
            if (available) {
                // Ends speech that is still running before the new sample starts, for instance
                // when the voices are switched quickly.
                co_await speech->stop();
                const QString sample = QString::fromUtf16(tile_text::sample);
                co_await speech->speak(voice, sample);
                co_return;
            }
            // Taken straight from the constant and not through uiText(), so this notice does not
            // go through the language choice; the same holds for the sample.
            if (tile) emit tile->notice(QString::fromUtf16(tile_text::noSynthesis));
        }
    };
    // The voice is read once, here, so the check and the speech use the same one even if the
    // choice changes in between.
    spawn(Step::run(QPointer<AssistantVoiceTileModel>(this), container()->read(speechSamplerProvider),
                    assistantVoiceSetting(voice())),
          kTilesSource);
}

QVariantList LicencesModel::entries() const {
    QVariantList out;
    // The registry is asked on each call and nothing is cached; an entry covering several packages
    // becomes one row with their names joined by commas.
    for (const LicenceEntry& entry : LicenceRegistry::instance().collect())
        out << QVariantMap{{QStringLiteral("packages"), entry.packages.join(QStringLiteral(", "))},
                           {QStringLiteral("paragraphs"), entry.paragraphs}};
    return out;
}

QVariantMap LicencesModel::texts() const {
    return {{QStringLiteral("title"), uiText(settings_text::licencesTitle)},
            {QStringLiteral("back"), uiText(settings_text::settingsPlace)}};
}

}  // namespace orvel::account
