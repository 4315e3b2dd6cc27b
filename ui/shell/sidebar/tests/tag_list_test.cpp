#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/vault/index_queries.h"
#include "core/vault/vault_index.h"
#include "ui/shell/sidebar/tag_list.h"

namespace tavrik {
namespace {

// The names the application keeps: each tag's name once, sorted.
std::vector<std::string> names_of(const VaultIndex& index) {
    std::vector<std::string> names;
    for (const auto& [key, notes] : index.tags) names.push_back(notes.name);
    std::sort(names.begin(), names.end());
    return names;
}

// Refreshed until every number is read; the refreshes it took.
int refresh_fully(TagList& list, const VaultIndex& index) {
    const std::vector<std::string> names = names_of(index);
    int refreshes = 1;
    while (refresh_tag_list(list, index, names)) ++refreshes;
    return refreshes;
}

void save(VaultIndex& index, const std::string& note, std::vector<std::string> tags) {
    update_note_entry_tagged(index, "/v/" + note + ".md", "", std::move(tags));
}

// After each save the list is the index's tags by key with their numbers, as a whole read of
// the index gives them, and its version moved.
TEST(TagList, FollowsSavesAsAWholeReadWould) {
    struct Step {
        const char* what;
        const char* note;
        std::vector<std::string> tags;
    };
    const std::vector<Step> steps = {
        {"a tag another note carries", "b", {"idea", "work"}},
        {"a new tag", "c", {"Zebra"}},
        {"a new tag sorting first", "d", {"aardvark", "idea"}},
        {"a nested tag", "d", {"aardvark", "idea", "area/home"}},
        {"a tag's last note drops it", "c", {}},
        {"a tag's number falls", "b", {"work"}},
        {"nothing about tags", "b", {"work"}},
    };
    VaultIndex index;
    save(index, "a", {"idea", "work"});
    TagList list;
    refresh_fully(list, index);
    ASSERT_EQ(list.tags, sorted_tags(index));
    for (const Step& step : steps) {
        const std::vector<TagCount> before = list.tags;
        const std::uint64_t version = list.version;
        save(index, step.note, step.tags);
        refresh_fully(list, index);
        EXPECT_EQ(list.tags, sorted_tags(index)) << step.what;
        EXPECT_EQ(list.version != version, list.tags != before) << step.what;
    }
}

// A long list's numbers are read a share at a time: a number at its end is right within the
// refreshes that share takes, and every refresh before says more are to come.
// The first list of a long vault is shown once every number is read, over several refreshes,
// and read again from the first when the index changes meanwhile.
TEST(TagList, ALongFirstListIsShownOnceCounted) {
    VaultIndex index;
    std::vector<std::string> all;
    for (std::size_t i = 0; i < 2 * kTagNumbersPerRefresh; ++i) all.push_back("Tag" + std::to_string(100000 + i));
    save(index, "all", all);
    TagList list;
    const std::vector<std::string> names = names_of(index);
    EXPECT_TRUE(refresh_tag_list(list, index, names));
    EXPECT_TRUE(list.tags.empty());
    save(index, "one", {all.front()});  // the same names, a number moved
    EXPECT_TRUE(refresh_tag_list(list, index, names));  // the first share again
    EXPECT_TRUE(list.tags.empty());
    EXPECT_FALSE(refresh_tag_list(list, index, names));
    EXPECT_EQ(list.tags, sorted_tags(index));
    EXPECT_EQ(list.tags.front().notes, 2u);
}

TEST(TagList, ALongListsNumbersAreReadOverSeveralRefreshes) {
    VaultIndex index;
    const std::size_t count = 2 * kTagNumbersPerRefresh + 10;
    std::vector<std::string> all;
    for (std::size_t i = 0; i < count; ++i) all.push_back("t" + std::to_string(100000 + i));
    save(index, "all", all);
    TagList list;
    refresh_fully(list, index);
    ASSERT_EQ(list.tags.size(), count);
    save(index, "more", {all.back(), all.front()});  // the same names, two numbers moved
    const std::uint64_t version = list.version;
    EXPECT_EQ(refresh_fully(list, index), 3);
    EXPECT_EQ(list.tags, sorted_tags(index));
    EXPECT_EQ(list.tags.back().notes, 2u);
    EXPECT_GT(list.version, version);
    // Names added by the hundred are merged; past the most merged, the list is made again whole.
    std::vector<std::string> hundred, many;
    for (std::size_t i = 0; i < 100; ++i) hundred.push_back("x" + std::to_string(i));
    for (std::size_t i = 0; i < kTagNamesMerged + 1; ++i) many.push_back("y" + std::to_string(i));
    save(index, "hundred", hundred);
    EXPECT_GT(refresh_fully(list, index), 1);
    EXPECT_EQ(list.tags, sorted_tags(index));
    save(index, "many", many);
    const std::vector<TagCount> before = list.tags;
    EXPECT_TRUE(refresh_tag_list(list, index, names_of(index)));
    EXPECT_EQ(list.tags, before);  // shown as it was until the list made again is counted
    refresh_fully(list, index);
    EXPECT_EQ(list.tags, sorted_tags(index));
}

// A list made again over several refreshes ends as a whole read gives it, whatever the index
// and its names do between its refreshes, and names with capitals (whose bytes order them
// otherwise than their keys) take their keys' places.
TEST(TagList, AListMadeOverSeveralRefreshesEndsAsAWholeRead) {
    struct Case {
        const char* what;
        std::vector<std::string> meanwhile;  // the tags of a note saved after the first refresh
    };
    const std::vector<Case> cases = {
        {"nothing changes", {}},
        {"a number moves", {"Tag100001"}},
        {"a name sorting last comes", {"zz last"}},
        {"a name among those copied comes", {"Tag100000a"}},
        {"a name sorting first comes", {"AAA"}},
        {"another spelling of a copied name", {"tAG100002"}},
    };
    for (const Case& c : cases) {
        VaultIndex index;
        std::vector<std::string> all;
        for (std::size_t i = 0; i < 2 * kTagNumbersPerRefresh + 5; ++i)
            all.push_back((i % 3 ? "Tag" : "tag") + std::to_string(100000 + i));
        save(index, "all", all);
        TagList list;
        EXPECT_TRUE(refresh_tag_list(list, index, names_of(index))) << c.what;
        EXPECT_TRUE(list.tags.empty()) << c.what;
        if (!c.meanwhile.empty()) save(index, "meanwhile", c.meanwhile);
        refresh_fully(list, index);
        EXPECT_EQ(list.tags, sorted_tags(index)) << c.what;
        EXPECT_EQ(list.names, names_of(index)) << c.what;
    }
}

// Names handed over in any shape leave the list as a whole read gives it: several come and
// gone at once (merged), and names out of order or one twice (made again whole).
TEST(TagList, NamesInAnyShapeEndAsAWholeRead) {
    struct Case {
        const char* what;
        std::function<void(VaultIndex&, std::vector<std::string>&)> change;
    };
    const std::vector<Case> cases = {
        {"several come and go at once",
         [](VaultIndex& index, std::vector<std::string>& names) {
             save(index, "n3", {"new one", "Tag10"});
             save(index, "n5", {});
             save(index, "n7", {"another", "zz"});
             names = names_of(index);
         }},
        {"out of order", [](VaultIndex&, std::vector<std::string>& names) { std::reverse(names.begin(), names.end()); }},
        {"one twice",
         [](VaultIndex&, std::vector<std::string>& names) { names.insert(names.begin() + 3, names[3]); }},
    };
    for (const Case& c : cases) {
        VaultIndex index;
        for (int n = 0; n < 100; ++n)
            save(index, "n" + std::to_string(n), {"tag" + std::to_string(n), "Tag" + std::to_string(n + 100)});
        TagList list;
        refresh_fully(list, index);
        std::vector<std::string> names = names_of(index);
        c.change(index, names);
        for (int i = 0; i < 100 && refresh_tag_list(list, index, names); ++i) {
        }
        EXPECT_EQ(list.tags, sorted_tags(index)) << c.what;
        // And the list follows the next save of names as the application keeps them.
        save(index, "n1", {"tag1", "later"});
        save(index, "n90", {});
        refresh_fully(list, index);
        EXPECT_EQ(list.tags, sorted_tags(index)) << c.what << ", then a save";
        EXPECT_EQ(list.names, names_of(index)) << c.what << ", then a save";
    }
}

}  // namespace
}  // namespace tavrik
