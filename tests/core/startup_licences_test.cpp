/*
 * Checks that model licences are gathered lazily and in a fixed order: a probe source shows when
 * collection happens, and the attribution must come before the licence text.
 */
#include <gtest/gtest.h>

#include "core/licences/LicenceRegistry.h"

namespace {

using orvel::LicenceRegistry;

TEST(ModelLicences, AttributionFirstThenTheFullApacheText) {
    LicenceRegistry registry;
    bool produced = false;
    // The probe returns no entries, so the two counted below come from registerModelLicences()
    // alone.
    registry.addSource([&] {
        produced = true;
        return std::vector<orvel::LicenceEntry>{};
    });
    orvel::registerModelLicences(registry);
    EXPECT_FALSE(produced) << "sources are produced only when the licence page asks";

    const auto entries = registry.collect();
    EXPECT_TRUE(produced);
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& entry : entries)
        EXPECT_EQ(entry.packages, (QStringList{QStringLiteral("Orvel 2B"), QStringLiteral("Orvel 4B")}));
    ASSERT_EQ(entries[0].paragraphs.size(), 1);
    EXPECT_TRUE(entries[0].paragraphs[0].startsWith(QStringLiteral("Orvel 2B основана на Qwen3.5 (Apache 2.0).")));
    EXPECT_TRUE(entries[0].paragraphs[0].endsWith(QStringLiteral("fine-tuned by the Orvel team.")));

    // value(0) gives an empty string when there are no paragraphs, so the checks below then fail
    // instead of reading out of range.
    const QString licence = entries[1].paragraphs.value(0);
    EXPECT_TRUE(licence.contains(QStringLiteral("Version 2.0, January 2004")));
    EXPECT_TRUE(licence.contains(QStringLiteral("APPENDIX: How to apply the Apache License to your work.")));
    EXPECT_GT(licence.count(QLatin1Char('\n')), 150) << "line breaks are kept";
}

}  // namespace
