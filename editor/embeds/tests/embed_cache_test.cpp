#include <gtest/gtest.h>

#include <fstream>

#include "editor/embeds/embed_cache.h"
#include "fs/disk_fs.h"
#include "fs/mem_fs.h"
#include "shared/private_temp_dir.h"

namespace tavrik {
namespace {

namespace fsys = std::filesystem;

struct TempVault {
    fsys::path base;  // holds the vault and files beside it
    fsys::path root;
    TempVault() {
        auto dir = private_temp_dir("tavrik-embeds");
        EXPECT_TRUE(dir.ok());
        base = *dir;
        root = base / "vault";
        fsys::create_directories(root);
    }
    ~TempVault() { fsys::remove_all(base); }
    fsys::path write(const fsys::path& rel, std::string_view text) const {
        const fsys::path p = base / rel;
        fsys::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
};

// A cache whose clock the test moves.
struct Clocked {
    EmbedCache cache;
    EmbedInstant now = EmbedInstant(std::chrono::hours(1));
    Clocked() {
        cache.clock = [this] { return now; };
    }
    void advance(std::chrono::milliseconds ms) { now += ms; }
};

TEST(EmbedCache, OnlyFilesInsideTheVaultAreRead) {
    TempVault v;
    DiskFs fs(v.root);
    const auto inside = v.write("vault/a.md", "# A\ntext\n");
    const auto outside = v.write("secret.txt", "private key");
    fsys::create_directory_symlink(v.base, v.root / "escape");
    Clocked c;
    EXPECT_TRUE(load_embed(c.cache, fs, inside, {}));
    EXPECT_FALSE(load_embed(c.cache, fs, outside, {}));
    EXPECT_FALSE(load_embed(c.cache, fs, v.root / ".." / "secret.txt", {}));
    // A path that reads from disk (it has no vault path) is judged with its links resolved:
    // through a link inside the vault that leads out of it, nothing is read.
    EXPECT_FALSE(load_embed(c.cache, fs, v.root / "escape" / "x" / ".." / "secret.txt", {}));
    EXPECT_FALSE(read_embed_text(fs, "/etc/hostname"));
    EXPECT_FALSE(embedded_file_size(c.cache, fs, outside));
    EXPECT_FALSE(embedded_file_size(c.cache, fs, v.root / "escape" / "x" / ".." / "secret.txt"));
    EXPECT_EQ(embedded_file_size(c.cache, fs, inside), 9u);
    // A hidden folder has no vault path but lies inside: read from disk.
    const auto hidden = v.write("vault/.hidden/b.md", "hidden");
    EXPECT_EQ(read_embed_text(fs, hidden), "hidden");
    EXPECT_TRUE(inside_vault_root(v.root, v.root / "x" / ".." / "a.md"));
    EXPECT_FALSE(inside_vault_root(v.root, v.root));
    EXPECT_FALSE(inside_vault_root(v.root, v.base / "vault2" / "a.md"));
}

TEST(EmbedCache, ProbesAtMostOnceASecondAndSeesNewFiles) {
    TempVault v;
    DiskFs fs(v.root);
    Clocked c;
    const fsys::path note = v.root / "later.md";
    EXPECT_FALSE(load_embed(c.cache, fs, note, {}));
    v.write("vault/later.md", "now here");
    c.advance(std::chrono::milliseconds(500));
    EXPECT_FALSE(load_embed(c.cache, fs, note, {}));  // not probed yet
    c.advance(std::chrono::milliseconds(600));
    const auto doc = load_embed(c.cache, fs, note, {});
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->text.to_string(), "now here");
    c.advance(std::chrono::seconds(2));
    EXPECT_EQ(load_embed(c.cache, fs, note, {}), doc);  // unchanged file: same document
}

TEST(EmbedCache, VaultNotOnDiskRereadsOnlyAfterInvalidate) {
    MemFs fs("/mem");
    ASSERT_TRUE(fs.write("n.md", "one").ok());
    Clocked c;
    const fsys::path note = "/mem/n.md";
    EXPECT_EQ(load_embed(c.cache, fs, note, {})->text.to_string(), "one");
    ASSERT_TRUE(fs.write("n.md", "two").ok());
    c.advance(std::chrono::seconds(5));
    EXPECT_EQ(load_embed(c.cache, fs, note, {})->text.to_string(), "one");
    invalidate_embeds(c.cache, note);
    EXPECT_EQ(load_embed(c.cache, fs, note, {})->text.to_string(), "two");
}

TEST(EmbedCache, CodeListingsAreCutAtACharacter) {
    struct Case {
        std::string text;
        std::size_t kept;
        std::size_t lines;
    };
    const Case cases[] = {
        {std::string(65'536, 'a'), 65'536, 1},
        {std::string(65'535, 'a') + "\xc3\xa9", 65'535, 1},  // é starts at byte 65,536
        {"", 0, 1},
        {"a\nb\n", 4, 3},
    };
    for (const auto& c : cases) {
        const EmbedContent doc = code_listing_content(c.text, "rs");
        EXPECT_EQ(doc.text.len_bytes().value, c.kept);
        EXPECT_EQ(doc.lines.size(), c.lines);
        EXPECT_EQ(doc.lines[0].kind, LineKind::Code);
        EXPECT_EQ(doc.language, "rs");
    }
    TempVault v;
    DiskFs fs(v.root);
    Clocked c;
    const auto file = v.write("vault/src/main.rs", "fn main() {}\n");
    const auto doc = load_embed(c.cache, fs, file, {});
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->language, "rs");
    const auto note = v.write("vault/n.md", "# T\n");
    EXPECT_FALSE(load_embed(c.cache, fs, note, {})->language);
}

TEST(EmbedCache, SectionsTable) {
    const EmbedContent doc = embed_content_from_text(
        "---\ntitle: x\n---\n\n## Plan ##\ntext\n### Sub\nmore\n## Next\nend\n# Top\nlast\n## Plan\n", {});
    struct Case {
        std::optional<std::string> heading;
        std::optional<FragmentLines> want;
    };
    const Case cases[] = {
        {std::nullopt, FragmentLines{4, 14}},
        {"plan", FragmentLines{4, 8}},
        {"  PLAN ", FragmentLines{4, 8}},
        {"## plan", std::nullopt},
        {"next", FragmentLines{8, 10}},
        {"top", FragmentLines{10, 14}},
        {"^block", std::nullopt},
        {"missing", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(embed_fragment_lines(doc, c.heading), c.want) << c.heading.value_or("(none)");
        EXPECT_EQ(embed_fragment_lines(doc, c.heading), c.want) << "memo";
    }
    EXPECT_TRUE(doc.sections.contains("#  PLAN "));
    const EmbedContent only = embed_content_from_text("---\na: 1\n---\n\n", {});
    EXPECT_EQ(embed_fragment_lines(only, std::nullopt), (FragmentLines{only.lines.size(), only.lines.size()}));
}

TEST(EmbedCache, BoardsAreNotInThisBuild) {
    TempVault v;
    DiskFs fs(v.root);
    Clocked c;
    const auto board = v.write("vault/b.canvas", "{\"nodes\":[]}");
    EXPECT_FALSE(embed_board(c.cache, fs, board));
    EXPECT_EQ(NoBoardReader().read_board("{}").error(), "boards aren't in this build");
    // A card's document is kept with its board's entry until the board changes.
    const auto first = embed_text_content(c.cache, board, "c1", "one", {});
    EXPECT_EQ(embed_text_content(c.cache, board, "c1", "changed", {}), first);
    invalidate_embeds(c.cache, board);
    EXPECT_NE(embed_text_content(c.cache, board, "c1", "changed", {}), first);  // no entry: fresh
}

TEST(EmbedCache, PruneAfterAMinute) {
    TempVault v;
    DiskFs fs(v.root);
    Clocked c;
    const auto a = v.write("vault/a.md", "a");
    load_embed(c.cache, fs, a, {});
    embedded_file_size(c.cache, fs, a);
    c.advance(std::chrono::milliseconds(59'900));
    prune_embed_cache(c.cache);
    EXPECT_EQ(c.cache.notes.size(), 1u);
    c.advance(std::chrono::milliseconds(100));
    prune_embed_cache(c.cache);
    EXPECT_TRUE(c.cache.notes.empty());
    EXPECT_TRUE(c.cache.sizes.empty());
    // invalidate leaves sizes alone.
    embedded_file_size(c.cache, fs, a);
    invalidate_embeds(c.cache, a);
    EXPECT_EQ(c.cache.sizes.size(), 1u);
}

}  // namespace
}  // namespace tavrik
