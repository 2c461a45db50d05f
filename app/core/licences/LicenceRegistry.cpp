/*
 * Keeps a list of callbacks and runs them again on each collect, joining their entries in
 * registration order, so a notice costs nothing until somebody asks for it.
 */
#include "core/licences/LicenceRegistry.h"

#include <QFile>

namespace orvel {

LicenceRegistry& LicenceRegistry::instance() {
    static LicenceRegistry registry;
    return registry;
}

void LicenceRegistry::addSource(Source source) { sources_.push_back(std::move(source)); }

std::vector<LicenceEntry> LicenceRegistry::collect() const {
    std::vector<LicenceEntry> out;
    for (const auto& source : sources_) {
        auto entries = source();
        out.insert(out.end(), entries.begin(), entries.end());
    }
    return out;
}

void LicenceRegistry::resetForTests() { sources_.clear(); }

void registerModelLicences(LicenceRegistry& registry) {
    registry.addSource([]() {
        const QStringList packages{QStringLiteral("Orvel 2B"), QStringLiteral("Orvel 4B")};
        QFile file(QStringLiteral(":/orvel/licences/Apache-2.0.txt"));
        QString text;
        // If the resource cannot be opened, the text stays empty and the second entry is still
        // returned, with one empty paragraph.
        if (file.open(QIODevice::ReadOnly)) text = QString::fromUtf8(file.readAll());
        return std::vector<LicenceEntry>{{packages, {kModelAttribution}}, {packages, {text}}};
    });
}

}  // namespace orvel
