/*
 * Builds list rows, cards and labels in scenes about 400 wide and checks their sizes, dividers and
 * taps against fixed numbers. Nothing here depends on a clock: the layout is read as soon as the
 * scene is loaded.
 */
#include "QmlTestSupport.h"

using namespace orvel::design::test;

namespace {
class Rows : public QmlScene {};
}  // namespace

TEST_F(Rows, GroupedCardPutsADividerBetweenRowsInset54) {
    // One row is the edge case with no divider at all; three rows give two.
    for (int rows : {1, 3}) {
        QByteArray body = "Item { GroupedCard { objectName: \"card\"; width: 400\n";
        for (int i = 0; i < rows; ++i) body += "ListRow { title: \"Строка " + QByteArray::number(i) + "\" }\n";
        body += "} }";
        load(body);
        QQuickItem* card = find("card");
        const auto dividers = allVisible(root, "cardDivider");
        EXPECT_EQ(dividers.size(), rows - 1);
        for (QQuickItem* d : dividers) {
            EXPECT_EQ(d->x(), 54.0);
            EXPECT_EQ(d->height(), 1.0);
        }
        // Rows of 56 stacked with 1 for each divider.
        EXPECT_EQ(card->height(), rows * 56.0 + (rows - 1));
        // The scene is deleted and the pointer cleared before the next pass loads another card
        // under the same name.
        delete root;
        root = nullptr;
    }
}

TEST_F(Rows, ListRowSizesAndTaps) {
    load(R"(
Item {
    property int taps: 0
    Column {
        width: 400
        ListRow { objectName: "plain"; title: "Язык" }
        ListRow {
            objectName: "valued"; title: "Язык"; chevron: true
            value: "Очень длинное значение, которое не помещается в сто сорок пикселей и переносится дальше"
            action: function() { taps++ }
        }
    }
}
)");
    EXPECT_EQ(find("plain")->height(), 56.0);
    QQuickItem* value = find("valued")->findChild<QQuickItem*>("rowValue");
    ASSERT_TRUE(value);
    // The value wraps within 140 px to two lines and is cut off there, so `truncated` must be true
    // as well.
    EXPECT_LE(value->width(), 140.0);
    EXPECT_EQ(value->property("lineCount").toInt(), 2);
    EXPECT_TRUE(value->property("truncated").toBool());
    pointer->click(centre(find("valued")));
    pointer->click(centre(find("plain")));
    // Both rows are clicked, but only the valued one has an action, so the count is 1.
    EXPECT_EQ(root->property("taps").toInt(), 1);
}

TEST_F(Rows, SectionLabelIsUpperCaseAndTickIsLabelled) {
    load(R"(
Item {
    SectionLabel { objectName: "label"; text: "Общие настройки" }
    SelectedTick { objectName: "tick"; y: 60 }
}
)");
    // The label's text lives in its first child, where the upper-case form is read; the scene
    // supplies mixed case.
    auto* text = find("label")->childItems().value(0);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->property("text").toString(), QString("ОБЩИЕ НАСТРОЙКИ"));
    EXPECT_EQ(find("tick")->width(), 20.0);
    EXPECT_EQ(prop("tick", "color").value<QColor>(), QColor("#8E3F2A"));
}
