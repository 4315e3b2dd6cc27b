#include "core/history/version_text.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

const std::vector<std::string> kStamps{"updated", "created"};

TEST(VersionText, AFrontMatterLeftEmptyGoesWhole) {
    struct Case {
        const char* name;
        const char* text;
        const char* compared;
    };
    const Case cases[] = {
        {"only stamps", "---\nupdated: 1\ncreated: 0\n---\n# A\n", "# A\n"},
        {"only stamps, CRLF", "---\r\nupdated: 1\r\n---\r\n# A\r\n", "# A\r\n"},
        {"a block that was empty", "---\n---\n# A\n", "# A\n"},
        {"other properties stay", "---\nupdated: 1\ntags: x\n---\n# A\n", "---\ntags: x\n---\n# A\n"},
        {"a blank line keeps the block", "---\nupdated: 1\n\n---\n# A\n", "---\n\n---\n# A\n"},
        {"the block is the whole note", "---\nupdated: 1\n---", ""},
        {"unclosed: every line is inside it", "---\nupdated: 1\nkeep", "---\nkeep"},
        {"no front matter", "# A\n---\n---\n", "# A\n---\n---\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(split_front_matter(c.text, kStamps), c.compared);
    }
    // Without names nothing is left out.
    EXPECT_EQ(split_front_matter("---\n---\n# A\n", {}), "---\n---\n# A\n");
}

// What a restore puts in the note: the version, with the stamp lines the note holds now.
TEST(VersionText, ARestoredVersionKeepsTheNotesStampLines) {
    struct Case {
        const char* name;
        const char* version;
        const char* current;
        const char* restored;
    };
    const Case cases[] = {
        {"the note's stamp in the version's place", "---\nupdated: old\ntags: a\n---\nold body\n",
         "---\ntags: b\nupdated: now\n---\nnew body\n", "---\nupdated: now\ntags: a\n---\nold body\n"},
        {"a version without front matter gets the note's stamps", "old body\n",
         "---\ncreated: c\ntags: b\nupdated: now\n---\nnew body\n", "---\ncreated: c\nupdated: now\n---\nold body\n"},
        {"a stamp the version lacks goes before its closing fence", "---\ntags: a\n---\nold\n",
         "---\nupdated: now\n---\nnew\n", "---\ntags: a\nupdated: now\n---\nold\n"},
        {"a stamp the note lacks goes", "---\ncreated: c\nupdated: old\n---\nold\n", "---\nupdated: now\n---\nnew\n",
         "---\nupdated: now\n---\nold\n"},
        {"the note without stamps: the version as compared", "---\nupdated: old\n---\nold\n", "new\n", "old\n"},
        {"the note's block unclosed is no block", "---\nupdated: old\n---\nold\n", "---\nupdated: now\nnew\n",
         "old\n"},
        {"the note's block ends the note", "old\n", "---\r\nupdated: now\r\n---", "---\r\nupdated: now\r\n---\r\nold\n"},
        {"keys match in any ASCII case", "---\nUpdated: old\n---\nold\n", "---\nupdated : now\n---\nnew\n",
         "---\nupdated : now\n---\nold\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string restored = restored_text(c.version, c.current, kStamps);
        EXPECT_EQ(restored, c.restored);
        // The note is the version again, as versions are compared.
        EXPECT_EQ(split_front_matter(restored, kStamps), split_front_matter(c.version, kStamps));
    }
    EXPECT_EQ(restored_text("---\nupdated: old\n---\nold\n", "---\nupdated: now\n---\nnew\n", {}),
              "---\nupdated: old\n---\nold\n");
}

// What a version changed when no line of its compared text was added or taken away.
TEST(VersionText, QuietChangeSaysWhyNoLineChanged) {
    const struct {
        const char* name;
        std::optional<std::string_view> before;
        std::string_view version;
        QuietChange said;
    } cases[] = {
        {"the first version of a new note", std::nullopt, "", QuietChange::Made},
        {"a first version of blank lines", std::nullopt, "\n \r\n\t\n", QuietChange::Made},
        {"a new note's first version, only the saves' properties", std::nullopt, "---\ncreated: now\n---\n",
         QuietChange::Made},
        {"blank lines added", "a\nb\n", "a\n\n\nb\n", QuietChange::BlankLines},
        {"blank lines taken away, line ends changed", "a\r\n\r\nb", "a\nb\n", QuietChange::BlankLines},
        {"a front matter added by the save", "", "---\ncreated: now\n---\n", QuietChange::Properties},
        {"a stamp changed", "---\nupdated: 1\n---\na\n", "---\nupdated: 2\n---\n\na\n", QuietChange::Properties},
    };
    for (const auto& c : cases) EXPECT_EQ(quiet_change(c.before, c.version), c.said) << c.name;
}

}  // namespace
}  // namespace tavrik
