#include "core/vault/link_target.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(LinkTarget, LinkKeyOf) {
    EXPECT_EQ(link_key_of("Notes/Plan.MD"), "plan");
    EXPECT_EQ(link_key_of("pics/Logo.PNG"), "logo.png");
    EXPECT_EQ(link_key_of("a/.."), "");
    EXPECT_EQ(link_key_of("\xC3\x89t\xC3\xA9.md"), "\xC3\xA9t\xC3\xA9");  // Été -> été
    EXPECT_EQ(link_key_of("x/.gitignore"), ".gitignore");
}

TEST(LinkTarget, Mentions) {
    EXPECT_TRUE(link_target_mentions("Plan%20A", "plan a"));
    EXPECT_TRUE(link_target_mentions("x", ""));
    EXPECT_TRUE(link_target_mentions("images/LOGO.png%20", "logo.png"));
    EXPECT_FALSE(link_target_mentions("plan", "plan a"));
    EXPECT_TRUE(link_target_mentions("100%", "100%"));  // an escape that is not one stays
}

TEST(LinkTarget, Rewrite) {
    struct Case {
        const char* name;
        const char* target;
        const char* old_path;
        const char* new_path;
        LinkKind kind;
        std::optional<std::string> result;
    };
    const Case cases[] = {
        {"named without extension", "Plan", "/vault/Plan.md", "/vault/Archive/Plan 2.md",
         LinkKind::Markdown, "Plan%202"},
        {"two matching parts keep the new case", "projects/plan.md", "/vault/Projects/Plan.md",
         "/vault/Done/Plan.md", LinkKind::Markdown, "Done/Plan.md"},
        {"other file", "Other", "/vault/Plan.md", "/vault/X.md", LinkKind::Markdown,
         std::nullopt},
        {"new path shorter than the matched tail", "vault/a/Plan.md", "/vault/a/Plan.md", "Plan.md",
         LinkKind::Markdown, std::nullopt},
        {"decoded target, parts before the tail kept", "..%2Fsub/My%20Plan.md",
         "/vault/sub/My Plan.md", "/vault/sub/Our Plan.md", LinkKind::Markdown,
         "../sub/Our%20Plan.md"},
        {"backslashes split parts", "sub\\Plan", "/vault/sub/Plan.md", "/vault/other/Plan.md",
         LinkKind::Wiki, "other/Plan"},
        {"wiki cannot hold a hash", "Plan", "/vault/Plan.md", "/vault/Plan #2.md",
         LinkKind::Wiki, std::nullopt},
        {"angle destination keeps blanks", "Plan.md", "/vault/Plan.md", "/vault/A <b>.md",
         LinkKind::MarkdownAngle, "A <b%3E.md"},
        {"attachment by full name", "pics/logo.png", "/vault/pics/logo.png", "/vault/img/logo.png",
         LinkKind::Markdown, "img/logo.png"},
        {"empty old path", "x", "", "/vault/x.md", LinkKind::Markdown, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rewrite_link_target(c.target, c.old_path, c.new_path, c.kind), c.result) << c.name;
    }
}

VaultIndex index_with_links(std::vector<std::vector<std::string>> links_per_note) {
    VaultIndex index;
    NoteId id = 0;
    for (auto& links : links_per_note) {
        NoteEntry entry;
        entry.links = std::move(links);
        index.entries.emplace(id++, std::move(entry));
    }
    return index;
}

TEST(LinkTarget, EntryById) {
    VaultIndex index = index_with_links({{"a"}, {"b"}});
    ASSERT_NE(entry_by_id(index, 1), nullptr);
    EXPECT_EQ(entry_by_id(index, 1)->links, std::vector<std::string>{"b"});
    EXPECT_EQ(entry_by_id(index, 7), nullptr);
}

TEST(LinkTarget, PropertyMatches) {
    struct Case {
        const char* name;
        PropertyMatches filter;
        std::optional<std::string> front_matter;
        bool match;
    };
    const Case cases[] = {
        {"quoted text, key case folded", property_matches("STATUS", "done", {}), "---\nstatus: \"Done\"\n---\n", true},
        {"list item", property_matches("status", "done", {}), "---\nstatus:\n  - open\n  - DONE\n---\n", true},
        {"flow list item", property_matches("status", "done", {}), "---\nstatus: [open, DONE]\n---\n", true},
        {"number", property_matches("count", "3", 3.0), "---\ncount: 3.0\n---\n", true},
        {"number with plus", property_matches("count", "3", 3.0), "---\ncount: +3\n---\n", true},
        {"not a number", property_matches("count", "3", 3.0), "---\ncount: 3x\n---\n", false},
        {"no wanted value", property_matches("status", {}, {}), "---\nstatus: x\n---\n", true},
        {"first property only", property_matches("k", "b", {}), "---\nk: a\nK: b\n---\n", false},
        {"upper-case wanted never matches", property_matches("k", "Done", {}), "---\nk: Done\n---\n", false},
        {"missing property", property_matches("x", {}, {}), "---\nk: a\n---\n", false},
        {"no front matter kept", property_matches("k", {}, {}), std::nullopt, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.filter(c.front_matter), c.match) << c.name;

    NoteEntry entry = build_note_entry("---\nstatus: Done\n---\nbody\n");
    EXPECT_TRUE(property_matches("status", "done", {})(entry));
    NoteEntry long_front_matter = build_note_entry("---\nstatus: done\nx: " + std::string(5000, 'a') + "\n---\n");
    EXPECT_FALSE(property_matches("status", "done", {})(long_front_matter));  // too long to be kept
}

}  // namespace
}  // namespace tavrik
