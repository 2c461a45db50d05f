/*
 * Checks that the information card shows its optional parts only when they are supplied, and that
 * actions placed in a card or a header respond to a click. Each test loads one scene, looks up
 * items by object name and counts actions in the root's taps.
 */
#include "QmlTestSupport.h"
#include "support/QuickFinders.h"

using orvel::test::findVisibleItem;
using orvel::test::showsVisibleText;

using namespace orvel::design::test;

namespace {
class Cards : public QmlScene {};
}  // namespace

TEST_F(Cards, InfoCardShowsItsActionRowOnlyWithActions) {
    load(R"(
Column {
    width: 400
    property int taps: 0
    InfoCard { objectName: "bare"; heading: "Без кнопок"; Text { text: "Тело" } }
    InfoCard {
        objectName: "acting"; heading: "Дела"; note: "3"; highlight: true
        Text { text: "Тело" }
        actions: [ LinkButton { objectName: "act"; label: "Добавить"; action: () => taps++ } ]
    }
}
)");
    EXPECT_FALSE(findVisibleItem(find("bare"), QStringLiteral("infoCardActions")));
    EXPECT_FALSE(findVisibleItem(find("bare"), QStringLiteral("infoCardNote"))) << "no note without a note text";
    // The frame item exists in both cards, so the highlight is told by its border: width 0 without
    // it, above 0 with it. The border is a grouped property, so its width is read through the
    // object it returns.
    EXPECT_EQ(find("bare")->findChild<QQuickItem*>("infoCardFrame")->property("border").value<QObject*>()->property("width").toDouble(), 0.0);
    QQuickItem* acting = find("acting");
    EXPECT_TRUE(findVisibleItem(acting, QStringLiteral("infoCardActions")));
    EXPECT_EQ(findVisibleItem(acting, QStringLiteral("infoCardNote"))->property("text").toString(), QStringLiteral("3"));
    EXPECT_GT(acting->findChild<QQuickItem*>("infoCardFrame")->property("border").value<QObject*>()->property("width").toDouble(), 0.0);
    pointer->click(centre(find("act")));
    EXPECT_EQ(root->property("taps").toInt(), 1);
}

TEST_F(Cards, HeaderActionTakesTapsAndIsNamedByItsLabel) {
    load(R"(
Item {
    property int taps: 0
    HeaderAction { objectName: "send"; glyph: "send"; label: "Отправить"; action: () => taps++ }
    SectionCaption { objectName: "caption"; y: 60; width: 300; text: "Состав заказа" }
}
)");
    QQuickItem* send = find("send");
    // The scene gives no width, so 44 is the control's own size.
    EXPECT_EQ(send->width(), 44.0);
    pointer->click(centre(send));
    EXPECT_EQ(root->property("taps").toInt(), 1);
    QQuickItem* caption = find("caption");
    // The scene passes the caption in mixed case and the control shows it in capitals, so the
    // check looks for the displayed form.
    EXPECT_TRUE(showsVisibleText(caption, QStringLiteral("СОСТАВ ЗАКАЗА")));
}
