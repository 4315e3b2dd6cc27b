#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "ui/shell/sidebar/section_items.h"
#include "ui/shell/sidebar/sidebar_drag.h"
#include "ui/shell/sidebar/sidebar_sections.h"
#include "ui/shell/sidebar/tag_chips.h"
#include "ui/shell/sidebar/tests/sidebar_fixture.h"

namespace tavrik {
namespace {

using commands::DragMode;
using commands::ItemTarget;
using commands::PluginSection;
using commands::SectionItem;
using commands::SectionRule;
using testing_sidebar::SidebarFixture;

std::vector<TagCount> tag_list(std::initializer_list<std::pair<const char*, std::size_t>> tags) {
    std::vector<TagCount> out;
    for (const auto& [name, n] : tags) out.push_back({name, n});
    return out;
}

TEST(TagCache, GroupsLooseTagsAndCounts) {
    TagCache cache;
    const auto tags = tag_list({{"project", 2}, {"idea", 1}, {"project/alpha", 1}, {"Project/beta", 3}, {"Idea", 4}});
    rebuild_tag_cache(cache, tags, 7, nullptr);
    EXPECT_EQ(cache.loose, (std::vector<std::size_t>{1, 4}));
    ASSERT_EQ(cache.groups.size(), 1u);
    EXPECT_EQ(cache.groups[0].name, "project");
    EXPECT_EQ(cache.groups[0].label, "#project");
    EXPECT_EQ(cache.groups[0].members, (std::vector<std::size_t>{0, 2, 3}));
    // Without an index to ask, the group counts its members' notes.
    EXPECT_EQ(cache.groups[0].count, "6");
    EXPECT_EQ(cache.displays[1].label, "#idea");
    EXPECT_EQ(cache.displays[4].count, "4");

    // A lone nested tag makes a group named by its first part.
    rebuild_tag_cache(cache, tag_list({{"a/b", 5}}), 1, nullptr);
    ASSERT_EQ(cache.groups.size(), 1u);
    EXPECT_EQ(cache.groups[0].name, "a");
    EXPECT_EQ(cache.groups[0].count, "5");
    // No nested tags: no groups, one flow.
    rebuild_tag_cache(cache, tag_list({{"x", 1}, {"y", 1}}), 1, nullptr);
    EXPECT_TRUE(cache.groups.empty());
    EXPECT_EQ(cache.all_chips.size(), 2u);
}

TEST(TagCache, ReusedUntilTheListOrTheGenerationChanges) {
    TagCache cache;
    const auto tags = tag_list({{"a", 1}, {"b/c", 2}});
    rebuild_tag_cache(cache, tags, 3, nullptr);
    EXPECT_TRUE(tag_cache_fresh(cache, tags, 3));
    EXPECT_FALSE(tag_cache_fresh(cache, tags, 4));
    EXPECT_FALSE(tag_cache_fresh(cache, tag_list({{"a", 2}, {"b/c", 2}}), 3));
    EXPECT_FALSE(tag_cache_fresh(cache, tag_list({{"A", 1}, {"b/c", 2}}), 3));
    EXPECT_FALSE(tag_cache_fresh(cache, tag_list({{"a", 1}}), 3));
    EXPECT_FALSE(tag_cache_fresh(TagCache{}, {}, 0));
}

// A list at the version the cache holds is not read again; at another version (or none) it is
// compared, and a list of the same tags keeps the chips.
TEST(TagCache, AListAtTheSameVersionIsNotReadAgain) {
    TagCache cache;
    const auto tags = tag_list({{"a", 1}, {"b/c", 2}});
    rebuild_tag_cache(cache, tags, 3, nullptr, 7);
    const auto other = tag_list({{"a", 1}, {"b/d", 2}});
    EXPECT_TRUE(tag_cache_holds(cache, other, 7));  // the version vouches for it
    EXPECT_FALSE(tag_cache_holds(cache, other, 8));
    EXPECT_FALSE(tag_cache_holds(cache, other));
    EXPECT_TRUE(tag_cache_holds(cache, tag_list({{"a", 1}, {"b/c", 2}}), 8));
    EXPECT_FALSE(tag_cache_fresh(cache, tags, 4, 7));  // the index moved on
}

TEST(TagCache, GroupCountAsksTheIndex) {
    SidebarFixture f;
    TagCache cache;
    // "project" is carried by the folder note, and nested under it by alpha, beta and old.
    const auto tags = tag_list({{"project", 1}, {"project/alpha", 1}, {"Project/beta", 1}, {"project/old", 1}});
    rebuild_tag_cache(cache, tags, f.index.generation, &f.index);
    ASSERT_EQ(cache.groups.size(), 1u);
    EXPECT_EQ(cache.groups[0].count, "4");
}

// A group counts each note once however many of its tags the note carries, with the note ids
// close together or far apart.
TEST(TagCache, GroupCountsEachNoteOnce) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> notes;  // each note's tags
        bool spread;  // ids a million apart
        std::string count;
    };
    const std::vector<Case> cases = {
        {"one member", {{"area/home"}, {"area/home"}, {"other"}}, false, "2"},
        {"overlapping members", {{"area/home", "area/work"}, {"area/work"}, {"area/home"}, {"other"}}, false, "3"},
        {"the group's own tag", {{"area", "area/home"}, {"area"}, {"other"}}, false, "2"},
        {"overlapping, ids far apart", {{"area/home", "area/work"}, {"area/work"}, {"area/home"}}, true, "3"},
        {"every note in every member", {{"area/a", "area/b", "area/c"}, {"area/a", "area/b", "area/c"}}, false, "2"},
    };
    for (const Case& c : cases) {
        VaultIndex index;
        for (std::size_t n = 0; n < c.notes.size(); ++n) {
            if (c.spread) index.next_id += 1'000'000;
            update_note_entry_tagged(index, "/v/n" + std::to_string(n) + ".md", "", c.notes[n]);
        }
        TagCache cache;
        rebuild_tag_cache(cache, sorted_tags(index), index.generation, &index);
        ASSERT_EQ(cache.groups.size(), 1u) << c.what;
        EXPECT_EQ(cache.groups[0].count, c.count) << c.what;
    }
}

class SectionsTest : public ::testing::Test, public SidebarFixture {
protected:
    SectionsTest() {
        ctx.hidden.insert(path("Hidden"));
        tags = tag_list({{"idea", 2}, {"Idea", 1}, {"project", 1}, {"project/alpha", 1}});
        ctx.tags = tags;
        ctx.tag_count = ctx.tags.size();
    }
    std::vector<TagCount> tags;
    void draw(ImVec2 size = {260, 560}) {
        frame([&] { sidebar_sections(ImRect(0, 0, size.x, size.y), state, ctx, actions); }, size);
    }
};

TEST_F(SectionsTest, ColumnOrderAndCounts) {
    draw();
    // No favourites section: the column starts with Notes; Tags shows its count.
    ASSERT_TRUE(h.painted_rect("NOTES"));
    EXPECT_EQ(h.painted_rect("NOTES")->GetCenter().y, 13.0f);
    EXPECT_TRUE(h.painted_rect("TAGS"));
    EXPECT_TRUE(h.painted_rect("4"));
    EXPECT_TRUE(h.painted_rect("#idea"));
    EXPECT_TRUE(h.painted_rect("#project"));
    EXPECT_FALSE(h.painted_rect("#project/alpha"));  // inside the closed group
    // The chips keep the rows' 8-point margin from the sidebar's edge (a chip's label sits 8 in).
    EXPECT_GE(h.painted_rect("#idea")->Min.x, 16.0f);

    ctx.favourites_section = PluginSection{"favourites", "Favourites", {}, {}};
    ctx.favourites_section->items.push_back(SectionItem{.key = "r", .label = "Readme",
                                                        .favourite_path = path("readme.md"),
                                                        .target = {ItemTarget::Kind::Path, path("readme.md")}});
    ctx.plugin_sections.push_back({"one", "One", {}, {}});
    ctx.plugin_sections.push_back({"two", "Two", {}, {}});
    ctx.tags = {};
    ctx.tag_count = 0;
    draw();
    EXPECT_EQ(h.painted_rect("FAVOURITES")->GetCenter().y, 13.0f);
    EXPECT_TRUE(h.painted_rect("1"));  // the favourites count
    EXPECT_FALSE(h.painted_rect("TAGS"));
    const float notes = h.painted_rect("NOTES")->GetCenter().y;
    EXPECT_EQ(notes, 26.0f + 28.0f + 10.0f + 13.0f);
    EXPECT_LT(notes, h.painted_rect("ONE")->GetCenter().y);
    EXPECT_LT(h.painted_rect("ONE")->GetCenter().y, h.painted_rect("TWO")->GetCenter().y);
}

TEST_F(SectionsTest, TagChipsSearchAndGroups) {
    draw();
    const ImVec2 chip = h.painted_rect("#Idea")->GetCenter();
    h.pointer_move(chip);
    draw();
    h.pointer_press(chip);
    draw();
    h.pointer_release(chip);
    draw();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<sidebar_action::SearchTag>(actions[0]).tag, "Idea");
    const ImVec2 group = h.painted_rect("#project")->GetCenter();
    h.pointer_move(group);
    draw();
    h.pointer_press(group);
    draw();
    h.pointer_release(group);
    draw();
    draw();
    EXPECT_TRUE(state.expanded_tag_groups.contains("project"));
    EXPECT_TRUE(h.painted_rect("#project/alpha"));
}

TEST_F(SectionsTest, TagAreaIsSkippedOutOfViewAndRedrawnOnChange) {
    // A short column: the tags lie below the clip once the notes are open.
    state.open_folders = {path("Projects"), path("Daily"), path("Pictures")};
    draw({260, 200});
    ASSERT_TRUE(state.tag_area.valid);
    const float height = state.tag_area.height;
    EXPECT_GT(height, 0.0f);
    draw({260, 200});
    EXPECT_FALSE(h.painted_rect("#idea"));
    EXPECT_EQ(state.tag_area.height, height);
    // Another tag count redraws them even out of view (and updates the cache).
    tags.push_back({"new", 1});
    ctx.tags = tags;
    ctx.tag_count = ctx.tags.size();
    draw({260, 200});
    EXPECT_EQ(state.tag_area.tag_count, 5u);
}

// The index moving on with the same tags asks it for the groups' counts again and keeps the
// chips; another list builds them again.
TEST_F(SectionsTest, TheSameTagsAfterAnIndexChangeKeepTheirChips) {
    ctx.index = &index;
    tags = sorted_tags(index);  // as the window hands them over
    ctx.tags = tags;
    ctx.tag_count = tags.size();
    ctx.tags_version = 1;
    draw();
    const Chip* chips = state.tag_cache.loose_chips.data();
    ASSERT_NE(chips, nullptr);
    ++index.generation;
    draw();
    EXPECT_EQ(state.tag_cache.generation, index.generation);
    EXPECT_EQ(state.tag_cache.loose_chips.data(), chips);
    EXPECT_EQ(state.tag_cache.groups.at(0).count, std::to_string(notes_with_tag(index, "project").size()));
    tags.push_back({"zeta", 1});
    ctx.tags = tags;
    ctx.tags_version = 2;
    ctx.tag_count = tags.size();
    draw();
    EXPECT_EQ(state.tag_cache.tags.size(), tags.size());
    EXPECT_TRUE(h.painted_rect("#zeta"));
}

// A save that gives a note a tag others carry changes that tag's number in place; one that
// takes a tag's last note away takes the chip away.
TEST_F(SectionsTest, ASavedTagChangesItsChipsNumber) {
    VaultIndex vault;
    const auto save = [&](std::string_view note, std::vector<std::string> note_tags) {
        update_note_entry_tagged(vault, note, "", std::move(note_tags));
        tags = sorted_tags(vault);
        ctx.tags = tags;
        ctx.tag_count = tags.size();
        ++ctx.tags_version;
    };
    ctx.index = &vault;
    save("/v/a.md", {"idea", "area/home"});
    save("/v/b.md", {"idea", "solo"});
    save("/v/c.md", {"area/work"});
    state.expanded_tag_groups.insert("area");
    draw();
    const Chip* loose = state.tag_cache.loose_chips.data();
    ASSERT_EQ(state.tag_cache.loose_chips.size(), 2u);
    EXPECT_EQ(state.tag_cache.loose_chips[0].detail, "2");
    EXPECT_EQ(state.tag_cache.groups.at(0).count, "2");

    save("/v/c.md", {"area/work", "idea", "area/home"});  // the same tags, new numbers
    draw();
    EXPECT_EQ(state.tag_cache.loose_chips.data(), loose);  // taken in place, not built again
    EXPECT_EQ(state.tag_cache.loose_chips[0].detail, "3");
    EXPECT_EQ(state.tag_cache.member_chips.at(0).at(0).detail, "2");  // area/home
    EXPECT_EQ(state.tag_cache.groups.at(0).count, "2");               // c counted once
    EXPECT_TRUE(h.painted_rect("3"));

    save("/v/b.md", {"idea"});  // solo's last note
    draw();
    EXPECT_FALSE(h.painted_rect("#solo"));
    EXPECT_EQ(state.tag_cache.loose_chips.size(), 1u);
    EXPECT_EQ(state.tag_cache.loose_chips[0].detail, "3");
}

// A long list is made into chips on a worker: the chips drawn before stay until its cache is
// taken in, and a cache made from a list that has since moved on is dropped for a newer one.
TEST_F(SectionsTest, ALongListsChipsAreMadeAside) {
    std::vector<TagCount> first;
    for (std::size_t i = 0; i < kTagsCachedAside; ++i) first.push_back({"tag" + std::to_string(10000 + i), 1});
    first.push_back({"area/home", 2});
    const auto hand_over = [&](const std::vector<TagCount>& list, std::uint64_t version) {
        tags = list;
        ctx.tags = tags;
        ctx.tag_count = tags.size();
        ctx.tags_version = version;
    };
    // Frames until the cache holds the list handed over, each waiting for the worker.
    const auto draw_until_held = [&] {
        for (int i = 0; i < 5 && !tag_cache_holds(state.tag_cache, ctx.tags, ctx.tags_version); ++i) {
            draw();
            if (state.tag_cache_aside.valid()) {
                ASSERT_EQ(state.tag_cache_aside.wait_for(std::chrono::seconds(30)), std::future_status::ready);
            }
        }
        ASSERT_TRUE(tag_cache_holds(state.tag_cache, ctx.tags, ctx.tags_version));
    };
    hand_over(first, 1);
    draw();
    EXPECT_FALSE(state.tag_cache.built);  // nothing to draw yet, and no frame spent making it
    draw_until_held();
    draw();
    EXPECT_TRUE(h.painted_rect("#tag10000"));
    EXPECT_EQ(state.tag_cache.groups.at(0).count, "2");

    std::vector<TagCount> second = first, third = first;
    second[0].name = "second";
    third[0].name = "third";
    hand_over(second, 2);
    draw();
    EXPECT_TRUE(h.painted_rect("#tag10000"));  // the chips before, while the worker makes these
    hand_over(third, 3);
    draw_until_held();
    draw();
    EXPECT_FALSE(h.painted_rect("#tag10000"));
    EXPECT_FALSE(h.painted_rect("#second"));
    EXPECT_TRUE(h.painted_rect("#third"));
}

// A cache made aside from a list whose numbers have moved since (but not its names) is taken
// in with the new numbers, not dropped for another worker's.
TEST_F(SectionsTest, ALongListsChipsMadeAsideTakeTheNumbersThatMovedMeanwhile) {
    std::vector<TagCount> first;
    for (std::size_t i = 0; i < kTagsCachedAside; ++i) first.push_back({"tag" + std::to_string(10000 + i), 1});
    tags = first;
    ctx.tags = tags;
    ctx.tag_count = tags.size();
    ctx.tags_version = 1;
    draw();
    ASSERT_TRUE(state.tag_cache_aside.valid());
    ASSERT_EQ(state.tag_cache_aside.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    tags.back().notes = 7;
    ctx.tags = tags;
    ctx.tags_version = 2;
    draw();
    EXPECT_FALSE(state.tag_cache_aside.valid()) << "no other worker started";
    EXPECT_TRUE(tag_cache_holds(state.tag_cache, ctx.tags, ctx.tags_version));
    EXPECT_EQ(state.tag_cache.displays.back().count, "7");
}

TEST(ItemDrop, PositionByPointerFraction) {
    using P = ItemDropPosition;
    struct Case {
        float f;
        bool expanded, beside, into;
        std::optional<P> want;
    };
    const Case cases[] = {
        // Only the section accepts: halves give before and after, never into.
        {0.1f, false, true, false, P::Before},
        {0.4f, false, true, false, P::Before},
        {0.6f, false, true, false, P::After},
        {0.9f, false, true, false, P::After},
        // Only the item accepts: every place is into.
        {0.1f, false, false, true, P::Into},
        {0.5f, false, false, true, P::Into},
        {0.9f, false, false, true, P::Into},
        // Both: edges beside, the middle into.
        {0.2f, false, true, true, P::Before},
        {0.5f, false, true, true, P::Into},
        {0.8f, false, true, true, P::After},
        // An expanded group: below the top quarter always into.
        {0.8f, true, true, true, P::Into},
        {0.8f, true, true, false, P::After},
        {0.3f, true, true, false, P::Before},
        // Nothing possible.
        {0.5f, false, false, false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(choose_item_drop(c.f, c.expanded, c.beside, c.into), c.want)
            << c.f << " " << c.expanded << c.beside << c.into;
}

TEST(ItemDrag, WhoMayBeDragged) {
    PluginSection plain{"s", "S", {}, {}};
    PluginSection reorderable{"s", "S", {}, {SectionRule{SectionRule::Kind::SameSection, ""}}};
    SectionItem command{.key = "c", .target = {ItemTarget::Kind::Command, "run"}};
    SectionItem file{.key = "f", .target = {ItemTarget::Kind::Path, "/v/a.md"}};
    EXPECT_FALSE(item_draggable(command, plain));
    EXPECT_TRUE(item_draggable(command, reorderable));
    EXPECT_TRUE(item_draggable(file, plain));
    file.drag_mode = DragMode::Never;
    EXPECT_FALSE(item_draggable(file, reorderable));
    command.drag_mode = DragMode::Always;
    EXPECT_TRUE(item_draggable(command, plain));
}

class ItemSectionTest : public SectionsTest {
protected:
    ItemSectionTest() {
        ctx.tags = {};
        ctx.tag_count = 0;
        PluginSection s{"favourites", "Favourites", {}, {SectionRule{SectionRule::Kind::Notes, ""}}};
        s.items.push_back(SectionItem{.key = "r", .label = "Readme", .favourite_path = path("readme.md"),
                                      .target = {ItemTarget::Kind::Path, path("readme.md")}});
        s.items.push_back(SectionItem{.key = "gone", .label = "Gone", .favourite_path = path("gone.md"),
                                      .target = {ItemTarget::Kind::Path, path("gone.md")}});
        SectionItem group{.key = "g", .label = "Group", .target = {}};
        group.children = std::vector<SectionItem>{SectionItem{.key = "g1", .label = "Inner"}};
        s.items.push_back(std::move(group));
        ctx.favourites_section = std::move(s);
        ctx.favourites.insert(path("readme.md"));
    }
};

TEST_F(ItemSectionTest, ClicksMenusAndGroups) {
    draw();
    auto click = [&](std::string_view label, PointerButton b) {
        const ImVec2 p = h.painted_rect(label)->GetCenter();
        h.pointer_move(p);
        draw();
        h.push(InputEvent::pointer_button({p.x, p.y}, b, true));
        draw();
        h.push(InputEvent::pointer_button({p.x, p.y}, b, false));
        draw();
        h.advance(1.0);
        draw();
    };
    click("Gone", PointerButton::Primary);  // no card, still takes clicks
    click("Group", PointerButton::Primary);
    EXPECT_TRUE(state.expanded_groups.contains("favourites/g"));
    EXPECT_TRUE(h.painted_rect("Inner"));
    click("Readme", PointerButton::Secondary);
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(std::get<sidebar_action::SectionItemClicked>(actions[0]).item, "gone");
    EXPECT_EQ(std::get<sidebar_action::SectionItemClicked>(actions[1]).item, "g");
    EXPECT_EQ(std::get<sidebar_action::SectionItemMenu>(actions[2]).item, "r");
}

TEST_F(ItemSectionTest, DropOnTheSectionTakesATreeNote) {
    draw();
    // Drag the note "alpha"... the tree has "readme" at the top level; drag data.csv first: the
    // section takes notes only.
    auto drag_to = [&](std::string_view from, ImVec2 to) {
        const ImVec2 p = h.painted_rect(from)->GetCenter();
        h.pointer_move(p);
        draw();
        h.pointer_press(p);
        draw();
        h.pointer_move({p.x + 12, p.y});
        draw();
        h.pointer_move(to);
        draw();
        draw();
        h.pointer_release(to);
        draw();
        h.advance(1.0);
        draw();
    };
    const ImVec2 heading = h.painted_rect("FAVOURITES")->GetCenter();
    drag_to("data.csv", heading);
    EXPECT_TRUE(actions.empty());
    drag_to("readme", heading);
    ASSERT_EQ(actions.size(), 1u);
    const auto& drop = std::get<sidebar_action::DropOnSection>(actions[0]);
    EXPECT_EQ(drop.section, "favourites");
    EXPECT_FALSE(drop.item);
    EXPECT_EQ(std::get<commands::DraggedTreeItem>(drop.dragged).path, path("readme.md"));

    // Over a row, the row's own target decides: the lower half of "Readme" is after it.
    actions.clear();
    const ImRect readme = *h.painted_rect("Readme");
    drag_to("readme", {readme.GetCenter().x, readme.GetCenter().y + 8});
    ASSERT_EQ(actions.size(), 1u);
    const auto& after = std::get<sidebar_action::DropOnSection>(actions[0]);
    ASSERT_TRUE(after.item);
    EXPECT_EQ(after.item->item, "r");
    EXPECT_EQ(after.item->position, ItemDropPosition::After);
}

TEST(SidebarDrop, TreeFilesStaySectionItemFilesAreTaken) {
    Harness h;
    h.frame([&] {
        EXPECT_FALSE(take_sidebar_drop());
        set_sidebar_drag_payload(FileDrag{"[[a]]", "a.md", false});
        EXPECT_EQ(take_sidebar_drop()->link, "[[a]]");
        EXPECT_TRUE(take_sidebar_drop());  // still there for the sidebar's own drop handling
        set_sidebar_drag_payload(SectionItemDrag{"favourites", "r", FileDrag{"[[r]]", "r.md", false}});
        EXPECT_EQ(take_sidebar_drop()->vault_path, "r.md");
        EXPECT_FALSE(take_sidebar_drop());
        EXPECT_EQ(sidebar_drag_payload(), nullptr);
        set_sidebar_drag_payload(SectionItemDrag{"mine", "x", std::nullopt});
        EXPECT_FALSE(take_sidebar_drop());
        EXPECT_NE(sidebar_drag_payload(), nullptr);
        set_sidebar_drag_payload(FolderDrag{"/v/f"});
        EXPECT_FALSE(take_sidebar_drop());
        EXPECT_EQ(dragged_tree_item(std::filesystem::path("/v")), "/v/f");
    });
}

}  // namespace
}  // namespace tavrik
