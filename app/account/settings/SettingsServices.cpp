/*
 * Lets other areas supply the media cache and speech services without this code depending on them.
 * Each install function stores a factory in a process-wide slot, and the matching provider calls
 * that factory when its body runs, or yields null while the slot is empty.
 */
#include "account/settings/SettingsServices.h"

namespace orvel::account {

namespace {

MediaCacheAccessFactory& installedCacheAccess() {
    // Created on first use, so the slot exists even if a factory is installed while other globals
    // are still being initialised.
    static MediaCacheAccessFactory factory;
    return factory;
}

SpeechSamplerFactory& installedSpeechSampler() {
    static SpeechSamplerFactory factory;
    return factory;
}

}  // namespace

// A second install replaces the first factory. The slot is not watched, so installing does not by
// itself rerun the provider; it has to come before the first read.
void installMediaCacheAccess(MediaCacheAccessFactory factory) { installedCacheAccess() = std::move(factory); }

const Provider<std::shared_ptr<MediaCacheAccess>> mediaCacheAccessProvider(
    QStringLiteral("mediaCacheAccessProvider"), [](Ref& ref) -> std::shared_ptr<MediaCacheAccess> {
        const MediaCacheAccessFactory& factory = installedCacheAccess();
        // Calling an empty std::function would throw, hence the test; users of the provider must
        // handle null.
        return factory ? factory(ref) : nullptr;
    });

void installSpeechSampler(SpeechSamplerFactory factory) { installedSpeechSampler() = std::move(factory); }

const Provider<std::shared_ptr<SpeechSampler>> speechSamplerProvider(QStringLiteral("speechSamplerProvider"),
                                                                     [](Ref& ref) -> std::shared_ptr<SpeechSampler> {
                                                                         const SpeechSamplerFactory& factory =
                                                                             installedSpeechSampler();
                                                                         return factory ? factory(ref) : nullptr;
                                                                     });

}  // namespace orvel::account
