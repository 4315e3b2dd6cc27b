#include "core/vault/note_path.h"

#include <gtest/gtest.h>


namespace tavrik {
namespace {

TEST(NotePath, NotesAreToldByExtension) {
    struct Case {
        const char* path;
        bool note;
    };
    const Case cases[] = {
        {"x.md", true},         {"Y.MarkDown", true},  {"z.TXT", true},
        {"dir/a.md", true},     {"dir/a.md/", true},   {"/v/sub.d/n.txt", true},
        {".md", false},         {"x.md.bak", false},   {"x.mdx", false},
        {"README", false},      {"dir.md/file", false}, {"..", false},
        {"a/..", false},        {"", false},           {"x.\xFFmd", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_note_path(c.path), c.note) << c.path;
}

TEST(NotePath, ExtensionAndStemIgnoreALeadingDot) {
    EXPECT_EQ(note_path_extension(".gitignore"), std::nullopt);
    EXPECT_EQ(note_path_stem("dir/.gitignore"), ".gitignore");
    EXPECT_EQ(note_path_extension("a.b.c"), "c");
    EXPECT_EQ(note_path_stem("a.b.c"), "a.b");
    EXPECT_EQ(note_path_extension("notes."), "");
    EXPECT_EQ(note_path_stem("notes."), "notes");
    EXPECT_EQ(note_path_stem("..md"), ".");
    EXPECT_EQ(note_path_stem("a/.."), std::nullopt);
}

TEST(NotePath, StemMatchesFoldsOnlyAscii) {
    EXPECT_TRUE(stem_matches("Projects/projects.MD", "PROJECTS"));
    EXPECT_TRUE(stem_matches("a\\b/Plan", "plan"));
    EXPECT_TRUE(stem_matches("x/.gitignore", ".GITIGNORE"));
    EXPECT_FALSE(stem_matches("x/\xC3\xA9t\xC3\xA9.md", "\xC3\x89T\xC3\x89"));  // été vs ÉTÉ
    EXPECT_TRUE(stem_matches("x/\xC3\xA9t\xC3\xA9.md", "\xC3\xA9T\xC3\xA9"));
    EXPECT_FALSE(stem_matches("x/..", ".."));
    // A stem that isn't UTF-8 compares in its lossy form.
    EXPECT_TRUE(stem_matches("x/a\xFF.md", "A\xEF\xBF\xBD"));
    EXPECT_FALSE(stem_matches("x/a\xFF.md", "a\xFF"));
}

TEST(NotePath, CanMoveInto) {
    struct Case {
        const char* item;
        const char* folder;
        bool ok;
    };
    const Case cases[] = {
        {"/v/a/b", "/v/a", false},  // already there
        {"/v/a", "/v/a/b", false},  // into itself
        {"/v/a", "/v/a", false},
        {"/v/a/b", "/v/c", true},
        {"/v/ab", "/v/a", true},  // a sibling sharing letters is not the item
        {"/v/a", "/v/ab", true},
        {"/", "/v", false},
    };
    for (const auto& c : cases) EXPECT_EQ(can_move_into(c.item, c.folder), c.ok) << c.item << " -> " << c.folder;
}

TEST(NotePath, LossyUtf8ReplacesBadSequences) {
    EXPECT_EQ(vault::lossy_utf8("ok \xC3\xA9"), "ok \xC3\xA9");
    EXPECT_EQ(vault::lossy_utf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(vault::lossy_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // a surrogate
    EXPECT_EQ(vault::lossy_utf8("x\xE2\x82"), "x\xEF\xBF\xBD");  // cut short
}

}  // namespace
}  // namespace tavrik
