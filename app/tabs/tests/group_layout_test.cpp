#include "app/tabs/group_layout.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

std::unique_ptr<SplitNode> leaf(GroupId id) {
    auto n = std::make_unique<SplitNode>();
    n->group = id;
    return n;
}

std::unique_ptr<SplitNode> split(bool stacked, float ratio, std::unique_ptr<SplitNode> a, std::unique_ptr<SplitNode> b) {
    auto n = std::make_unique<SplitNode>();
    n->stacked = stacked;
    n->ratio = ratio;
    n->first = std::move(a);
    n->second = std::move(b);
    return n;
}

std::string text(const SplitNode& node, const std::vector<GroupId>& order) {
    std::string out = "keep:";
    write_group_layout(node, order, out);
    return out;
}

TEST(GroupLayout, Texts) {
    EXPECT_EQ(text(*leaf(7), {7}), "keep:g0");
    EXPECT_EQ(text(*split(false, 0.5f, leaf(1), leaf(2)), {1, 2}), "keep:r(0.5000 g0,0.5000 g1)");
    EXPECT_EQ(text(*split(true, 0.6f, leaf(1), split(false, 0.5f, leaf(2), leaf(3))), {1, 2, 3}),
              "keep:c(0.6000 g0,0.4000 r(0.5000 g1,0.5000 g2))");
    EXPECT_EQ(text(*split(false, 1.0f / 3.0f, leaf(5), leaf(9)), {9, 5}), "keep:r(0.3333 g1,0.6667 g0)");
    EXPECT_EQ(text(*leaf(42), {1, 2}), "keep:g0");
    SplitNode empty;
    EXPECT_EQ(text(empty, {}), "keep:r()");
    empty.stacked = true;
    EXPECT_EQ(text(empty, {}), "keep:c()");
}

}  // namespace
}  // namespace tavrik
