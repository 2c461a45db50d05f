/*
 * Checks how the look of an avatar is derived from a name, a key and a size: the initials, the
 * gradient row, the font size and corner radius, and when the swan is shown.
 */
#include <gtest/gtest.h>

#include "design/kit/avatar/AvatarStyle.h"

using namespace orvel::design;

// Two or more words give the first character of the first two, a single word its first two
// characters, and a name without words a question mark. A character here is what a reader sees as
// one, which may be several code points.
TEST(AvatarInitials, WordsAndWholeCharacters) {
    struct Case {
        QString name;
        QString initials;
    };
    const Case cases[] = {
        {"  anna  ", "AN"},
        {"anna maria", "AM"},
        {"anna maria ivanova", "AM"},  // a third word is ignored
        {"anna,maria", "AM"},
        {"Ян, ,Ли", "ЯЛ"},
        {"a", "A"},
        {"", "?"},
        {" , ,, ", "?"},
        {QString::fromUtf8("anna\u00a0maria"), "AM"},  // no-break space separates too
        {QString::fromUtf8("🙂 bob"), QString::fromUtf8("🙂B")},
        {QString::fromUtf8("👩‍💻"), QString::fromUtf8("👩‍💻")},  // one joined emoji, never half of it
        {QString::fromUtf8("👍🏽x"), QString::fromUtf8("👍🏽X")},      // skin tone stays with its emoji
        {QString::fromUtf8("🇷🇺🇬🇧"), QString::fromUtf8("🇷🇺🇬🇧")},                // two flags
        {QString::fromUtf8("e\u0301lodie"), QString::fromUtf8("E\u0301L")},    // combining accent kept
        {QString::fromUtf8("straße"), "ST"},
    };
    for (const Case& c : cases) EXPECT_EQ(avatarInitials(c.name), c.initials) << c.name.toStdString();
}

TEST(AvatarGradient, TableRowsByKeyHash) {
    struct Case {
        QString key;
        int row;
    };
    // The row is the hash modulo 8. For ab, 97 x 31 + 98 = 3105 and 3105 % 8 = 1; for b, 98 % 8 =
    // 2.
    const Case cases[] = {
        {"", 0},
        {"a", 1},   // 97
        {"ab", 1},  // 3105
        {"b", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(avatarGradientIndex(c.key), c.row) << c.key.toStdString();
    // Long keys overflow 32 bits; the top bit is cleared after every step.
    quint64 h = 0;
    // 2147483648 is 2^31. Reducing at each step keeps h small enough that the 64-bit product
    // cannot overflow.
    for (QChar ch : QString("user-0123456789abcdef")) h = (h * 31 + ch.unicode()) % 2147483648ull;
    EXPECT_EQ(avatarGradientIndex("user-0123456789abcdef"), static_cast<int>(h % 8));

    const AvatarGradient first = avatarGradientFor("");
    EXPECT_EQ(first.first, QColor("#e7b29b"));
    EXPECT_EQ(first.second, QColor("#b4553a"));
    const char* table[8][2] = {{"#e7b29b", "#b4553a"}, {"#a9c9bc", "#4f8576"}, {"#dcc7a8", "#a4855e"},
                               {"#9a928a", "#45413d"}, {"#efc9b8", "#c7806a"}, {"#c3cba0", "#6f7f4e"},
                               {"#b9c3d6", "#5e6f8e"}, {"#e3c38e", "#a8742a"}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(avatarGradientRow(i).first, QColor(table[i][0])) << i;
        EXPECT_EQ(avatarGradientRow(i).second, QColor(table[i][1])) << i;
    }
}

TEST(AvatarStyle, SizesAndTheAssistantSwan) {
    // The font is 0.34 of the size, so 25 gives 8.5 and then 9. With the flag set the corner
    // radius is 0.28 of the size, 14 for 50; without it, half the size, which makes a circle.
    EXPECT_EQ(avatarFontPixelSize(48), 16);   // 16.32
    EXPECT_EQ(avatarFontPixelSize(25), 9);    // 8.5 rounds away from zero
    EXPECT_EQ(avatarFontPixelSize(128), 44);  // 43.52
    EXPECT_DOUBLE_EQ(avatarCornerRadius(50, true), 14.0);
    EXPECT_EQ(avatarCornerRadius(50, false), 25.0);
    // Starting from this accepted combination, changing one of the three arguments turns the swan
    // off.
    EXPECT_TRUE(avatarShowsSwan("Orvel", "orvel", false));
    EXPECT_FALSE(avatarShowsSwan("Orvel", "orvel", true));
    EXPECT_FALSE(avatarShowsSwan("Орвел", "orvel", false));
    EXPECT_FALSE(avatarShowsSwan("Orvel", "u1", false));
}
