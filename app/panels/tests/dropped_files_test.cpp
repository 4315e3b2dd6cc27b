// Board card sizes and the sidebar drop message.
#include "app/panels/dropped_files.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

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

}  // namespace
}  // namespace tavrik
