#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace orvel {

// One notice of the licence page: the packages it covers and its paragraphs, in order.
struct LicenceEntry {
    QStringList packages;
    QStringList paragraphs;
};

// The process-wide licence registry. Sources are produced only when the licence page asks.
class LicenceRegistry {
public:
    using Source = std::function<std::vector<LicenceEntry>()>;

    static LicenceRegistry& instance();
    void addSource(Source source);
    std::vector<LicenceEntry> collect() const;
    void resetForTests();

private:
    std::vector<Source> sources_;
};

inline const QString kModelAttribution = QStringLiteral(
    "Orvel 2B основана на Qwen3.5 (Apache 2.0). Orvel 4B основана на Qwen3.5 (Apache 2.0). "
    "Модели дообучены командой Orvel. Orvel 2B and Orvel 4B are based on Qwen3.5 (Apache License "
    "2.0), fine-tuned by the Orvel team.");

// Adds the notices of the two on-device models: the attribution first, then the Apache License text.
void registerModelLicences(LicenceRegistry& registry = LicenceRegistry::instance());

}  // namespace orvel
