// The application's tag names patched from one note's tag change at a time, held against the
// list made again from the whole index after every step.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/notes/documents/tag_names.h"
#include "app/process/vault/switch_vault.h"
#include "core/vault/vault_index.h"

namespace tavrik {
namespace {

struct TagStep {
    const char* note;
    std::optional<std::vector<std::string>> tags;  // none: the note leaves the index
    const char* what;
};

TEST(TagNames, PatchedAfterEachNotesChangeEqualsTheWholeList) {
    const TagStep steps[] = {
        {"a.md", std::vector<std::string>{"Work", "idea"}, "two new tags"},
        {"b.md", std::vector<std::string>{"work", "Home"}, "another spelling of a held tag"},
        {"a.md", std::vector<std::string>{"idea"}, "the first spelling's note lets go; another holds it"},
        {"b.md", std::vector<std::string>{"Home"}, "the last holder, spelling it otherwise, lets go"},
        {"a.md", std::vector<std::string>{"Idea"}, "renamed by case by its only note"},
        {"c.md", std::vector<std::string>{"project/alpha", "Home"}, "a nested tag"},
        {"b.md", std::vector<std::string>{}, "all of a note's tags go; another note keeps one"},
        {"c.md", std::vector<std::string>{"project/beta", "home"}, "the only holder respells and renames"},
        {"d.md", std::vector<std::string>{"x", "X", "idea"}, "two spellings in one note"},
        {"d.md", std::vector<std::string>{"X"}, "one of them stays"},
        {"a.md", std::nullopt, "a note leaves the index"},
        {"a.md", std::vector<std::string>{"idea", "zeta"}, "it comes back"},
        {"c.md", std::vector<std::string>{"zeta", "project/beta"}, "a tag already listed"},
        {"d.md", std::nullopt, "the last one of x"},
    };
    VaultIndex index;
    std::vector<std::string> names = tag_names_of(index);
    const std::filesystem::path root = "/vault";
    for (const TagStep& step : steps) {
        const std::filesystem::path path = root / step.note;
        const TagNamesBefore before = tag_names_before(index, note_tags(index, path));
        if (step.tags) {
            ASSERT_TRUE(set_note_tags(index, path, *step.tags)) << step.what;
            patch_tag_names(names, index, before, note_tags(index, path));
        } else {
            ASSERT_TRUE(remove_note_entry(index, path.native())) << step.what;
            patch_tag_names(names, index, before, {});
        }
        ASSERT_EQ(names, tag_names_of(index)) << step.what;
    }
}

TEST(TagNames, NamesInAnotherOrderStillLoseTheTagThatWent) {
    VaultIndex index;
    ASSERT_TRUE(set_note_tags(index, "/vault/a.md", {"beta", "Alpha"}));
    std::vector<std::string> names = {"beta", "Alpha"};  // not byte order
    const TagNamesBefore before = tag_names_before(index, note_tags(index, "/vault/a.md"));
    ASSERT_TRUE(set_note_tags(index, "/vault/a.md", {"beta"}));
    patch_tag_names(names, index, before, note_tags(index, "/vault/a.md"));
    EXPECT_EQ(names, std::vector<std::string>{"beta"});
}

}  // namespace
}  // namespace tavrik
