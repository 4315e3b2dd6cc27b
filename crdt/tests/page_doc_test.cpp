#include "crdt/page_doc.h"

#include <gtest/gtest.h>

namespace tavrik::crdt {
namespace {

TEST(PageDoc, ReplaceThenReload) {
    PageDoc a = new_page_doc();
    EXPECT_TRUE(replace_page_text(a, "hello world"));
    EXPECT_FALSE(replace_page_text(a, "hello world"));
    EXPECT_TRUE(replace_page_text(a, "hello brave world"));
    EXPECT_EQ(page_text(a), "hello brave world");
    auto b = load_page_snapshot(page_snapshot(a));
    ASSERT_TRUE(b.ok()) << b.error();
    EXPECT_EQ(page_text(*b), "hello brave world");
    EXPECT_EQ(page_snapshot(*b), page_snapshot(a));
}

}  // namespace
}  // namespace tavrik::crdt
