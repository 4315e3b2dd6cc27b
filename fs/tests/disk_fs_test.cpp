#include "fs/atomic_write.h"
#include "fs/disk_file.h"
#include "fs/disk_fs.h"

#include <gtest/gtest.h>

#include "fs/tests/fs_test_util.h"
#include "shared/tests/bounded_child.h"
#include "shared/tests/outside_tools.h"
#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <thread>

#include "fs/confined_write.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

class DiskFsTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = testing_fs::make_temp_dir("tavrik-disk-fs");
        ASSERT_FALSE(base_.empty());
        root_ = base_ / "vault";
        outside_ = base_ / "outside";
        stdfs::create_directories(root_);
        stdfs::create_directories(outside_);
        fs_ = std::make_unique<DiskFs>(root_);
    }
    void TearDown() override { stdfs::remove_all(base_); }

    static std::string slurp(const stdfs::path& p) { return testing_fs::read_whole_file(p); }
    static void put(const stdfs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }

    // Files to read: plain, empty, long, in a folder, a link inside, a link out, a pipe.
    void plant_reads() {
        put(root_ / "a.md", "alpha beta");
        put(root_ / "empty.md", "");
        stdfs::create_directories(root_ / "sub");
        put(root_ / "sub/long.md", std::string(70000, 'x') + "end");
        stdfs::create_symlink(root_ / "a.md", root_ / "inside.md");
        put(outside_ / "secret.md", "secret");
        stdfs::create_symlink(outside_ / "secret.md", root_ / "out.md");
        ASSERT_EQ(::mkfifo((root_ / "pipe.md").c_str(), 0644), 0);
    }

    stdfs::path base_, root_, outside_;
    std::unique_ptr<DiskFs> fs_;
};

// Every name in the folder that a write may leave behind: hidden names holding "tavrik-tmp".
std::vector<std::string> temporaries_in(const stdfs::path& folder) {
    std::vector<std::string> out;
    for (const auto& entry : stdfs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with('.') && name.find("tavrik-tmp") != std::string::npos) out.push_back(name);
    }
    return out;
}

TEST_F(DiskFsTest, WriteMakesFoldersAndLeavesNoTemporaryFile) {
    ASSERT_TRUE(fs_->write("notes/a/b.md", "hello"));
    EXPECT_EQ(slurp(root_ / "notes/a/b.md"), "hello");
    EXPECT_EQ(temporaries_in(root_ / "notes/a"), std::vector<std::string>{});
    ASSERT_TRUE(fs_->write("notes/a/b.md", "again"));
    EXPECT_EQ(slurp(root_ / "notes/a/b.md"), "again");
    EXPECT_EQ(temporaries_in(root_ / "notes/a"), std::vector<std::string>{});
    EXPECT_EQ(fs_->read("notes/a/b.md").value(), "again");

    // A failed write leaves the target as it was and no temporary file.
    stdfs::create_directories(root_ / "dir.md");
    ASSERT_FALSE(fs_->write("dir.md", "over a folder"));
    EXPECT_TRUE(stdfs::is_directory(root_ / "dir.md"));
    EXPECT_EQ(temporaries_in(root_), std::vector<std::string>{});
}

// A write that fails before its rename is told by the folder it was written in: the temporary
// file's name would mean nothing to the person reading the message.
TEST_F(DiskFsTest, AFailedWriteNamesTheFolderNotItsTemporaryFile) {
    const stdfs::path folder = root_ / "gone";
    auto written = atomic_write(folder / "Target.md", "text");
    ASSERT_FALSE(written);
    const std::string message = written.error();
    EXPECT_NE(message.find(folder.string()), std::string::npos) << message;
    EXPECT_EQ(message.find("tavrik-tmp"), std::string::npos) << message;

    // The rename's failure names the target.
    stdfs::create_directories(root_ / "dir.md" / "inside");
    auto over = atomic_write(root_ / "dir.md", "over a folder");
    ASSERT_FALSE(over);
    EXPECT_NE(over.error().find((root_ / "dir.md").string()), std::string::npos) << over.error();
    EXPECT_EQ(over.error().find("tavrik-tmp"), std::string::npos) << over.error();
}

TEST_F(DiskFsTest, WriteKeepsPermissionsAndFollowsNoteLinksInsideTheVault) {
    put(root_ / "private.md", "old");
    ::chmod((root_ / "private.md").c_str(), 0600);
    ASSERT_TRUE(fs_->write("private.md", "new"));
    struct stat st;
    ASSERT_EQ(::stat((root_ / "private.md").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A file made read-only is left as it is, through a link too and for the superuser as well:
    // the write's rename would replace it whatever its mode.
    put(root_ / "kept.md", "old");
    ::chmod((root_ / "kept.md").c_str(), 0444);
    stdfs::create_symlink("kept.md", root_ / "kept-link.md");
    for (const char* path : {"kept.md", "kept-link.md"}) {
        const FsResult<void> refused = fs_->write(path, "new");
        ASSERT_FALSE(refused) << path;
        EXPECT_NE(refused.error().find("ermission denied"), std::string::npos) << refused.error();
    }
    EXPECT_EQ(slurp(root_ / "kept.md"), "old");
    EXPECT_FALSE(write_file_atomic(root_ / "kept.md", "new"));
    ::chmod((root_ / "kept.md").c_str(), 0644);
    EXPECT_TRUE(fs_->write("kept.md", "new"));

    put(root_ / "real.md", "before");
    stdfs::create_symlink(root_ / "real.md", root_ / "linked.md");
    stdfs::create_symlink("real.md", root_ / "relative.md");
    EXPECT_EQ(*fs_->read("linked.md"), "before");
    EXPECT_EQ(*fs_->read("relative.md"), "before");
    ASSERT_TRUE(fs_->write("linked.md", "after"));
    EXPECT_TRUE(stdfs::is_symlink(root_ / "linked.md"));
    EXPECT_EQ(slurp(root_ / "real.md"), "after");

    // A link out of the vault, at the target or on the way, is neither read nor written.
    put(outside_ / "elsewhere.md", "before");
    stdfs::create_symlink(outside_ / "elsewhere.md", root_ / "out.md");
    stdfs::create_symlink(outside_, root_ / "out-folder");
    for (const char* path : {"out.md", "out-folder/elsewhere.md", "out-folder/new.md"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(fs_->write(path, "after"));
        EXPECT_FALSE(fs_->append(path, "after"));
        EXPECT_FALSE(fs_->read(path));
        EXPECT_FALSE(fs_->open_read(path));
    }
    EXPECT_EQ(slurp(outside_ / "elsewhere.md"), "before");
    EXPECT_FALSE(stdfs::exists(outside_ / "new.md"));

    // The configuration home follows a user's links wherever they lead.
    DiskFs home(root_, OutsideLinks::followed);
    EXPECT_EQ(*home.read("out.md"), "before");
    ASSERT_TRUE(home.write("out.md", "after"));
    EXPECT_EQ(slurp(outside_ / "elsewhere.md"), "after");
    EXPECT_TRUE(stdfs::is_symlink(root_ / "out.md"));
}

TEST_F(DiskFsTest, PathsThatClimbOutAreRefused) {
    for (const char* path : {"../x", "a/../../x", "./x", "a/./b"}) {
        SCOPED_TRACE(path);
        auto written = fs_->write(path, "bad");
        ASSERT_FALSE(written);
        EXPECT_EQ(written.kind(), FsErrorKind::invalid_input);
        EXPECT_FALSE(fs_->create_new(path, "bad"));
        EXPECT_FALSE(fs_->append(path, "bad"));
        EXPECT_FALSE(fs_->read(path));
    }
    EXPECT_FALSE(stdfs::exists(base_ / "x"));
}

// Files a hostile vault can hold: each read ends at once with an error, in little memory.
TEST_F(DiskFsTest, HostileFilesAreRefusedWithoutHangingOrGrowing) {
    ASSERT_EQ(::mkfifo((root_ / "pipe.md").c_str(), 0644), 0);
    stdfs::create_symlink("/dev/zero", root_ / "zero.md");
    stdfs::create_symlink("/dev/zero", root_ / ".tavrik-zero");
    // A sparse file far over the read limit costs no disk.
    {
        int fd = ::open((root_ / "huge.md").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kMaxFileReadBytes) + 1), 0);
        ::close(fd);
    }
    for (const char* path : {"pipe.md", "zero.md", ".tavrik-zero", "huge.md"}) {
        SCOPED_TRACE(path);
        auto end = testing_child::run_bounded(
            [&] {
                DiskFs fs(root_);
                // A stream reads only what is asked of it: a huge file may be opened.
                bool refused = !fs.read(path) && (std::string_view(path) == "huge.md" || !fs.open_read(path));
                bool disk_refused = !read_disk_file(root_ / path);
                return refused && disk_refused ? 0 : 1;
            },
            std::chrono::seconds(10));
        EXPECT_TRUE(end.finished);
        EXPECT_EQ(end.exit_code, 0);
        EXPECT_LT(end.peak_kib, 512u * 1024u);
    }
    auto too_big = read_disk_file(root_ / "huge.md", 1024);
    ASSERT_FALSE(too_big);
    EXPECT_NE(too_big.error().find("is larger than"), std::string::npos);
    auto pipe = fs_->read("pipe.md");
    ASSERT_FALSE(pipe);
    EXPECT_NE(pipe.error().find("isn't a regular file"), std::string::npos);
}

// The read that also gives the metadata: the same bytes as read() and the same metadata as
// metadata(), the buffer's old contents replaced, and the same refusals as read().
TEST_F(DiskFsTest, ReadWithMetaMatchesReadAndMetadata) {
    ASSERT_NO_FATAL_FAILURE(plant_reads());

    std::string bytes = std::string(100, 'o');  // longer than most files: nothing may stay
    for (const char* path : {"a.md", "empty.md", "sub/long.md", "inside.md"}) {
        SCOPED_TRACE(path);
        auto meta = fs_->read_with_meta(path, bytes, kMaxFileReadBytes);
        ASSERT_TRUE(meta) << meta.error();
        EXPECT_EQ(bytes, *fs_->read(path));
        auto expected = fs_->metadata(path);
        ASSERT_TRUE(expected);
        EXPECT_EQ(meta->len, expected->len);
        EXPECT_EQ(meta->len, bytes.size());
        EXPECT_EQ(meta->modified, expected->modified);
        EXPECT_EQ(meta->created, expected->created);
        EXPECT_FALSE(meta->is_dir || meta->offline);
    }

    struct Refused {
        const char* path;
        std::uint64_t max_bytes;
        const char* message;
    };
    const Refused refused[] = {{"a.md", 9, "is larger than"},
                               {"out.md", kMaxFileReadBytes, "out of the vault"},
                               {"pipe.md", kMaxFileReadBytes, "isn't a regular file"},
                               {"sub", kMaxFileReadBytes, ""},
                               {"missing.md", kMaxFileReadBytes, ""},
                               {"../outside/secret.md", kMaxFileReadBytes, ""}};
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.path);
        bytes = "left over";
        auto meta = fs_->read_with_meta(c.path, bytes, c.max_bytes);
        ASSERT_FALSE(meta);
        EXPECT_NE(meta.error().find(c.message), std::string::npos) << meta.error();
        EXPECT_TRUE(bytes.empty());
    }
    EXPECT_EQ(fs_->read_with_meta("a.md", bytes, 10).value().len, 10u);  // the limit itself is read
    EXPECT_EQ(bytes, "alpha beta");
}

// Many files read through one opening of the root: each answer and its bytes are exactly what
// read_with_meta gives for that path alone, with links judged the same way in both link modes,
// refusals in among files read, and the buffer handed on emptied of the file before.
TEST_F(DiskFsTest, ReadEachWithMetaAnswersAsReadWithMetaDoesForEachPath) {
    ASSERT_NO_FATAL_FAILURE(plant_reads());
    stdfs::create_symlink("a.md", root_ / "relative.md");
    stdfs::create_symlink("../outside/secret.md", root_ / "out-relative.md");
    const std::vector<std::string_view> paths = {"a.md",   "missing.md", "empty.md", "out.md",      "sub/long.md",
                                                 "sub",    "inside.md",  "pipe.md",  "relative.md", "../outside/secret.md",
                                                 "/a.md",  "out-relative.md", "a.md"};
    for (const OutsideLinks links : {OutsideLinks::refused, OutsideLinks::followed}) {
        DiskFs fs(root_, links);
        for (const std::uint64_t max_bytes : {kMaxFileReadBytes, std::uint64_t{9}}) {
            std::vector<std::size_t> seen;
            fs.read_each_with_meta(paths, max_bytes, [&](std::size_t i, FsResult<FsMeta> meta, std::string& bytes) {
                SCOPED_TRACE(std::string(paths[i]) + (links == OutsideLinks::followed ? " followed" : " refused"));
                seen.push_back(i);
                std::string alone = "left over";
                const FsResult<FsMeta> expected = fs.read_with_meta(paths[i], alone, max_bytes);
                ASSERT_EQ(meta.ok(), expected.ok()) << (meta ? expected.error() : meta.error());
                EXPECT_EQ(bytes, alone);
                if (meta.ok()) {
                    EXPECT_EQ(meta->len, expected->len);
                    EXPECT_EQ(meta->modified, expected->modified);
                    EXPECT_EQ(meta->created, expected->created);
                } else {
                    EXPECT_EQ(meta.error(), expected.error());
                }
                bytes = std::string(200, 'o');  // what the caller leaves must not reach the next
            });
            std::vector<std::size_t> all(paths.size());
            for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
            EXPECT_EQ(seen, all);
        }
    }
    // A root that is gone answers each path with an error, as a read of each would.
    DiskFs gone(base_ / "no-such-vault");
    std::size_t answered = 0;
    gone.read_each_with_meta(paths, kMaxFileReadBytes, [&](std::size_t, FsResult<FsMeta> meta, std::string& bytes) {
        ++answered;
        EXPECT_FALSE(meta);
        EXPECT_TRUE(bytes.empty());
    });
    EXPECT_EQ(answered, paths.size());
}

// A file that reports a size below what it holds (as files under /proc report 0) is read to
// its end, and still stops at the limit.
TEST_F(DiskFsTest, ReadWithMetaReadsPastAStaleSize) {
    DiskFs fs(root_, OutsideLinks::followed);
    stdfs::create_symlink("/proc/self/cmdline", root_ / "grows.md");
    auto whole = fs.read("grows.md");
    if (!whole || whole->empty()) TAVRIK_MISSING_TOOL("/proc/self/cmdline");
    std::string bytes;
    auto meta = fs.read_with_meta("grows.md", bytes, kMaxFileReadBytes);
    ASSERT_TRUE(meta) << meta.error();
    EXPECT_EQ(meta->len, 0u);
    EXPECT_EQ(bytes, *whole);
    auto limited = fs.read_with_meta("grows.md", bytes, whole->size() - 1);
    ASSERT_FALSE(limited);
    EXPECT_NE(limited.error().find("is larger than"), std::string::npos);
    EXPECT_TRUE(bytes.empty());
}

// A file read in many reads comes back whole, byte for byte.
TEST_F(DiskFsTest, AFileOfManyReadsComesBackWhole) {
    std::string text(300'001, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    ASSERT_TRUE(fs_->write("long.md", text));
    EXPECT_EQ(fs_->read("long.md").value(), text);
    EXPECT_EQ(read_disk_file(root_ / "long.md").value(), text);
}

TEST_F(DiskFsTest, CreateNewAndAppend) {
    ASSERT_TRUE(fs_->create_new("x/new.md", "first"));
    auto again = fs_->create_new("x/new.md", "second");
    ASSERT_FALSE(again);
    EXPECT_EQ(again.kind(), FsErrorKind::already_exists);
    EXPECT_EQ(slurp(root_ / "x/new.md"), "first");

    ASSERT_TRUE(fs_->append("log/l.txt", "a"));
    ASSERT_TRUE(fs_->append("log/l.txt", "b"));
    EXPECT_EQ(slurp(root_ / "log/l.txt"), "ab");

    auto missing = fs_->read("nope.md");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.kind(), FsErrorKind::not_found);
}

TEST_F(DiskFsTest, LinksInListingsMetadataAndRemoval) {
    stdfs::create_directories(outside_ / "folder");
    put(outside_ / "folder/keep.md", "keep");
    stdfs::create_symlink(outside_ / "folder", root_ / "to-folder");
    stdfs::create_symlink(base_ / "missing", root_ / "dangling");
    put(root_ / "plain.md", "p");
    stdfs::create_directories(root_ / "sub");

    auto entries = fs_->list(std::nullopt);
    ASSERT_TRUE(entries);
    std::map<std::string, std::pair<bool, bool>> seen;
    for (const auto& e : *entries) seen[e.name] = {e.is_dir, e.is_link};
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen["to-folder"], std::pair(false, true));
    EXPECT_EQ(seen["dangling"], std::pair(false, true));
    EXPECT_EQ(seen["plain.md"], std::pair(false, false));
    EXPECT_EQ(seen["sub"], std::pair(true, false));

    EXPECT_TRUE(fs_->exists("dangling"));
    EXPECT_FALSE(fs_->metadata("dangling"));
    auto meta = fs_->metadata("plain.md");
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->len, 1u);
    EXPECT_TRUE(meta->modified && meta->created);
    EXPECT_FALSE(meta->offline || meta->is_dir);
    // A link is followed for its metadata only while it stays in the vault.
    auto outside_meta = fs_->metadata("to-folder");
    ASSERT_FALSE(outside_meta);
    EXPECT_NE(outside_meta.error().find("leads out of the vault"), std::string::npos) << outside_meta.error();
    stdfs::create_symlink("sub", root_ / "to-sub");
    EXPECT_TRUE(fs_->metadata("to-sub")->is_dir);
    ASSERT_TRUE(fs_->remove("to-sub"));
    EXPECT_TRUE(stdfs::is_directory(root_ / "sub"));

    ASSERT_TRUE(fs_->remove("to-folder"));
    EXPECT_FALSE(stdfs::exists(root_ / "to-folder"));
    EXPECT_EQ(slurp(outside_ / "folder/keep.md"), "keep");
    ASSERT_TRUE(fs_->write("sub/deep/x.md", "x"));
    ASSERT_TRUE(fs_->remove("sub"));
    EXPECT_FALSE(stdfs::exists(root_ / "sub"));
}

// A folder's entries at once: what metadata() gives each, a link inside the vault followed and
// one out of it refused, a folder whose own path leads out refused for every name, and names
// that are no single name judged as metadata() judges the path they make.
TEST_F(DiskFsTest, MetadataInAFolderIsMetadataOfEach) {
    stdfs::create_directories(root_ / "sub/deeper");
    put(root_ / "sub/a.md", "alpha");
    put(root_ / "sub/b.md", "bee");
    put(root_ / "top.md", "top");
    stdfs::create_symlink(root_ / "sub/a.md", root_ / "sub/inside.md");
    put(outside_ / "secret.md", "secret");
    stdfs::create_symlink(outside_ / "secret.md", root_ / "sub/out.md");
    stdfs::create_symlink(outside_, root_ / "away");
    struct Case {
        std::string folder;
        std::vector<std::string_view> names;
    };
    const Case cases[] = {{"sub", {"a.md", "b.md", "inside.md", "out.md", "missing.md", "deeper", "../top.md", "..",
                                   "deeper/../a.md", ""}},
                          {"", {"top.md", "sub", "sub/a.md"}},
                          {"away", {"secret.md"}},
                          {"missing", {"a.md"}},
                          {"sub/../sub", {"a.md"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::vector<FsResult<FsMeta>> got = fs_->metadata_in(c.folder, c.names);
        ASSERT_EQ(got.size(), c.names.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            const std::string path = c.folder.empty() ? std::string(c.names[i]) : c.folder + "/" + std::string(c.names[i]);
            SCOPED_TRACE(path);
            const FsResult<FsMeta> each = fs_->metadata(path);
            ASSERT_EQ(bool(got[i]), bool(each)) << (got[i] ? std::string() : got[i].error());
            if (!each) {
                EXPECT_EQ(got[i].error(), each.error());
                continue;
            }
            EXPECT_EQ(got[i]->len, each->len);
            EXPECT_EQ(got[i]->modified, each->modified);
            EXPECT_EQ(got[i]->created, each->created);
            EXPECT_EQ(got[i]->is_dir, each->is_dir);
        }
    }
    EXPECT_EQ(fs_->metadata_in("sub", std::vector<std::string_view>{"inside.md"})[0]->len, 5u) << "the link's target";
    EXPECT_FALSE(fs_->metadata_in("away", std::vector<std::string_view>{"secret.md"})[0]);
}

TEST_F(DiskFsTest, FoldersAndRenames) {
    ASSERT_TRUE(fs_->create_dir_all("a/b/c"));
    ASSERT_TRUE(fs_->create_dir_all("a/b/c"));
    EXPECT_FALSE(fs_->create_dir("a/b"));
    EXPECT_FALSE(fs_->create_dir("missing/parent"));
    ASSERT_TRUE(fs_->create_dir("a/d"));
    ASSERT_TRUE(fs_->write("a/x.md", "x"));
    ASSERT_TRUE(fs_->write("y.md", "y"));
    ASSERT_TRUE(fs_->rename("a/x.md", "moved/here/y.md"));
    ASSERT_TRUE(fs_->rename("y.md", "moved/here/y.md"));  // replaces
    EXPECT_EQ(slurp(root_ / "moved/here/y.md"), "y");
    EXPECT_EQ(fs_->rename("gone.md", "z.md").kind(), FsErrorKind::not_found);
    EXPECT_EQ(*fs_->disk_path("a/b"), root_ / "a" / "b");
    auto watch = fs_->watch_spec();
    ASSERT_TRUE(watch);
    EXPECT_EQ(watch->folder, root_);
    EXPECT_TRUE(watch->recursive);
    EXPECT_FALSE(watch->file);
}

// A vault folder not made yet is made by the first write; one that was there and went (moved
// away or deleted while open) is never made again, by a note's save or a state file's, until
// it is back.
TEST_F(DiskFsTest, AVaultFolderThatWentIsNotMadeAgain) {
    DiskFs fresh(base_ / "new vault");
    ASSERT_TRUE(fresh.write(".tavrik/workspace", "w"));
    EXPECT_EQ(slurp(base_ / "new vault/.tavrik/workspace"), "w");

    using Write = std::function<FsResult<void>(DiskFs&)>;
    const std::vector<std::pair<const char*, Write>> writes = {
        {"a note", [](DiskFs& fs) { return fs.write("a.md", "a"); }},
        {"a note in a folder", [](DiskFs& fs) { return fs.write("notes/a.md", "a"); }},
        {"a state file", [](DiskFs& fs) { return fs.write(".tavrik/.gitignore", "*"); }},
        {"a new file", [](DiskFs& fs) { return fs.create_new("b.md", "b"); }},
        {"an appended line", [](DiskFs& fs) { return fs.append(".tavrik/log", "x\n"); }},
        {"folders", [](DiskFs& fs) { return fs.create_dir_all("x/y"); }},
        {"a confined state file", [](DiskFs& fs) { return write_confined(fs, ".tavrik/workspace", "w"); }},
        {"a confined note", [](DiskFs& fs) { return write_confined(fs, "c.md", "c"); }},
        {"a confined line", [](DiskFs& fs) { return append_confined(fs, ".tavrik/log", "x\n"); }},
    };
    for (const auto& [gone_how, make_it_go] : std::vector<std::pair<const char*, std::function<void()>>>{
             {"moved", [&] { stdfs::rename(root_, base_ / "moved"); }},
             {"deleted", [&] { stdfs::remove_all(root_); }}}) {
        DiskFs vault(root_);
        ASSERT_TRUE(vault.write("kept.md", "k"));
        make_it_go();
        for (const auto& [what, write] : writes) {
            FsResult<void> wrote = write(vault);
            ASSERT_FALSE(wrote) << gone_how << ": " << what;
            EXPECT_EQ(wrote.kind(), FsErrorKind::not_found) << what;
            EXPECT_NE(wrote.error().find("is gone"), std::string::npos) << wrote.error();
            EXPECT_FALSE(stdfs::exists(root_)) << gone_how << ": " << what << " made the folder again";
        }
        // Back where it was (a move undone): writes go on.
        stdfs::create_directories(root_);
        EXPECT_TRUE(vault.write("back.md", "b")) << gone_how;
        stdfs::remove_all(base_ / "moved");
    }

    // Made by someone else after the file system was: a listing shows it is there.
    DiskFs early(base_ / "later");
    stdfs::create_directories(base_ / "later");
    ASSERT_TRUE(early.list(std::nullopt));
    stdfs::remove_all(base_ / "later");
    EXPECT_FALSE(early.write(".tavrik/workspace", "w"));
    EXPECT_FALSE(stdfs::exists(base_ / "later"));
}
TEST_F(DiskFsTest, CheckConfinedRefusals) {
    stdfs::create_directories(root_ / "real");
    stdfs::create_symlink(outside_, root_ / "junction");
    put(outside_ / "target.md", "t");
    stdfs::create_symlink(outside_ / "target.md", root_ / "real/link.md");

    struct Case {
        stdfs::path path;
        std::string message;
    };
    const Case cases[] = {
        {base_ / "other/x.md", (base_ / "other/x.md").string() + " isn't inside " + root_.string()},
        {root_ / "junction/b.md", (root_ / "junction").string() + " is a link"},
        {root_ / "real/link.md", (root_ / "real/link.md").string() + " is a link"},
        {root_ / "a/../b.md", (root_ / "a/../b.md").string() + " isn't a plain path"},
        {root_ / "./b.md", (root_ / "./b.md").string() + " isn't a plain path"},
    };
    for (const auto& c : cases) {
        auto r = check_confined(root_, c.path);
        ASSERT_FALSE(r) << c.path;
        EXPECT_EQ(r.error(), c.message);
        EXPECT_EQ(r.kind(), FsErrorKind::other);
    }
    // A check makes nothing; preparing a write makes the folders below a root that is there.
    ASSERT_TRUE(check_confined(root_, root_ / "new/deeper/file.md"));
    EXPECT_FALSE(stdfs::exists(root_ / "new"));
    ASSERT_TRUE(prepare_confined(root_, root_ / "new/deeper/file.md"));
    EXPECT_TRUE(stdfs::is_directory(root_ / "new/deeper"));
    for (const auto& c : cases) EXPECT_FALSE(prepare_confined(root_, c.path)) << c.path;
}

// A vault from elsewhere may carry links inside its state folder; none of them may make a
// state write, rename or removal reach outside the vault.
TEST_F(DiskFsTest, StateFolderLinksCannotLeadOutside) {
    put(outside_ / "victim.txt", "precious");
    stdfs::create_directories(outside_ / "dir");
    put(outside_ / "dir/inside.txt", "precious");

    struct Case {
        const char* name;
        std::function<void(const stdfs::path& root)> plant;
        std::function<FsResult<void>(DiskFs&)> act;
    };
    const Case cases[] = {
        {"state folder is a link",
         [&](const stdfs::path& r) { stdfs::create_symlink(outside_ / "dir", r / ".tavrik"); },
         [](DiskFs& fs) { return fs.write(".tavrik/inside.txt", "overwritten"); }},
        {"sub-folder is a link",
         [&](const stdfs::path& r) {
             stdfs::create_directories(r / ".tavrik");
             stdfs::create_symlink(outside_ / "dir", r / ".tavrik/undo");
         },
         [](DiskFs& fs) { return fs.write(".tavrik/undo/inside.txt", "overwritten"); }},
        {"state file is a link",
         [&](const stdfs::path& r) {
             stdfs::create_directories(r / ".tavrik");
             stdfs::create_symlink(outside_ / "victim.txt", r / ".tavrik/tavrik.tdb");
         },
         [](DiskFs& fs) { return fs.write(".tavrik/tavrik.tdb", "overwritten"); }},
        {"append through a link",
         [&](const stdfs::path& r) { stdfs::create_symlink(outside_ / "dir", r / ".tavrik"); },
         [](DiskFs& fs) { return fs.append(".tavrik/inside.txt", "overwritten"); }},
        {"create through a link",
         [&](const stdfs::path& r) { stdfs::create_symlink(outside_ / "dir", r / ".tavrik"); },
         [](DiskFs& fs) { return fs.create_new(".tavrik/new.txt", "x"); }},
        {"remove through a link",
         [&](const stdfs::path& r) { stdfs::create_symlink(outside_ / "dir", r / ".tavrik"); },
         [](DiskFs& fs) { return fs.remove(".tavrik/inside.txt"); }},
        {"move into a linked trash",
         [&](const stdfs::path& r) {
             stdfs::create_directories(r / ".tavrik");
             stdfs::create_symlink(outside_ / "dir", r / ".tavrik/trash");
             std::ofstream(r / "note.md") << "n";
         },
         [](DiskFs& fs) { return fs.rename("note.md", ".tavrik/trash/note.md"); }},
        {"folder through a link",
         [&](const stdfs::path& r) { stdfs::create_symlink(outside_ / "dir", r / ".tavrik"); },
         [](DiskFs& fs) { return fs.create_dir_all(".tavrik/history/objects"); }},
    };
    int n = 0;
    for (const auto& c : cases) {
        stdfs::path root = base_ / ("v" + std::to_string(n++));
        stdfs::create_directories(root);
        c.plant(root);
        DiskFs fs(root);
        auto r = c.act(fs);
        ASSERT_FALSE(r) << c.name;
        EXPECT_NE(r.error().find(" is a link"), std::string::npos) << c.name << ": " << r.error();
        EXPECT_EQ(slurp(outside_ / "victim.txt"), "precious") << c.name;
        EXPECT_EQ(slurp(outside_ / "dir/inside.txt"), "precious") << c.name;
        EXPECT_EQ(std::distance(stdfs::directory_iterator(outside_ / "dir"), {}), 1) << c.name;
    }

    // A link the state folder holds may itself be removed.
    stdfs::create_directories(root_ / ".tavrik");
    stdfs::create_symlink(outside_ / "victim.txt", root_ / ".tavrik/stray");
    ASSERT_TRUE(fs_->remove(".tavrik/stray"));
    EXPECT_EQ(slurp(outside_ / "victim.txt"), "precious");
}

// Links inside the vault to folders outside it (absolute, relative, and to the vault's own
// parent): no operation goes through one, and none changes or lists anything outside.
TEST_F(DiskFsTest, NoOperationGoesThroughALinkOutOfTheVault) {
    auto plant = [&] {
        stdfs::remove_all(outside_);
        stdfs::create_directories(outside_ / "dir");
        put(outside_ / "victim.txt", "precious");
        put(outside_ / "dir/inside.txt", "precious");
        for (const char* name : {"out", "rel-out", "up", "sub"}) stdfs::remove_all(root_ / name);
        stdfs::create_symlink(outside_, root_ / "out");
        stdfs::create_symlink("../outside", root_ / "rel-out");
        stdfs::create_symlink("..", root_ / "up");
        stdfs::create_directories(root_ / "sub");
        stdfs::create_symlink("../../outside/dir", root_ / "sub/deep-out");
        put(root_ / "note.md", "mine");
    };
    auto outside_intact = [&] {
        std::vector<std::string> names;
        for (const auto& e : stdfs::recursive_directory_iterator(outside_))
            names.push_back(stdfs::relative(e.path(), outside_).string());
        std::sort(names.begin(), names.end());
        std::vector<std::string> base;
        for (const auto& e : stdfs::directory_iterator(base_)) base.push_back(e.path().filename().string());
        std::sort(base.begin(), base.end());
        return names == std::vector<std::string>{"dir", "dir/inside.txt", "victim.txt"} &&
               slurp(outside_ / "victim.txt") == "precious" && slurp(outside_ / "dir/inside.txt") == "precious" &&
               base == std::vector<std::string>{"outside", "vault"} && slurp(root_ / "note.md") == "mine";
    };

    struct Case {
        const char* name;
        std::function<FsResult<void>(DiskFs&)> act;
    };
    const Case cases[] = {
        {"remove a file", [](DiskFs& fs) { return fs.remove("out/victim.txt"); }},
        {"remove a folder", [](DiskFs& fs) { return fs.remove("rel-out/dir"); }},
        {"remove a file deeper", [](DiskFs& fs) { return fs.remove("sub/deep-out/inside.txt"); }},
        {"remove the parent's folder", [](DiskFs& fs) { return fs.remove("up/outside"); }},
        {"empty the vault", [](DiskFs& fs) { return fs.remove("up/vault"); }},
        {"make a folder", [](DiskFs& fs) { return fs.create_dir("out/new"); }},
        {"make a folder beside", [](DiskFs& fs) { return fs.create_dir("up/new"); }},
        {"make folders", [](DiskFs& fs) { return fs.create_dir_all("rel-out/a/b"); }},
        {"make folders beside", [](DiskFs& fs) { return fs.create_dir_all("up/a/b"); }},
        {"move a file in", [](DiskFs& fs) { return fs.rename("out/victim.txt", "stolen.txt"); }},
        {"move a folder in", [](DiskFs& fs) { return fs.rename("up/outside/dir", "taken"); }},
        {"move the vault away", [](DiskFs& fs) { return fs.rename("up/vault", "gone"); }},
        {"move a file in, not replacing", [](DiskFs& fs) { return fs.rename_new("rel-out/victim.txt", "s.txt"); }},
        {"move a note out", [](DiskFs& fs) { return fs.rename("note.md", "out/note.md"); }},
        {"move a note out, not replacing", [](DiskFs& fs) { return fs.rename_new("note.md", "up/note.md"); }},
        {"write", [](DiskFs& fs) { return fs.write("up/outside/victim.txt", "x"); }},
        {"create", [](DiskFs& fs) { return fs.create_new("sub/deep-out/new.txt", "x"); }},
        {"append", [](DiskFs& fs) { return fs.append("out/victim.txt", "x"); }},
    };
    for (const auto& c : cases) {
        plant();
        auto r = c.act(*fs_);
        ASSERT_FALSE(r) << c.name;
        EXPECT_NE(r.error().find("leads out of the vault"), std::string::npos) << c.name << ": " << r.error();
        EXPECT_TRUE(outside_intact()) << c.name;
    }

    // Reads of what lies outside: refused, or seen as absent.
    plant();
    for (const char* folder : {"out", "rel-out", "up", "sub/deep-out", "up/outside"}) {
        SCOPED_TRACE(folder);
        EXPECT_FALSE(fs_->list(folder));
        EXPECT_FALSE(fs_->metadata(folder));
    }
    EXPECT_FALSE(fs_->exists("out/victim.txt"));
    EXPECT_FALSE(fs_->exists("up/outside"));
    EXPECT_FALSE(fs_->metadata("out/victim.txt"));

    // Removing or moving a link touches the link alone.
    ASSERT_TRUE(fs_->rename("out", "sub/moved-link"));
    EXPECT_TRUE(stdfs::is_symlink(root_ / "sub/moved-link"));
    for (const char* link : {"sub/moved-link", "rel-out", "up", "sub/deep-out"}) {
        ASSERT_TRUE(fs_->remove(link)) << link;
        EXPECT_FALSE(stdfs::is_symlink(root_ / link)) << link;
    }
    EXPECT_TRUE(outside_intact());
    ASSERT_TRUE(fs_->remove("sub"));
    EXPECT_TRUE(outside_intact());
}

// A link through ".." is followed while other programs rename files anywhere on the system,
// which makes the kernel's check of a ".." beneath the root ask to be tried again.
TEST_F(DiskFsTest, LinksThroughParentFoldersAreFollowedWhileTheSystemRenamesFiles) {
    stdfs::create_directories(root_ / "real");
    stdfs::create_directories(root_ / "other");
    stdfs::create_symlink("../real", root_ / "other/back");
    put(root_ / "real/n.md", "n");
    std::atomic<bool> done{false};
    std::thread renamer([&] {
        const stdfs::path a = outside_ / "a", b = outside_ / "b";
        put(a, "x");
        while (!done.load()) {
            ::rename(a.c_str(), b.c_str());
            ::rename(b.c_str(), a.c_str());
        }
    });
    int failed = 0;
    std::string last_error;
    std::string bytes;
    for (int i = 0; i < 3000; ++i) {
        const FsResult<std::string> read = fs_->read("other/back/n.md");
        if (!read) {
            ++failed;
            last_error = read.error();
        }
        if (!fs_->metadata("other/back/n.md")) ++failed;
        if (!fs_->read_with_meta("other/back/n.md", bytes, kMaxFileReadBytes)) ++failed;
    }
    done = true;
    renamer.join();
    EXPECT_EQ(failed, 0) << last_error;
}

// Links that stay in the vault, relative or absolute, still work for every operation.
TEST_F(DiskFsTest, LinksInsideTheVaultAreFollowed) {
    stdfs::create_directories(root_ / "real");
    stdfs::create_symlink("real", root_ / "rel");
    stdfs::create_symlink(root_ / "real", root_ / "abs");
    stdfs::create_directories(root_ / "other");
    stdfs::create_symlink("../real", root_ / "other/back");
    for (const char* via : {"rel", "abs", "other/back"}) {
        SCOPED_TRACE(via);
        const std::string base = via;
        ASSERT_TRUE(fs_->create_dir(base + "/one"));
        ASSERT_TRUE(fs_->create_dir_all(base + "/two/three"));
        ASSERT_TRUE(fs_->write(base + "/two/three/n.md", "n"));
        EXPECT_TRUE(fs_->exists(base + "/two/three/n.md"));
        EXPECT_EQ(fs_->metadata(base + "/two/three/n.md")->len, 1u);
        EXPECT_EQ(fs_->list(base + "/two")->size(), 1u);
        ASSERT_TRUE(fs_->rename(base + "/two/three/n.md", base + "/m.md"));
        ASSERT_TRUE(fs_->rename_new(base + "/m.md", "m.md"));
        EXPECT_EQ(slurp(root_ / "m.md"), "n");
        ASSERT_TRUE(fs_->remove(base + "/two"));
        ASSERT_TRUE(fs_->remove(base + "/one"));
        ASSERT_TRUE(fs_->remove("m.md"));
        EXPECT_TRUE(stdfs::is_empty(root_ / "real"));
    }
}

TEST_F(DiskFsTest, HostilePathsNeverLeadOutside) {
    const char* refused[] = {"..", "../x.md", "a/../../x.md", "C:/x.md", "a\\..\\x.md",
                             "a:b.md", "a//b.md", "", "./", "/./a", "a/./b"};
    for (const char* text : refused) {
        EXPECT_FALSE(normalize_vault_path(text)) << text;
        EXPECT_FALSE(join_vault_path("notes", text)) << text;
    }
    // An absolute text is taken relative to the vault, never as a place on disk.
    auto absolute = normalize_vault_path("/etc/passwd");
    ASSERT_TRUE(absolute);
    EXPECT_EQ(disk_path_of(root_, *absolute), root_ / "etc" / "passwd");
    EXPECT_FALSE(vault_path_of(root_, root_ / ".." / "outside/x.md"));
    EXPECT_FALSE(vault_path_of(root_, outside_ / "x.md"));
}

TEST_F(DiskFsTest, TimesAndSameFile) {
    EXPECT_FALSE(modified_and_size(root_ / "missing.md"));
    put(root_ / "a.md", "abc");
    auto ms = modified_and_size(root_ / "a.md");
    ASSERT_TRUE(ms);
    EXPECT_EQ(ms->second, 3u);
    EXPECT_EQ(ms->first, unix_nanos(*fs_->metadata("a.md")->modified));

    stdfs::create_symlink(root_ / "a.md", root_ / "b.md");
    EXPECT_TRUE(same_file(root_ / "a.md", root_ / "b.md"));
    EXPECT_FALSE(same_file(root_ / "a.md", root_ / "missing.md"));
    put(root_ / "c.md", "abc");
    EXPECT_FALSE(same_file(root_ / "a.md", root_ / "c.md"));
}

// A writer killed at any moment leaves the old content or the new, never a mix or nothing.
TEST_F(DiskFsTest, KilledWriterLeavesOldOrNewContent) {
    auto content = [](int version) {
        std::string s = "version " + std::to_string(version) + "\n";
        s.append(200'000 + version % 7 * 1000, static_cast<char>('a' + version % 26));
        return s;
    };
    auto valid = [&](const std::string& got) {
        auto space = got.find(' '), nl = got.find('\n');
        if (space == std::string::npos || nl == std::string::npos) return false;
        return got == content(std::stoi(got.substr(space + 1, nl - space - 1)));
    };
    ASSERT_TRUE(fs_->write("note.md", content(0)));
    std::mt19937 rng(12345);
    for (int round = 0; round < 60; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            DiskFs fs(root_);
            for (int v = 1;; ++v)
                if (!fs.write("note.md", content(v))) ::_exit(2);
        }
        ::usleep(std::uniform_int_distribution<int>(200, 20'000)(rng));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own in round " << round;
        std::string got = slurp(root_ / "note.md");
        ASSERT_TRUE(valid(got)) << "round " << round << ": " << got.size() << " bytes";
    }
    ASSERT_TRUE(fs_->write("note.md", content(1)));
}

// Two processes writing one path at the same moment: each write is whole, the file ends as
// one of them, and no temporary file stays.
TEST_F(DiskFsTest, TwoWritersOfOnePathNeverMix) {
    auto text = [](char fill) { return std::string(300'000, fill) + "\nend " + fill + "\n"; };
    const std::string a = text('a'), b = text('b');
    int go[2], done[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(done), 0);
    constexpr int kRounds = 80;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(go[1]);
        ::close(done[0]);
        DiskFs fs(root_);
        char c;
        for (int round = 0; round < kRounds; ++round) {
            if (::read(go[0], &c, 1) != 1) ::_exit(3);
            c = fs.write("shared.md", b) ? 'y' : 'n';
            if (::write(done[1], &c, 1) != 1) ::_exit(3);
        }
        ::_exit(0);
    }
    ::close(go[0]);
    ::close(done[1]);
    struct Reap {
        pid_t child;
        int go, done;
        ~Reap() {
            ::close(go);  // the child sees the end and stops
            ::close(done);
            int status = 0;
            ::waitpid(child, &status, 0);
        }
    } reap{child, go[1], done[0]};
    for (int round = 0; round < kRounds; ++round) {
        char c = 'g';
        ASSERT_EQ(::write(go[1], &c, 1), 1);
        auto mine = fs_->write("shared.md", a);
        ASSERT_EQ(::read(done[0], &c, 1), 1);
        ASSERT_TRUE(mine) << "round " << round << ": " << mine.error();
        ASSERT_EQ(c, 'y') << "round " << round << ": the other writer failed";
        const std::string got = slurp(root_ / "shared.md");
        ASSERT_TRUE(got == a || got == b) << "round " << round << ": " << got.size() << " bytes";
        ASSERT_EQ(temporaries_in(root_), std::vector<std::string>{}) << "round " << round;
    }
}

// The temporary name fits beside any name the system accepts.
TEST_F(DiskFsTest, LongestNamesCanBeWritten) {
    for (std::size_t length : {200u, 244u, 250u, 255u}) {
        const std::string name = std::string(length - 3, 'n') + ".md";
        ASSERT_TRUE(fs_->write(name, "long")) << length;
        EXPECT_EQ(slurp(root_ / name), "long");
        ASSERT_TRUE(fs_->write(name, "longer")) << length;
        EXPECT_EQ(slurp(root_ / name), "longer");
    }
    EXPECT_EQ(temporaries_in(root_), std::vector<std::string>{});
}

// A NUL or another control character would cut or bend the path the system sees.
TEST_F(DiskFsTest, ControlCharactersInPathsAreRefused) {
    ASSERT_TRUE(fs_->write("Alpha.md", "alpha"));
    const std::string nul_path("Alpha.md\0.txt", 13);
    for (const std::string& bad : {nul_path, std::string("a\nb.md"), std::string("dir\t/x.md"),
                                   std::string("x\x1F.md")}) {
        auto written = fs_->write(bad, "overwritten");
        ASSERT_FALSE(written) << bad;
        EXPECT_EQ(written.kind(), FsErrorKind::invalid_input);
        EXPECT_NE(written.error().find("control character"), std::string::npos) << written.error();
        EXPECT_FALSE(fs_->create_new(bad, "x"));
        EXPECT_FALSE(fs_->append(bad, "x"));
        EXPECT_FALSE(fs_->create_dir_all(bad));
        EXPECT_FALSE(fs_->rename("Alpha.md", bad));
        EXPECT_FALSE(fs_->remove(bad));
        EXPECT_FALSE(fs_->read(bad));
        EXPECT_FALSE(fs_->exists(bad));
        EXPECT_EQ(fs_->disk_path(bad), std::nullopt);
        EXPECT_FALSE(check_confined(root_, root_ / bad));
    }
    EXPECT_EQ(slurp(root_ / "Alpha.md"), "alpha");
    EXPECT_FALSE(stdfs::exists(root_ / "Alpha.md.txt"));
}

// Temporaries a crash left behind go when the vault opens; one just made, or one a writer
// still holds, stays.
TEST_F(DiskFsTest, StaleTemporariesAreRemovedWhenOld) {
    stdfs::create_directories(root_ / "sub");
    const std::vector<stdfs::path> old_ones = {root_ / ".tavrik-tmp-0123456789abcdef",
                                               root_ / "sub/.tavrik-tmp-fedcba9876543210",
                                               root_ / "sub/.b.md.tavrik-tmp"};
    for (const auto& p : old_ones) {
        put(p, "half");
        stdfs::last_write_time(p, stdfs::file_time_type::clock::now() - std::chrono::minutes(5));
    }
    put(root_ / ".tavrik-tmp-00000000000000aa", "in progress");
    put(root_ / "sub/keep.md", "note");
    put(root_ / ".tavrik-tmpnot", "not ours");
    put(root_ / ".tavrik-tmp-notes.md", "a note named like one");
    stdfs::last_write_time(root_ / ".tavrik-tmp-notes.md", stdfs::file_time_type::clock::now() - std::chrono::hours(1));
    stdfs::last_write_time(root_ / "sub/keep.md", stdfs::file_time_type::clock::now() - std::chrono::hours(1));
    stdfs::last_write_time(root_ / ".tavrik-tmpnot", stdfs::file_time_type::clock::now() - std::chrono::hours(1));
    // A link to a folder outside is not walked into.
    put(outside_ / ".tavrik-tmp-1111111111111111", "outside");
    stdfs::last_write_time(outside_ / ".tavrik-tmp-1111111111111111",
                           stdfs::file_time_type::clock::now() - std::chrono::hours(1));
    stdfs::create_directory_symlink(outside_, root_ / "out");
    // Old, but a writer holds it.
    put(root_ / ".tavrik-tmp-00000000000000bb", "held");
    stdfs::last_write_time(root_ / ".tavrik-tmp-00000000000000bb", stdfs::file_time_type::clock::now() - std::chrono::hours(1));
    int held = ::open((root_ / ".tavrik-tmp-00000000000000bb").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    EXPECT_EQ(remove_stale_write_temporaries(root_), 3u);
    EXPECT_TRUE(stdfs::exists(root_ / ".tavrik-tmp-00000000000000bb"));
    ::close(held);
    for (const auto& p : old_ones) EXPECT_FALSE(stdfs::exists(p)) << p;
    EXPECT_TRUE(stdfs::exists(root_ / ".tavrik-tmp-00000000000000aa"));
    EXPECT_TRUE(stdfs::exists(root_ / "sub/keep.md"));
    EXPECT_TRUE(stdfs::exists(root_ / ".tavrik-tmpnot"));
    EXPECT_TRUE(stdfs::exists(root_ / ".tavrik-tmp-notes.md"));
    EXPECT_TRUE(stdfs::exists(outside_ / ".tavrik-tmp-1111111111111111"));
}

// A writer killed again and again in the middle of whole-file writes beside an encrypted
// vault's file: the next open finds every copy it left, and the file itself is whole.
TEST_F(DiskFsTest, KilledWritersLeaveNoTemporaryAfterTheNextOpen) {
    const stdfs::path vault_file = outside_ / "notes.tvault";
    const std::string old_text(1 << 20, 'a'), new_text(1 << 20, 'b');
    ASSERT_TRUE(atomic_write(vault_file, old_text));
    std::mt19937 rng(7);
    for (int kill = 0; kill < 20; ++kill) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int i = 0; i < 200; ++i) (void)atomic_write(vault_file, i % 2 ? new_text : old_text);
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(200, 5000)(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    put(outside_ / "mine.txt", "not a temporary");
    // Nearly every kill lands inside a write, between its temporary's creation and its rename.
    EXPECT_GT(remove_stale_temporaries_beside(vault_file, std::chrono::seconds(0)), 0u);
    std::vector<std::string> left;
    for (const auto& entry : stdfs::directory_iterator(outside_)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"mine.txt", "notes.tvault"}));
    const std::string now_text = slurp(vault_file);
    EXPECT_TRUE(now_text == old_text || now_text == new_text);
}

}  // namespace
}  // namespace tavrik
