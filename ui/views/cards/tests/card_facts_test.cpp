#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "core/vault/vault_index.h"
#include "core/vault/vault_tree.h"
#include "fs/disk_fs.h"
#include "shared/private_temp_dir.h"
#include "ui/views/cards/card_facts.h"
#include "ui/views/cards/card_facts_cache.h"
#include "shared/fault_seam.h"

namespace tavrik {
namespace {

// The facts the cards' worker builds for an item, built in place.
CardFacts build_card_facts(const VaultTreeNode& item, Fs& fs, const VaultIndex& index, double now) {
    return build_card_facts_from(card_facts_request(item, index), fs, now);
}

namespace fsys = std::filesystem;

void write_png(const fsys::path& path, int w, int h) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w * h * 3), 200);
    ASSERT_TRUE(stbi_write_png(path.c_str(), w, h, 3, pixels.data(), w * 3));
}

// The fixture vault copied into a private folder, with two pictures and a folder of 2,500
// files added, and the notes indexed.
class CardFactsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = private_temp_dir("card-facts");
        ASSERT_TRUE(made.ok());
        root = *made;
        fsys::copy(fsys::absolute(std::string(TAVRIK_TEST_DATA) + "/vault"), root, fsys::copy_options::recursive);
        write_png(root / "Projects/wide.png", 400, 200);
        write_png(root / "Projects/tall.png", 100, 200);
        fsys::create_directories(root / "Big");
        for (int i = 0; i < 2500; ++i) std::ofstream(root / "Big" / ("n" + std::to_string(10000 + i) + ".md")) << "x";
        fs = std::make_shared<DiskFs>(root);
        tree = read_vault_tree(*fs);
        for (const char* note : {"Projects/Projects.md", "Projects/alpha.md", "Projects/beta.md",
                                 "Projects/sub/gamma.md"}) {
            std::ifstream in(root / note);
            std::string text((std::istreambuf_iterator<char>(in)), {});
            update_note_entry(index, root / note, text);
        }
        // Known times, newest last.
        const auto base = fsys::file_time_type::clock::now() - std::chrono::hours(48);
        int step = 0;
        for (const char* note : {"Projects/sub/gamma.md", "Projects/Projects.md", "Projects/beta.md", "Projects/alpha.md"})
            fsys::last_write_time(root / note, base + std::chrono::minutes(10 * ++step));
    }
    void TearDown() override { fsys::remove_all(root); }
    const VaultTreeNode& node(const char* vault_path) {
        const VaultTreeNode* found = find_tree_node(tree.nodes, root / vault_path);
        EXPECT_NE(found, nullptr) << vault_path;
        return *found;
    }

    fsys::path root;
    std::shared_ptr<DiskFs> fs;
    VaultTree tree;
    VaultIndex index;
};

TEST_F(CardFactsTest, FolderSummary) {
    CardFacts facts = build_card_facts(node("Projects"), *fs, index, 5.0);
    ASSERT_TRUE(facts.folder);
    const FolderSummary& s = *facts.folder;
    EXPECT_EQ(s.notes, 4u);
    EXPECT_EQ(s.folders, 1u);
    EXPECT_EQ(s.files, 3u);  // table.csv and the two pictures
    ASSERT_EQ(s.recent.size(), 3u);
    EXPECT_EQ(s.recent[0].path, root / "Projects/alpha.md");
    EXPECT_EQ(s.recent[1].path, root / "Projects/beta.md");
    EXPECT_EQ(s.recent[2].path, root / "Projects/Projects.md");
    EXPECT_GT(s.recent[0].modified, s.recent[1].modified);
    // "Work" is met first and counted with "work" from the other note.
    ASSERT_GE(s.tags.size(), 3u);
    EXPECT_EQ(s.tags[0], (TagCount{"Work", 2}));
    EXPECT_EQ(s.tags[1], (TagCount{"home", 2}));
    EXPECT_EQ(s.tags[2], (TagCount{"work/alpha", 1}));
    EXPECT_EQ(facts.description, "Hello world");
    EXPECT_EQ(facts.made_at, 5.0);
}

TEST_F(CardFactsTest, FolderNoteWithoutClosingMarkerGivesNoDescription) {
    CardFacts facts = build_card_facts(node("Hidden"), *fs, index, 0.0);
    ASSERT_TRUE(facts.folder);
    EXPECT_EQ(facts.description, std::nullopt);
}

// The card counts every note of a large folder; only the walk for times and tags stops early.
TEST_F(CardFactsTest, ALargeFolderCountsAllItsNotesAndWalksTheFirst2000) {
    CardFacts facts = build_card_facts(node("Big"), *fs, index, 0.0);
    ASSERT_TRUE(facts.folder);
    EXPECT_EQ(facts.folder->notes, 2500u);
    EXPECT_EQ(facts.folder->files, 0u);
    EXPECT_EQ(facts.folder->recent.size(), card_recent_limit);
    // The worker's copy of the item holds no more than the walk visits.
    CardFactsRequest request = card_facts_request(node("Big"), index);
    EXPECT_EQ(request.item.children->size(), 2000u);
}

TEST_F(CardFactsTest, FilesNotesAndPictures) {
    CardFacts note = build_card_facts(node("Projects/alpha.md"), *fs, index, 0.0);
    EXPECT_TRUE(note.read);
    ASSERT_TRUE(note.note);
    EXPECT_EQ(note.note->words, 6u);
    EXPECT_EQ(note.size, fsys::file_size(root / "Projects/alpha.md"));
    EXPECT_TRUE(note.modified);

    CardFacts wide = build_card_facts(node("Projects/wide.png"), *fs, index, 0.0);
    EXPECT_EQ(wide.dimensions, std::make_pair(400u, 200u));
    CardFacts tall = build_card_facts(node("Projects/tall.png"), *fs, index, 0.0);
    EXPECT_EQ(tall.dimensions, std::make_pair(100u, 200u));
    CardFacts csv = build_card_facts(node("Projects/table.csv"), *fs, index, 0.0);
    EXPECT_TRUE(csv.read);
    EXPECT_EQ(csv.dimensions, std::nullopt);

    VaultTreeNode gone{"gone", root / "gone.md", std::nullopt};
    EXPECT_FALSE(build_card_facts(gone, *fs, index, 0.0).read);
}

TEST(PictureDimensions, FromHeaderBytesOnly) {
    // A PNG signature and IHDR alone give the size; junk gives none.
    const unsigned char png[] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                 0, 0, 0x01, 0x2c, 0, 0, 0, 0x64, 8, 2, 0, 0, 0};
    EXPECT_EQ(picture_dimensions(std::string_view(reinterpret_cast<const char*>(png), sizeof png)),
              std::make_pair(300u, 100u));
    EXPECT_EQ(picture_dimensions("not a picture"), std::nullopt);
    EXPECT_EQ(picture_dimensions(""), std::nullopt);
}

TEST_F(CardFactsTest, CacheBuildsOnTheWorkerAndRefreshesEveryTenSeconds) {
    std::atomic<int> wakes{0};
    CardFactsCache cache([&] { ++wakes; });
    const VaultTreeNode& folder = node("Projects");
    // The first ask only starts the build: the card shows its header.
    EXPECT_EQ(cache.facts_for(folder, tree.changes, fs, index, 0.0), nullptr);
    cache.wait_idle();
    EXPECT_EQ(wakes.load(), 1);
    // Hovering for 25 seconds, a frame every half second.
    for (double t = 0.0; t <= 25.0; t += 0.5) {
        const CardFacts* facts = cache.facts_for(folder, tree.changes, fs, index, t);
        ASSERT_NE(facts, nullptr) << t;
        EXPECT_EQ(facts->description, "Hello world");
        cache.wait_idle();
    }
    EXPECT_EQ(cache.builds_started(), 3u);
    // Another item starts its own build; its card waits for it.
    EXPECT_EQ(cache.facts_for(node("Hidden"), tree.changes, fs, index, 26.0), nullptr);
    cache.wait_idle();
    ASSERT_NE(cache.facts_for(node("Hidden"), tree.changes, fs, index, 26.5), nullptr);
    EXPECT_EQ(cache.builds_started(), 4u);
}

// No thread for the builds, or no memory for one: the card says it couldn't read the item and
// the window goes on.
TEST_F(CardFactsTest, NoThreadOrNoMemoryGivesAnUnreadCard) {
    for (const Fault fault : {Fault::no_thread, Fault::out_of_memory}) {
        CardFactsCache cache;
        arm_fault(FaultSite::card_facts, fault);
        (void)cache.facts_for(node("Projects"), tree.changes, fs, index, 0.0);
        cache.wait_idle();
        disarm_faults();
        const CardFacts* facts = cache.facts_for(node("Projects"), tree.changes, fs, index, 0.5);
        ASSERT_NE(facts, nullptr) << static_cast<int>(fault);
        EXPECT_FALSE(facts->read) << static_cast<int>(fault);
        EXPECT_FALSE(facts->folder) << static_cast<int>(fault);
    }
}

// A folder's card after files move, are renamed, deleted or made below it and the tree is read
// again, well within the ten seconds the facts are kept otherwise; the same tree keeps them.
TEST_F(CardFactsTest, CacheRebuildsAtOnceWhenTheEntriesBelowTheItemChange) {
    CardFactsCache cache;
    double now = 0.0;
    auto card = [&]() -> const FolderSummary& {
        (void)cache.facts_for(node("Projects"), tree.changes, fs, index, now);
        cache.wait_idle();
        const CardFacts* facts = cache.facts_for(node("Projects"), tree.changes, fs, index, now += 0.5);
        EXPECT_NE(facts, nullptr);
        static const FolderSummary none;
        return facts && facts->folder ? *facts->folder : none;
    };
    EXPECT_EQ(card().notes, 4u);
    EXPECT_EQ(cache.builds_started(), 1u);

    struct Step {
        const char* name;
        std::function<void()> change;
        std::uint64_t notes, files;
        const char* most_recent;
    };
    const Step steps[] = {
        {"unchanged", nullptr, 4, 3, "Projects/alpha.md"},
        {"a note moved in", [&] { fsys::rename(root / "Hidden/inside.md", root / "Projects/inside.md"); }, 5, 3,
         "Projects/inside.md"},
        {"a note renamed", [&] { fsys::rename(root / "Projects/inside.md", root / "Projects/outside.md"); }, 5, 3,
         "Projects/outside.md"},
        {"a file deleted", [&] { fsys::remove(root / "Projects/table.csv"); }, 5, 2, "Projects/outside.md"},
        {"a note made in a sub-folder", [&] { std::ofstream(root / "Projects/sub/new.md") << "new"; }, 6, 2,
         "Projects/sub/new.md"},
    };
    std::size_t builds = 1;
    for (const Step& step : steps) {
        if (step.change) {
            step.change();
            tree = read_vault_tree(*fs);
            ++builds;
        }
        const FolderSummary& summary = card();
        EXPECT_EQ(cache.builds_started(), builds) << step.name;
        EXPECT_EQ(summary.notes, step.notes) << step.name;
        EXPECT_EQ(summary.folders, 1u) << step.name;
        EXPECT_EQ(summary.files, step.files) << step.name;
        ASSERT_FALSE(summary.recent.empty()) << step.name;
        EXPECT_EQ(summary.recent[0].path, root / step.most_recent) << step.name;
    }
    EXPECT_LT(now, card_facts_lifetime);
}

}  // namespace
}  // namespace tavrik
