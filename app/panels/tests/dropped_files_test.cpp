// Plugin packages among dropped files, board card sizes, the sidebar drop message, and pasted
// lists of paths, which wait for the user's yes.
#include "app/panels/dropped_files.h"

#include <gtest/gtest.h>

#include "app/documents/tests/temp_vault.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

TEST(DroppedFiles, PluginPackagesGoToTheReview) {
    auto [packages, rest] = split_plugin_packages({"/d/a.tavrik-plugin", "/d/b.md", "/d/..", "/d/c.TAVRIK-PLUGIN",
                                                   "/d/x.tavrik-plugin.zip", "/d/.tavrik-plugin"});
    EXPECT_EQ(packages, (std::vector<stdfs::path>{"/d/a.tavrik-plugin", "/d/.tavrik-plugin"}));
    EXPECT_EQ(rest.size(), 4u);
}

TEST(DroppedFiles, CardSizes) {
    struct Case {
        const char* file;
        std::optional<std::pair<int, int>> size;
        CardSize card;
    };
    const Case cases[] = {
        {"a.md", std::nullopt, {400, 400}},
        {"p.png", std::make_pair(1000, 100), {360, 60}},
        {"p.png", std::make_pair(100, 1000), {360, 900}},
        {"p.jpg", std::make_pair(800, 600), {360, 270}},
        {"p.png", std::make_pair(0, 100), {360, 270}},
        {"p.png", std::nullopt, {360, 270}},
        {"doc.pdf", std::nullopt, {320, 100}},
    };
    for (const Case& c : cases) EXPECT_EQ(dropped_card_size(c.file, c.size), c.card) << c.file;
}

TEST(DroppedFiles, AddedToAFolderMessage) {
    const stdfs::path root = "/v";
    EXPECT_EQ(added_to_folder_text({"/v/Projects.old/a.png", "/v/Projects.old/b.png"}, "/v/Projects.old", root),
              "Added 2 files to \u201cProjects\u201d");
    EXPECT_EQ(added_to_folder_text({"/v/a.png"}, "/v/", root), "Added \u201ca.png\u201d to the vault");
    EXPECT_EQ(added_to_folder_text({"/v/.hidden/a.png"}, "/v/.hidden", root), "Added \u201ca.png\u201d to \u201c.hidden\u201d");
}

TEST(DroppedFiles, APastedListOfPathsWaitsForAYes) {
    testing_app::TempVault v("tavrik-paste");
    const stdfs::path a = v.note("outside/a b.txt", "A");
    const stdfs::path c = v.note("outside/c.png", "C");
    ask_to_add_pasted_files(v.app, {a, c}, 0);
    EXPECT_EQ(v.app.status.text, "Copy \u201ca b.txt\u201d, \u201cc.png\u201d into the vault?");
    EXPECT_TRUE(answer_pasted_files(v.app, false).empty());
    EXPECT_TRUE(answer_pasted_files(v.app, true).empty());  // forgotten after a no
    ask_to_add_pasted_files(v.app, {a}, 0);
    EXPECT_EQ(answer_pasted_files(v.app, true), std::vector<stdfs::path>{a});
    EXPECT_EQ(pasted_files_question({"/1", "/2", "/3", "/4", "/5"}),
              "Copy \u201c1\u201d, \u201c2\u201d, \u201c3\u201d, and 2 more into the vault?");
}

}  // namespace
}  // namespace tavrik
