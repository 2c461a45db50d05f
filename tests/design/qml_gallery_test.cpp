/*
 * Checks the gallery of kit components twice: once loaded as a live scene, where the listed parts
 * must be visible, and once rendered to an image in each of three theme kinds.
 */
#include "QmlTestSupport.h"

#include "KitGallery.h"
#include "design/theme/ColorTokens.h"

using namespace orvel::design;
using namespace orvel::design::test;

namespace {
class KitGallery : public QmlScene {};
}  // namespace

TEST_F(KitGallery, PageHoldsEveryComponent) {
    // Scenes passed to load carry no imports, so the gallery's two import lines are cut out. The
    // match is on the exact text: if those lines change, replace does nothing and they stay in.
    load(orvel::gallery::kitGalleryQml().replace("import QtQuick\nimport Orvel.Design\n", ""), {420, 1240});
    for (const char* name :
         {"primary", "busy", "disabled", "link", "secondaryLink", "card", "backLink", "title", "field", "bullet",
          "avatar", "swipeRow", "reply", "slide", "viewer", "sheetHandle", "pages"})
        EXPECT_TRUE(find(name)->isVisible()) << name;
    EXPECT_EQ(prop("snackText", "text").toString(), QString("Сохранено"));
}

TEST_F(KitGallery, RendersInEachThemeKind) {
    QImage previous;
    for (OrvelThemeKind kind : {OrvelThemeKind::dark, OrvelThemeKind::warm, OrvelThemeKind::day}) {
        QString error;
        const QImage sheet = orvel::gallery::kitSheet(kind, &error);
        ASSERT_FALSE(sheet.isNull()) << error.toStdString();
        EXPECT_EQ(sheet.size(), QSize(420, 1240));
        // A corner of the page shows the kind's page background.
        EXPECT_EQ(QColor(sheet.pixel(418, 2)).rgb(), colorTokensFor(kind).pageBackground.rgb());
        // The first comparison is with a null image and passes by itself. After that warm is
        // compared with dark and day with warm.
        EXPECT_NE(sheet, previous);
        previous = sheet;
    }
}
