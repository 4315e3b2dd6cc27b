#include "core/value/value.h"

#include <gtest/gtest.h>

using namespace tavrik;

TEST(Value, TagsFollowTheFixedOrder) {
    EXPECT_EQ(Value(true).kind(), ValueKind::Boolean);
    EXPECT_EQ(Value(std::int64_t{3}).kind(), ValueKind::Integer);
    EXPECT_EQ(Value(3.5).kind(), ValueKind::Float);
    EXPECT_EQ(Value("x").kind(), ValueKind::Text);
    EXPECT_EQ(Value(ValueList{}).kind(), ValueKind::List);
    EXPECT_EQ(Value(ValueMap{}).kind(), ValueKind::Map);
    EXPECT_EQ(static_cast<int>(ValueKind::Map), 5);
}

TEST(Value, SameValueComparesNumbersByValueAndNeverAcrossKinds) {
    struct Row { Value a, b; bool same; };
    const Row rows[] = {
        {1, 1.0, true},
        {1, Value("1"), false},
        {true, 1, false},
        {true, true, true},
        {Value("a"), Value("a"), true},
        {Value("a"), Value("A"), false},
        {ValueList{}, ValueList{}, false},
        {0.5, 0.25, false},
    };
    for (const auto& r : rows) EXPECT_EQ(same_value(r.a, r.b), r.same);
}

TEST(Value, MapKeysAreOrderedByBytes) {
    ValueMap m{{"b", 1}, {"a", 2}, {"ab", 3}};
    std::string order;
    for (const auto& [k, v] : m) order += k + ",";
    EXPECT_EQ(order, "a,ab,b,");
}

