/*
 * Loads an assistant card from a JS object literal into a small QML scene and checks what it shows
 * and which taps it passes on. The view reports the id of a tapped action and the text of a tapped
 * link, and the scene's root collects both in lists that the tests read back. Time is handed to
 * the card through its now property, so expiry does not depend on the real clock. Tests that
 * change a property of the loaded view let the scene settle before they look again.
 */
#include "QmlTestSupport.h"

using namespace orvel::design::test;
using orvel::design::OrvelTheme;

namespace {

// One card on a 420-wide scene; taps are counted by the scene's root. `card` is a JS object literal,
// `extra` further properties of the view.
QByteArray cardScene(const QByteArray& card, const QByteArray& extra = {}) {
    // The literal is put in parentheses, since QML would otherwise read its braces as a code
    // block. JS months count from 0, so month 4 here is May. The lists are replaced through
    // concat, because adding to an array in place does not signal a change.
    return R"(
Item {
    property var taps: []
    property var links: []
    AssistantCardView {
        objectName: "view"
        width: 420
        now: new Date(2026, 4, 12, 12, 0)
        card: ()" +
           card + ")\n" + extra + R"(
        onActionTapped: function(id) { taps = taps.concat([id]) }
        onLinkTapped: function(text) { links = links.concat([text]) }
    }
}
)";
}

// Has no until field, so it does not expire; the expiry test adds one to a copy.
const QByteArray kBooking = R"({
    title: "Столик на 19:30", tone: "info", sup: "«Ракушка»",
    actions: [{ id: "send", text: "Забронировать", primary: true },
              { id: "other", text: "Другое время", primary: false }],
    open: { text: "Меню" }
})";

class CardView : public QmlScene {
protected:
    QStringList tapped(const char* list) const { return root->property(list).toStringList(); }
    QString label(const char* name) const {
        QQuickItem* button = find(name);
        // A missing button gives an empty label, so a comparison fails instead of crashing the
        // test.
        return button ? button->property("label").toString() : QString();
    }
};

}  // namespace

TEST_F(CardView, ActionsAndLinkAnswerTapsWithTheirIds) {
    load(cardScene(kBooking));
    EXPECT_EQ(prop("view", "opacity").toDouble(), 1.0);
    click(find("card-action-send"));
    click(find("card-action-other"));
    click(find("card-open"));
    // Compared as a whole list, so the order and number of taps count as well as the ids.
    EXPECT_EQ(tapped("taps"), QStringList({"send", "other"}));
    EXPECT_EQ(tapped("links"), QStringList({"Меню"}));
    // A primary action in the accent, a secondary one in the secondary text colour.
    EXPECT_FALSE(find("card-action-send")->property("secondary").toBool());
    EXPECT_TRUE(find("card-action-other")->property("secondary").toBool());
}

TEST_F(CardView, AnExpiredCardIsFadedWithActionsDisabledButItsLinkWorks) {
    QByteArray expired = kBooking;
    // The copy expires at 11:59, one minute before the scene's now. The text "title:" occurs once
    // in the literal, so one field is added.
    expired.replace("title:", "until: new Date(2026, 4, 12, 11, 59), title:");
    load(cardScene(expired));
    EXPECT_DOUBLE_EQ(prop("view", "opacity").toDouble(), 0.55);
    EXPECT_FALSE(find("card-action-send")->isEnabled());
    click(find("card-action-send"));
    click(find("card-action-other"));
    click(find("card-open"));
    // Clicks on the disabled actions leave no trace, while the click on the link is still
    // recorded.
    EXPECT_TRUE(tapped("taps").isEmpty());
    EXPECT_EQ(tapped("links"), QStringList({"Меню"}));

    // Until a moment after now the card is live.
    root->findChild<QObject*>("view")->setProperty("now", QDateTime(QDate(2026, 5, 12), QTime(11, 58)));
    // Now has moved back to 11:58, before the card's until, so the same loaded card must come
    // alive again. QDate counts months from 1: its 5 is the scene's 4.
    settle();
    EXPECT_EQ(prop("view", "opacity").toDouble(), 1.0);
    click(find("card-action-send"));
    EXPECT_EQ(tapped("taps"), QStringList({"send"}));
}

TEST_F(CardView, WhileAnActionRunsEveryActionIsDisabledAndTheRunningOneShowsAnEllipsis) {
    // The id names the running action: that button gets the ellipsis, but both are disabled, so a
    // second action cannot start meanwhile.
    load(cardScene(kBooking, "busyActionId: \"send\""));
    EXPECT_EQ(label("card-action-send"), "Забронировать…");
    EXPECT_EQ(label("card-action-other"), "Другое время");
    click(find("card-action-send"));
    click(find("card-action-other"));
    EXPECT_TRUE(tapped("taps").isEmpty());
    click(find("card-open"));
    EXPECT_EQ(tapped("links"), QStringList({"Меню"}));

    // An empty id means that no action runs, which restores the label and enables the buttons.
    root->findChild<QObject*>("view")->setProperty("busyActionId", QString());
    settle();
    EXPECT_EQ(label("card-action-send"), "Забронировать");
    click(find("card-action-other"));
    EXPECT_EQ(tapped("taps"), QStringList({"other"}));
}

TEST_F(CardView, WithoutLinkHandlingTheLinkIsDisabled) {
    load(cardScene(kBooking, "linkEnabled: false"));
    click(find("card-open"));
    EXPECT_TRUE(tapped("links").isEmpty());
}

TEST_F(CardView, FooterJoinsSourceTimeOfDayAndFoot) {
    struct Case {
        QByteArray fields;
        QString footer;
    };
    // Parts that are not given drop out together with their separator, and the time is padded to
    // two digits: 9:05 becomes "09:05".
    const Case cases[] = {
        {R"(srcText: "src", srcAt: new Date(2026, 4, 12, 9, 5), foot: "foot")", "src · 09:05 · foot"},
        {R"(srcAt: new Date(2026, 4, 12, 21, 40), foot: "foot")", "21:40 · foot"},
        {R"(srcText: "src")", "src"},
        {R"(foot: "foot")", "foot"},
    };
    for (const Case& c : cases) {
        load(cardScene("({ title: \"Сводка\", " + c.fields + " })"));
        QQuickItem* footer = find("card-footer");
        ASSERT_TRUE(footer);
        EXPECT_TRUE(footer->isVisible()) << c.fields.constData();
        EXPECT_EQ(footer->property("text").toString(), c.footer) << c.fields.constData();
        close();
    }
    load(cardScene("({ title: \"Сводка\" })"));
    // With no parts at all the footer item still exists and can be found, but it is hidden.
    EXPECT_FALSE(find("card-footer")->isVisible());
}

TEST_F(CardView, TheTagNamesTheEnvironmentOrASummarysSup) {
    struct Case {
        QByteArray fields;
        QString tag;
        QString supLine;
    };
    // An env takes the tag and leaves the sup on its own line. A summary without env moves its sup
    // into the tag, so the line stays empty and the text is not shown twice. Other kinds without
    // env keep the sup on its line and have no tag.
    const Case cases[] = {
        {R"(kind: "summary", sup: "47 сообщений")", "47 сообщений", ""},
        {R"(kind: "summary", env: "work", sup: "47 сообщений")", "Работа", "47 сообщений"},
        {R"(env: "personal", sup: "«Ракушка»")", "Личное", "«Ракушка»"},
        {R"(kind: "booking", sup: "«Ракушка»")", "", "«Ракушка»"},
    };
    for (const Case& c : cases) {
        load(cardScene("({ title: \"Карточка\", " + c.fields + " })"));
        EXPECT_EQ(find("infoCardNote")->property("text").toString(), c.tag) << c.fields.constData();
        // An empty tag or sup line must be hidden, not just blank.
        EXPECT_EQ(find("infoCardNote")->isVisible(), !c.tag.isEmpty()) << c.fields.constData();
        EXPECT_EQ(find("card-sup")->property("text").toString(), c.supLine) << c.fields.constData();
        EXPECT_EQ(find("card-sup")->isVisible(), !c.supLine.isEmpty()) << c.fields.constData();
        EXPECT_EQ(find("infoCardHeading")->property("text").toString(), "Карточка");
        close();
    }
}

TEST_F(CardView, SectionLinesAreBulletsOrPricedRowsWithATotal) {
    load(cardScene(R"(({
        title: "Счёт",
        sections: [{ h: "Заказ", tot: "1 200 ₽", lines: [
            { n: "Салат" },
            { n: "Хлеб", q: "2 шт" },
            { n: "Суп", q: "1", s: "450 ₽", tone: "bad" }]}]
    }))"));
    // A line with nothing but a name is a bullet; a quantity or a price makes it a row. The three
    // lines therefore give one bullet and two rows.
    const auto bullets = allVisible(root, "card-bullet");
    ASSERT_EQ(bullets.size(), 1);
    EXPECT_EQ(bullets[0]->property("text").toString(), "Салат");
    const auto rows = allVisible(root, "card-line");
    ASSERT_EQ(rows.size(), 2);
    // The two trailing spaces belong to the quantity's text, so the comparison includes them.
    EXPECT_EQ(visible("card-line-quantity", rows[0])->property("text").toString(), "2 шт  ");
    // The search is limited to this row. The bread has no price, so nothing visible may be found
    // in it, although the next row has one.
    EXPECT_EQ(visible("card-line-price", rows[0]), nullptr);
    EXPECT_EQ(visible("card-line-price", rows[1])->property("text").toString(), "450 ₽");
    EXPECT_EQ(visible("card-line-price", rows[1])->property("color").value<QColor>(),
              OrvelTheme::instance()->colors().danger);
    // The word before the sum is added by the view; the card's tot field holds the sum alone.
    EXPECT_EQ(find("card-total")->property("text").toString(), "Итого 1 200 ₽");
}

TEST_F(CardView, TonesColorTheBodyAndTheNumbers) {
    struct Case {
        const char* cardTone;
        const char* numberTone;
        QColor body;
        QColor number;
    };
    const auto& colors = OrvelTheme::instance()->colors();
    const auto& signal = OrvelTheme::instance()->signalColors();
    // The card and its numbers name tones separately: err and bad both lead to the danger colour.
    // An info card and a number with an empty tone fall back to the primary text colour.
    const Case cases[] = {
        {"err", "bad", colors.danger, colors.danger},
        {"warn", "warn", colors.warning, colors.warning},
        {"ok", "ok", signal.positive, signal.positive},
        {"info", "", colors.textPrimary, colors.textPrimary},
    };
    for (const Case& c : cases) {
        // The card's tone and the number's tone go into separate fields, so each colour is checked
        // against its own source.
        load(cardScene(QByteArray("({ title: \"Т\", body: \"Текст\", tone: \"") + c.cardTone +
                       "\", nums: [{ v: \"112\", l: \"Служба\", tone: \"" + c.numberTone + "\" }] })"));
        EXPECT_EQ(find("card-body")->property("color").value<QColor>(), c.body) << c.cardTone;
        EXPECT_EQ(find("card-number-value")->property("color").value<QColor>(), c.number) << c.numberTone;
        // Only an ok card is highlighted; an err card's sup would be in the danger colour.
        EXPECT_EQ(prop("view", "highlight").toBool(), QByteArray(c.cardTone) == "ok");
        close();
    }
}

TEST_F(CardView, ACardWithoutActionsOrLinkHasNoButtonRow) {
    load(cardScene(R"(({ title: "Погода", body: "+18", ask: { h: "Вопрос", t: "Взять зонт?" } }))"));
    // A question alone does not bring up the button row. The row is still found by name, which is
    // why visibility is checked and not existence.
    EXPECT_FALSE(find("infoCardActions")->isVisible());
    EXPECT_TRUE(find("card-ask")->isVisible());
    close();
    load(cardScene(R"(({ title: "Погода", open: { text: "Подробнее" } }))"));
    // A link without any actions is enough to show the row.
    EXPECT_TRUE(find("infoCardActions")->isVisible());
    EXPECT_FALSE(find("card-ask")->isVisible());
}
