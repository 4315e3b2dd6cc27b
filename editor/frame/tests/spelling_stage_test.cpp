#include <gtest/gtest.h>

#include "editor/frame/tests/frame_fixture.h"
#include "editor/spelling/word_checker.h"

namespace tavrik {
namespace {

using test::FrameFixture;

class OneWrongWord final : public WordChecker {
public:
    SpellAnswer check_word(std::string_view word) override {
        ++asked;
        return word == "wrng" ? SpellAnswer::Misspelt : SpellAnswer::Correct;
    }
    std::uint64_t generation() const override { return 1; }
    std::optional<double> repaint_delay() const override { return waiting ? std::optional<double>(0.0) : std::nullopt; }
    int asked = 0;
    bool waiting = false;
};

TEST(SpellingStage, MarksVisibleMisspeltWordsAsNotePositions) {
    FrameFixture f("First line\nA wrng word and `wrng` code\n");
    OneWrongWord speller;
    f.params.speller = &speller;
    f.frame();
    ASSERT_EQ(f.editor.misspelling_map.size(), 1u);
    const auto& ranges = f.editor.misspelling_map.at(LineIdx(1));
    ASSERT_EQ(ranges.size(), 1u);  // the one in code is not looked up
    EXPECT_EQ(ranges[0], std::make_pair(CharIdx(13), CharIdx(17)));
    // Unchanged lines are not asked again.
    const int asked = speller.asked;
    f.frame();
    EXPECT_EQ(speller.asked, asked);
    EXPECT_EQ(f.editor.misspelling_map.size(), 1u);
}

TEST(SpellingStage, WithoutASpellerOrOnAReadOnlyNoteTheMapIsEmptied) {
    FrameFixture f("A wrng word\n");
    OneWrongWord speller;
    f.params.speller = &speller;
    f.frame();
    EXPECT_EQ(f.editor.misspelling_map.size(), 1u);
    f.params.read_only = true;
    f.frame();
    EXPECT_TRUE(f.editor.misspelling_map.empty());
    f.params.read_only = false;
    f.params.speller = nullptr;
    f.frame();
    EXPECT_TRUE(f.editor.misspelling_map.empty());
}

TEST(SpellingStage, AnotherFrameIsAskedForWhileTheSpellerWorksOnWords) {
    FrameFixture f("A wrng word\n");
    OneWrongWord speller;
    f.params.speller = &speller;
    f.frame();
    speller.waiting = true;
    std::optional<double> after = f.frame().repaint_after;
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, 0.0);
    speller.waiting = false;
    after = f.frame().repaint_after;
    EXPECT_TRUE(!after || *after > 0.0) << *after;
}

}  // namespace
}  // namespace tavrik
