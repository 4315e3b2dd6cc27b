#include "core/vault/rare_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavrik {
namespace {

// Reads, compares and converts as the std::optional<std::string> it stands for, in every
// pairing of empty, empty text and text.
TEST(RareText, BehavesAsAnOptionalText) {
    const std::vector<std::optional<std::string>> values = {std::nullopt, std::string(), std::string("Blue"),
                                                            std::string(100, 'x')};
    for (const auto& a : values) {
        const RareText ra(a);
        EXPECT_EQ(ra.has_value(), a.has_value());
        EXPECT_EQ(static_cast<bool>(ra), a.has_value());
        EXPECT_EQ(ra.value_or("none"), a.value_or("none"));
        EXPECT_EQ(static_cast<std::optional<std::string>>(ra), a);
        for (const auto& b : values) {
            EXPECT_EQ(ra == RareText(b), a == b) << a.value_or("(none)") << " against " << b.value_or("(none)");
            EXPECT_EQ(ra == b, a == b);
            EXPECT_EQ(b == ra, a == b);
            EXPECT_EQ(ra != b, a != b);
            EXPECT_EQ(b != ra, a != b);
            if (b) {
                EXPECT_EQ(ra == *b, a == *b);
            }
        }
    }
}

// A copy owns its own text: changing or dropping one leaves the other as it was.
TEST(RareText, CopiesAreIndependent) {
    RareText a("title");
    RareText b = a;
    *b += " changed";
    EXPECT_EQ(*a, "title");
    RareText c;
    c = b;
    b.reset();
    EXPECT_EQ(*c, "title changed");
    EXPECT_FALSE(b.has_value());
    c = std::nullopt;
    EXPECT_FALSE(c.has_value());
    c = std::optional<std::string>("again");
    EXPECT_EQ(c, RareText("again"));
    RareText moved = std::move(c);
    EXPECT_EQ(*moved, "again");
}

}  // namespace
}  // namespace tavrik
