// The rows the palette's pickers are made of.
#include "app/notes/note_ops/picker_rows.h"

#include <gtest/gtest.h>

#include <map>

namespace tavrik {
namespace {

namespace fs = std::filesystem;

struct Row {
    std::string key, title, subtitle;
    bool in_use = false;
    friend bool operator==(const Row&, const Row&) = default;
};

std::vector<Row> shown(const std::vector<PickerItem>& items) {
    std::vector<Row> out;
    for (const PickerItem& i : items) out.push_back({i.key, i.title, i.subtitle, i.in_use});
    return out;
}

TEST(PickerRows, FilesShowTheirNameAndTheirFolderInsideTheVault) {
    const std::vector<fs::path> files = {"/v/top.png", "/v/Media/2024/a.b.png", "/elsewhere/x.png", "/v/Media/..",
                                         "/v/.hidden", "/v/a\xff.png"};
    const std::vector<Row> unused = {{"0", "top.png", ""},       {"1", "a.b.png", "Media/2024"}, {"2", "x.png", ""},
                                     {"3", "", "Media"},         {"4", ".hidden", ""},           {"5", "a\xef\xbf\xbd.png", ""}};
    EXPECT_EQ(shown(unused_attachment_rows(files, fs::path("/v"))), unused);
    const std::vector<Row> merge = {{"0", "top", ""},    {"1", "a.b", "Media/2024"}, {"2", "x", ""},
                                    {"3", "", "Media"},  {"4", ".hidden", ""},        {"5", "a\xef\xbf\xbd", ""}};
    EXPECT_EQ(shown(merge_rows(files, fs::path("/v"))), merge);
    // Without a vault no folder is known.
    EXPECT_EQ(shown(unused_attachment_rows({"/v/Media/a.png"}, std::nullopt)), (std::vector<Row>{{"0", "a.png", ""}}));
    EXPECT_TRUE(merge_rows({}, fs::path("/v")).empty());
}

TEST(PickerRows, TemplatesShowTheirFoldersAndTheFolderTheyStartNotesIn) {
    const std::map<fs::path, std::string> texts = {
        {"/v/Templates/Meetings/Weekly.md", "---\ntemplate-for: \"/Journal/Daily/\"\n---\nBody\n"},
        {"/v/Templates/Plain.md", "Just text\n"},
        {"/v/Templates/A/B/Deep.md", "---\ntemplate-for: Work\n---\n"},
        {"/v/Templates/Named.md", "---\ntemplate-for: ''\n---\n"},
    };
    const TemplateText read = [&](const fs::path& p) -> std::optional<std::string> {
        auto it = texts.find(p);
        return it == texts.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    const std::vector<fs::path> templates = {"/v/Templates/Meetings/Weekly.md", "/v/Templates/Plain.md",
                                             "/v/Templates/A/B/Deep.md", "/v/Templates/Named.md",
                                             "/v/Templates/Gone/Unread.md"};
    const std::vector<Row> expected = {
        {"/v/Templates/Meetings/Weekly.md", "Weekly", "Meetings \u00b7 for Journal/Daily"},
        {"/v/Templates/Plain.md", "Plain", ""},
        {"/v/Templates/A/B/Deep.md", "Deep", "A \u203a B \u00b7 for Work"},
        {"/v/Templates/Named.md", "Named", ""},
        // A template that can't be read still has its row, without the folder it names.
        {"/v/Templates/Gone/Unread.md", "Unread", "Gone"},
    };
    EXPECT_EQ(shown(template_rows(templates, "/v/Templates", read)), expected);
}

TEST(PickerRows, DeletedItemsShowWhereTheyWereAndWhen) {
    const std::uint64_t now = 1'700'000'000;
    const std::vector<TrashItem> trash = {
        {"t1", "Plan.md", now},
        {"t2", "Work/Old/Notes.md", now - 90'000},
        {"t3", "Work/", now - 120},
        {"t4", "Later.md", now + 50},
    };
    const std::vector<Row> expected = {
        {"t1", "Plan.md", "The vault \u00b7 just now"},
        {"t2", "Notes.md", "Work/Old \u00b7 yesterday"},
        {"t3", "", "Work \u00b7 2 minutes ago"},
        {"t4", "Later.md", "The vault \u00b7 just now"},
    };
    EXPECT_EQ(shown(deleted_rows(trash, now)), expected);
}

TEST(PickerRows, IconPacksSayWhereTheyComeFrom) {
    const std::vector<IconPackOption> packs = {
        {"builtin", "Anything"}, {"my-icons", "Mine"}, {"ann.tools/line", "Line"}, {"bare", ""}};
    const std::vector<Row> expected = {
        {"builtin", "Anything", "tavrik's own"},
        {"my-icons", "Mine", "icons/my-icons", true},
        {"ann.tools/line", "Line", "From a plugin"},
        {"bare", "bare", "icons/bare"},
    };
    EXPECT_EQ(shown(icon_pack_rows(packs, "my-icons")), expected);
}

}  // namespace
}  // namespace tavrik
