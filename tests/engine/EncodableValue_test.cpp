/*
 * Pins down how a value reports its type, looks up map keys, compares, and converts to and from
 * QVariant. The accessors and equality are strict about type, and the conversion tests build on
 * that: an expected value with the wrong integer width would not compare equal. Map entries keep
 * the order they were written in, while the Qt maps sort or drop entries, so the expected maps
 * below are written in key order.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include "orvel/engine/EncodableValue.h"

namespace orvel::engine {
namespace {

// Accessors do not convert: int32 1 is not a bool, 1.0 is not an integer and a byte vector is not
// text. Width is the exception, since asInt() reads both int32 and int64.
TEST(EncodableValue, ReadsOnlyTheTypeItHolds) {
    EXPECT_EQ(EncodableValue(true).asBool(), true);
    EXPECT_FALSE(EncodableValue(int32_t(1)).asBool());
    EXPECT_EQ(EncodableValue(int32_t(-5)).asInt(), -5);
    EXPECT_EQ(EncodableValue(qint64(1) << 40).asInt(), int64_t(1) << 40);
    EXPECT_FALSE(EncodableValue(1.0).asInt());
    EXPECT_EQ(EncodableValue("ёж").asString(), QStringLiteral("ёж"));
    EXPECT_FALSE(EncodableValue(std::vector<uint8_t>{'a'}).asString());
    EXPECT_TRUE(EncodableValue().isNull());
    EXPECT_EQ(EncodableValue(EncodableList{}).asMap(), nullptr);
}

TEST(EncodableValue, FindLooksUpStringKeysInMapsOnly) {
    const EncodableValue map = EncodableMap{{int32_t(1), "number key"}, {"k", "first"}, {"k", "second"}};
    ASSERT_NE(map.find("k"), nullptr);
    // With duplicate keys the first entry wins.
    EXPECT_EQ(map.find("k")->asString(), QStringLiteral("first"));
    // The entry under the number 1 is not found by the text "1".
    EXPECT_EQ(map.find("1"), nullptr);
    EXPECT_EQ(map.find("missing"), nullptr);
    EXPECT_EQ(EncodableValue("k").find("k"), nullptr);
}

TEST(EncodableValue, EqualityComparesTypeAndValue) {
    EXPECT_TRUE(EncodableValue(EncodableMap{{"a", EncodableList{int32_t(1)}}}) ==
                EncodableValue(EncodableMap{{"a", EncodableList{int32_t(1)}}}));
    EXPECT_TRUE(EncodableValue(int32_t(1)) != EncodableValue(int64_t(1)));
    // Entry order counts, so the same two pairs in another order make a different map.
    EXPECT_TRUE(EncodableValue(EncodableMap{{"a", 1}, {"b", 2}}) != EncodableValue(EncodableMap{{"b", 2}, {"a", 1}}));
    EXPECT_TRUE(EncodableValue(std::vector<uint8_t>{1}) != EncodableValue(EncodableList{int32_t(1)}));
}

TEST(EncodableValue, ConvertsToQtValues) {
    const EncodableValue value = EncodableMap{
        {"null", EncodableValue()},
        {"flag", true},
        {"small", int32_t(7)},
        {"big", int64_t(1) << 40},
        {"real", 0.25},
        {"text", "Привет"},
        {"bytes", std::vector<uint8_t>{0, 0xff}},
        {"ints", std::vector<int32_t>{1, 2}},
        {"longs", std::vector<int64_t>{3}},
        {"reals", std::vector<double>{0.5}},
        {"list", EncodableList{"a", int32_t(1)}},
        {int32_t(5), "skipped: not a string key"},
        {"flag", false},  // a later duplicate loses, as with find()
    };
    const QVariantMap map = toQVariant(value).toMap();
    // Thirteen entries go in; the number key and the second "flag" are left out, which leaves 11.
    EXPECT_EQ(map.size(), 11);
    // value() gives an invalid QVariant for a missing key too, so it is the size check above that
    // shows the null entry was kept.
    EXPECT_FALSE(map.value("null").isValid());
    EXPECT_EQ(map.value("flag"), QVariant(true));
    // The type id is compared because toInt() and toLongLong() would convert and hide a changed
    // width.
    EXPECT_EQ(map.value("small").typeId(), QMetaType::Int);
    EXPECT_EQ(map.value("big").typeId(), QMetaType::LongLong);
    EXPECT_EQ(map.value("big").toLongLong(), qint64(1) << 40);
    EXPECT_EQ(map.value("real").toDouble(), 0.25);
    EXPECT_EQ(map.value("text").toString(), QStringLiteral("Привет"));
    // The explicit length is needed: the data begins with a zero byte, where a C string would end.
    EXPECT_EQ(map.value("bytes").toByteArray(), QByteArray("\x00\xff", 2));
    EXPECT_EQ(map.value("ints").toList(), (QVariantList{1, 2}));
    EXPECT_EQ(map.value("longs").toList(), (QVariantList{qint64(3)}));
    EXPECT_EQ(map.value("reals").toList(), (QVariantList{0.5}));
    EXPECT_EQ(map.value("list").toList(), (QVariantList{QStringLiteral("a"), 1}));
}

TEST(EncodableValue, ConvertsFromQtValuesKeepingIntegerWidth) {
    struct Case {
        const char* name;
        QVariant input;
        EncodableValue expected;
    };
    // Signed inputs keep their width even when the number is small, while a uint takes the
    // narrowest type that holds it: 7 becomes int32, but 4000000000 is above 2147483647 and
    // becomes int64.
    const std::vector<Case> cases = {
        {"invalid", QVariant(), EncodableValue()},
        {"nullptr", QVariant::fromValue(nullptr), EncodableValue()},
        {"bool", QVariant(false), false},
        {"int", QVariant(42), int32_t(42)},
        {"small qint64 stays int64", QVariant(qint64(42)), int64_t(42)},
        {"uint that fits int32", QVariant(7u), int32_t(7)},
        {"uint past int32", QVariant(4000000000u), int64_t(4000000000)},
        {"double", QVariant(1.5), 1.5},
        {"float", QVariant(0.5f), 0.5},
        {"string", QVariant(QStringLiteral("😀")), "😀"},
        {"byte array", QVariant(QByteArray("\x01\x02", 2)), std::vector<uint8_t>{1, 2}},
        {"string list", QVariant(QStringList{"a", "b"}), EncodableList{"a", "b"}},
        {"variant list", QVariant(QVariantList{1, QStringLiteral("x"), QVariant()}),
         EncodableList{int32_t(1), "x", EncodableValue()}},
        {"variant map in key order", QVariant(QVariantMap{{"b", 2}, {"a", QVariantList{true}}}),
         EncodableMap{{"a", EncodableList{true}}, {"b", int32_t(2)}}},
        {"variant hash sorted", QVariant(QVariantHash{{"z", 1}, {"y", 2}, {"x", 3}}),
         EncodableMap{{"x", int32_t(3)}, {"y", int32_t(2)}, {"z", int32_t(1)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(fromQVariant(c.input) == c.expected);
    }
}

TEST(EncodableValue, QtRoundTripPreservesNestedValues) {
    // Keys in QVariantMap order.
    const EncodableValue value = EncodableMap{
        {"id", int64_t(9)}, {"items", EncodableList{EncodableMap{{"t", "ок"}}, 2.5, false}}, {"n", int32_t(-3)}};
    // Equality depends on entry order and QVariantMap returns its keys sorted, so a map written in
    // another order would come back unequal. The int64 9 would fit int32 and must still return as
    // int64.
    EXPECT_TRUE(fromQVariant(toQVariant(value)) == value);
}

}  // namespace
}  // namespace orvel::engine
