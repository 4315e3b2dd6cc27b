#include "fs/sealed_fs.h"

#include <gtest/gtest.h>

#include "fs/tests/fs_test_util.h"
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "fs/byte_order.h"
#include "fs/prefix_varint.h"

namespace tavrik {

struct SealedVaultTestAccess {
    // Whether changes wait for the next seal.
    static bool is_dirty(const SealedVault& vault) { return vault.dirty_.load(); }
    // The entries renamed on opening, given once.
    static std::vector<RecoveredName> take_recovered_names(SealedVault& vault) {
        std::lock_guard guard(vault.lock_);
        return std::exchange(vault.recovered_, {});
    }
};

namespace {

namespace stdfs = std::filesystem;

using testing_fs::kSmall;

class SealedFsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing_fs::make_temp_dir("tavrik-sealed-fs");
        ASSERT_FALSE(dir_.empty());
        path_ = dir_ / "Work.tvault";
        auto vault = create_vault_file(path_, "pw", kSmall);
        ASSERT_TRUE(vault) << vault.error();
        vault_ = *vault;
        fs_ = std::make_shared<SealedFs>(vault_);
    }
    void TearDown() override { stdfs::remove_all(dir_); }

    static std::string slurp(const stdfs::path& p) { return testing_fs::read_whole_file(p); }
    static Result<std::shared_ptr<SealedVault>> open_with_key(const stdfs::path& path, const VaultKey& wrapping,
                                                              bool kept) {
        std::string file = slurp(path);
        auto head = parse_vault_head(file);
        if (!head) return std::move(head).take_error();
        auto data = unwrap_key(kept ? head->kept_key_slot : head->passphrase_slot, wrapping);
        if (!data) return make_error("doesn't unwrap");
        return unseal_vault(path, file, *head, *data);
    }
    static Result<std::shared_ptr<SealedVault>> open_with(const stdfs::path& path, std::string_view passphrase) {
        auto head = parse_vault_head(slurp(path));
        if (!head) return std::move(head).take_error();
        auto key = derive_vault_key(passphrase, head->salt, head->kdf);
        if (!key) return std::move(key).take_error();
        return open_with_key(path, *key, false);
    }

    stdfs::path dir_, path_;
    std::shared_ptr<SealedVault> vault_;
    std::shared_ptr<SealedFs> fs_;
};

TEST_F(SealedFsTest, ChangesMarkDirtyAndFlushSeals) {
    EXPECT_FALSE(SealedVaultTestAccess::is_dirty(*vault_));
    EXPECT_EQ(fs_->as_sealed(), vault_);
    EXPECT_FALSE(fs_->is_on_disk());
    EXPECT_FALSE(fs_->disk_path("a.md"));
    EXPECT_EQ(fs_->root(), path_);

    ASSERT_TRUE(fs_->write("notes/a.md", "alpha"));
    EXPECT_TRUE(SealedVaultTestAccess::is_dirty(*vault_));
    ASSERT_TRUE(fs_->flush());
    EXPECT_FALSE(SealedVaultTestAccess::is_dirty(*vault_));
    EXPECT_EQ(seal_counter(*vault_), 2u);

    // Nothing changed: the second flush writes nothing.
    std::string before = slurp(path_);
    ASSERT_TRUE(fs_->flush());
    EXPECT_EQ(slurp(path_), before);

    // A failed change does not mark the vault dirty.
    EXPECT_FALSE(fs_->create_dir("notes"));
    EXPECT_FALSE(fs_->remove("nothing-here"));
    EXPECT_FALSE(SealedVaultTestAccess::is_dirty(*vault_));

    auto opened = open_with(path_, "pw");
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ((*opened)->tree().read("notes/a.md").value(), "alpha");

    // Two seals of the same content give different files that both open.
    ASSERT_TRUE(fs_->write("notes/a.md", "alpha"));
    ASSERT_TRUE(fs_->flush());
    EXPECT_NE(slurp(path_), before);
    EXPECT_TRUE(open_with(path_, "pw"));
}

// Whatever the tree holds must open again after a seal, so it takes only vault paths.
TEST_F(SealedFsTest, RefusesNamesABodyMayNotHold) {
    const std::string plain = " isn't a plain path", vault = " isn't a vault path",
                      control = " holds a control character, which no file name may hold";
    const std::pair<std::string, std::string> cases[] = {
        {"", "“”" + plain},
        {"../x.md", "“../x.md”" + plain},
        {"/abs.md", "“/abs.md”" + plain},
        {"a//b.md", "“a//b.md”" + plain},
        {"dir/", "“dir/”" + plain},
        {"a:b.md", "a:b.md" + vault},
        {std::string("Alpha.md\0.txt", 13), "“Alpha.md\\x00.txt”" + control},
        {"a\nb.md", "“a\\x0ab.md”" + control},
    };
    for (const auto& [bad, message] : cases) {
        auto w = fs_->write(bad, "x");
        ASSERT_FALSE(w) << bad;
        EXPECT_EQ(w.kind(), FsErrorKind::invalid_input);
        EXPECT_EQ(w.error(), message);
        EXPECT_FALSE(fs_->create_dir_all(bad)) << bad;
        EXPECT_FALSE(fs_->append(bad, "x")) << bad;
        EXPECT_FALSE(fs_->create_new(bad, "x")) << bad;
        EXPECT_FALSE(fs_->create_dir(bad)) << bad;
    }
    ASSERT_TRUE(fs_->write("ok.md", "x"));
    EXPECT_FALSE(fs_->rename("ok.md", "../out.md"));
    EXPECT_TRUE(fs_->exists("ok.md"));
    ASSERT_TRUE(fs_->flush());
    EXPECT_TRUE(open_with(path_, "pw"));
}

TEST_F(SealedFsTest, KeptKeys) {
    EXPECT_FALSE(has_kept_key(*vault_));
    auto kept = keep_key_here(*vault_);
    ASSERT_TRUE(kept) << kept.error();
    EXPECT_TRUE(has_kept_key(*vault_));
    auto by_key = open_with_key(path_, *kept, true);
    ASSERT_TRUE(by_key) << by_key.error();

    ASSERT_TRUE(forget_kept_key(*vault_));
    EXPECT_FALSE(has_kept_key(*vault_));
    auto head = parse_vault_head(slurp(path_)).value();
    EXPECT_EQ(head.kept_key_slot, KeySlot{});
    std::string before = slurp(path_);
    ASSERT_TRUE(forget_kept_key(*vault_));
    EXPECT_EQ(slurp(path_), before);
}

TEST_F(SealedFsTest, ChangingThePassphrase) {
    auto kept = keep_key_here(*vault_).value();
    auto old_head = parse_vault_head(slurp(path_)).value();
    ASSERT_TRUE(change_vault_passphrase(*vault_, "new pw"));
    auto head = parse_vault_head(slurp(path_)).value();
    EXPECT_NE(head.salt, old_head.salt);
    EXPECT_EQ(head.kdf, old_head.kdf);
    EXPECT_FALSE(open_with(path_, "pw"));
    EXPECT_TRUE(open_with(path_, "new pw"));
    EXPECT_TRUE(open_with_key(path_, kept, true));
}

TEST_F(SealedFsTest, PluginsFlagKeepsOtherBits) {
    // A head whose other flag bits are set by some other writer.
    auto head = parse_vault_head(slurp(path_)).value();
    head.flags = 0x0A;
    VaultKey data{};
    {
        auto key = derive_vault_key("pw", head.salt, head.kdf).value();
        data = unwrap_key(head.passphrase_slot, key).value();
    }
    auto vault = std::make_shared<SealedVault>(path_, MemFs::empty(), data, head);
    EXPECT_FALSE(plugins_may_have_vault(*vault));
    std::string before = slurp(path_);
    ASSERT_TRUE(set_plugins_may_have_vault(*vault, false));
    EXPECT_EQ(slurp(path_), before);
    ASSERT_TRUE(set_plugins_may_have_vault(*vault, true));
    EXPECT_TRUE(plugins_may_have_vault(*vault));
    EXPECT_EQ(parse_vault_head(slurp(path_)).value().flags, 0x0B);
}

TEST_F(SealedFsTest, WriterIdReachesTheNextSeal) {
    std::array<std::uint8_t, 16> id{};
    id.fill(7);
    ASSERT_TRUE(set_writer_id(*vault_, id));
    EXPECT_FALSE(SealedVaultTestAccess::is_dirty(*vault_));
    ASSERT_TRUE(fs_->write("x.md", "x"));
    ASSERT_TRUE(fs_->flush());
    EXPECT_EQ(parse_vault_head(slurp(path_)).value().writer_id, id);
    EXPECT_EQ(sealed_vault_id(*vault_), parse_vault_head(slurp(path_)).value().vault_id);
}

// Another writer replaced the file: it is never written over, and every edit made after the
// conflict reaches this computer's copy, each flush a success that names the copy, until the
// conflict is gone.
TEST_F(SealedFsTest, ConflictKeepsLaterEdits) {
    std::string foreign = slurp(path_);
    store_le<std::uint64_t>(foreign.data() + 236, 99);
    store_le<std::uint64_t>(foreign.data() + 260, fnv1a64(std::string_view(foreign).substr(0, 260)));
    { std::ofstream(path_, std::ios::binary) << foreign; }
    EXPECT_FALSE(sealing_into_copy(*vault_));

    const stdfs::path copy = dir_ / "Work (this computer's copy).tvault";
    for (const char* text : {"first", "second"}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(fs_->write("a.md", text));
        auto flushed = fs_->flush();
        ASSERT_TRUE(flushed) << flushed.error();
        EXPECT_EQ(sealing_into_copy(*vault_), copy);
        EXPECT_EQ(slurp(path_), foreign);
        EXPECT_EQ(open_with(copy, "pw").value()->tree().read("a.md").value(), text);
        EXPECT_EQ(seal_counter(*vault_), 1u);
        EXPECT_FALSE(SealedVaultTestAccess::is_dirty(*vault_));
        EXPECT_FALSE(stdfs::exists(dir_ / "Work (this computer's copy 2).tvault"));
    }
    // Nothing new: nothing is written.
    const std::string copy_bytes = slurp(copy);
    ASSERT_TRUE(fs_->flush());
    EXPECT_EQ(slurp(copy), copy_bytes);

    // The other file goes away: the vault file is written anew, and seals go there again.
    stdfs::remove(path_);
    ASSERT_TRUE(fs_->write("a.md", "third"));
    ASSERT_TRUE(fs_->flush());
    EXPECT_EQ(open_with(path_, "pw").value()->tree().read("a.md").value(), "third");
    EXPECT_EQ(open_with(copy, "pw").value()->tree().read("a.md").value(), "second");
    EXPECT_FALSE(sealing_into_copy(*vault_));
    EXPECT_FALSE(SealedVaultTestAccess::is_dirty(*vault_));
}

// A copy that can't be written is a failure: the edits wait for the next seal, which writes
// the copy once its place is free.
TEST_F(SealedFsTest, ACopyThatCantBeWrittenIsAFailure) {
    std::string foreign = slurp(path_);
    store_le<std::uint64_t>(foreign.data() + 236, 99);
    store_le<std::uint64_t>(foreign.data() + 260, fnv1a64(std::string_view(foreign).substr(0, 260)));
    { std::ofstream(path_, std::ios::binary) << foreign; }
    // Every numbered name is taken, and a folder stands at the last name tried.
    for (int n = 1; n <= 999; ++n) {
        const std::string number = n == 1 ? std::string() : " " + std::to_string(n);
        std::ofstream(dir_ / ("Work (this computer's copy" + number + ").tvault")) << "taken";
    }
    const stdfs::path last = dir_ / ("Work (this computer's copy, " + std::to_string(::getpid()) + ").tvault");
    stdfs::create_directories(last / "blocker");

    ASSERT_TRUE(fs_->write("a.md", "kept"));
    auto failed = fs_->flush();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().rfind("the vault couldn't be written: ", 0), 0u) << failed.error();
    EXPECT_TRUE(SealedVaultTestAccess::is_dirty(*vault_));
    EXPECT_FALSE(sealing_into_copy(*vault_));
    EXPECT_EQ(slurp(path_), foreign);

    stdfs::remove_all(last);
    ASSERT_TRUE(fs_->flush());
    EXPECT_EQ(sealing_into_copy(*vault_), last);
    EXPECT_EQ(open_with(last, "pw").value()->tree().read("a.md").value(), "kept");
}

// Another device sealed the same vault as often as this one did, so the counters agree; its
// file still differs in its body nonce, and our next flush must not write over its edit.
TEST_F(SealedFsTest, SameCounterFromAnotherDeviceIsAConflict) {
    const stdfs::path other_path = dir_ / "other device" / "Work.tvault";
    stdfs::create_directories(other_path.parent_path());
    stdfs::copy_file(path_, other_path);
    auto other = open_with(other_path, "pw");
    ASSERT_TRUE(other) << other.error();
    SealedFs other_fs(*other);

    ASSERT_TRUE(fs_->write("mine.md", "this device"));
    ASSERT_TRUE(fs_->flush());
    ASSERT_TRUE(other_fs.write("theirs.md", "other device"));
    ASSERT_TRUE(other_fs.flush());
    ASSERT_EQ(seal_counter(*vault_), seal_counter(**other));

    // The sync service brings the other device's file over ours.
    const std::string theirs = slurp(other_path);
    { std::ofstream(path_, std::ios::binary | std::ios::trunc) << theirs; }

    ASSERT_TRUE(fs_->write("mine.md", "edited again"));
    auto flushed = fs_->flush();
    ASSERT_TRUE(flushed) << flushed.error();
    EXPECT_EQ(sealing_into_copy(*vault_), dir_ / "Work (this computer's copy).tvault");
    EXPECT_EQ(slurp(path_), theirs);
    auto copy = open_with(dir_ / "Work (this computer's copy).tvault", "pw");
    ASSERT_TRUE(copy) << copy.error();
    EXPECT_EQ((*copy)->tree().read("mine.md").value(), "edited again");
}

// A body written by another program may hold names that are no vault paths: the vault
// still opens, keeps those entries under safe names, says so once, and seals only those.
TEST_F(SealedFsTest, OddNamesInTheBodyDoNotLockTheVault) {
    const std::vector<std::string> odd = {"", "..", "a\\b.md", "C:x.md", "/abs.md", "a//b.md", "trailing/"};
    VaultBody body{{{"ok.md", "fine"}}, {}};
    for (const auto& name : odd) body.files.push_back({name, "content of " + name});
    // Sealed the way the vault seals, with the passphrase's key.
    std::string file = slurp(path_);
    VaultHead head = parse_vault_head(file).value();
    auto key = derive_vault_key("pw", head.salt, head.kdf).value();
    VaultKey data = unwrap_key(head.passphrase_slot, key).value();
    const std::string plain = encode_vault_body(body);
    head.body_nonce = random_array<24>();
    head.body_length = plain.size() + 16;
    std::string bytes = encode_vault_head(head);
    bytes += seal_body(plain, data, head.body_nonce, bytes).value();
    const stdfs::path odd_path = dir_ / "Odd.tvault";
    { std::ofstream(odd_path, std::ios::binary) << bytes; }

    auto opened = open_with(odd_path, "pw");
    ASSERT_TRUE(opened) << opened.error();
    SealedFs fs(*opened);
    EXPECT_EQ(fs.read("ok.md").value(), "fine");
    const auto recovered = SealedVaultTestAccess::take_recovered_names(**opened);
    ASSERT_EQ(recovered.size(), odd.size());
    for (std::size_t i = 0; i < odd.size(); ++i) {
        EXPECT_EQ(recovered[i].original, odd[i]);
        EXPECT_TRUE(recovered[i].path.starts_with("recovered/")) << recovered[i].path;
        EXPECT_EQ(fs.read(recovered[i].path).value(), "content of " + odd[i]);
    }
    EXPECT_TRUE(SealedVaultTestAccess::take_recovered_names(**opened).empty());  // reported once

    ASSERT_TRUE(fs.write("ok.md", "changed"));
    ASSERT_TRUE(fs.flush());
    auto again = open_with(odd_path, "pw");
    ASSERT_TRUE(again) << again.error();
    EXPECT_TRUE(SealedVaultTestAccess::take_recovered_names(**again).empty());  // written back under the safe names
    EXPECT_EQ((*again)->tree().read("recovered/a_b.md").value(), "content of a\\b.md");
}

// Another process holding the folder's lock keeps a seal from checking and writing.
TEST_F(SealedFsTest, SealWaitsForTheFolderLock) {
    int folder = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A separate open file description, as another process would have.
        int own = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
        ::flock(own, LOCK_EX);
        ::sleep(1);
        ::_exit(0);
    }
    ::close(folder);
    // Wait until the child holds the lock.
    int probe = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < 1000 && ::flock(probe, LOCK_EX | LOCK_NB) == 0; ++i) {
        ::flock(probe, LOCK_UN);
        ::usleep(1000);
    }
    ::close(probe);
    ASSERT_TRUE(fs_->write("a.md", "x"));
    std::atomic<bool> done{false};
    std::thread sealer([&] {
        EXPECT_TRUE(fs_->flush());
        done = true;
    });
    ::usleep(200'000);
    int status = 0;
    const bool child_still_holds = ::waitpid(child, &status, WNOHANG) == 0;
    if (child_still_holds) {
        EXPECT_FALSE(done.load());
    }
    ::waitpid(child, &status, 0);
    sealer.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(open_with(path_, "pw").value()->tree().read("a.md").value(), "x");
}

TEST_F(SealedFsTest, ConflictCopyNames) {
    struct Case {
        const char* vault;
        std::vector<const char*> taken;
        const char* copy;
    };
    const Case cases[] = {
        {"Work.tvault", {}, "Work (this computer's copy).tvault"},
        {"Work.tvault", {"Work (this computer's copy).tvault"}, "Work (this computer's copy 2).tvault"},
        {"Work.tvault",
         {"Work (this computer's copy).tvault", "Work (this computer's copy 2).tvault"},
         "Work (this computer's copy 3).tvault"},
        {"Work", {}, "Work (this computer's copy).tvault"},
        {".tvault", {}, ".tvault (this computer's copy).tvault"},
        {"a.b.c", {}, "a.b (this computer's copy).c"},
    };
    for (const auto& c : cases) {
        stdfs::path sub = dir_ / "names";
        stdfs::remove_all(sub);
        stdfs::create_directories(sub);
        for (const char* t : c.taken) std::ofstream(sub / t) << "x";
        EXPECT_EQ(conflict_copy_path(sub / c.vault), sub / c.copy) << c.vault;
    }
}

TEST_F(SealedFsTest, DeletedOrCutFileIsWrittenAnew) {
    ASSERT_TRUE(fs_->write("a.md", "1"));
    stdfs::remove(path_);
    ASSERT_TRUE(fs_->flush());
    EXPECT_TRUE(open_with(path_, "pw"));

    ASSERT_TRUE(fs_->write("a.md", "2"));
    stdfs::resize_file(path_, 100);
    ASSERT_TRUE(fs_->flush());
    EXPECT_EQ(open_with(path_, "pw").value()->tree().read("a.md").value(), "2");
}

// A flush that arrives while another seal runs waits for it rather than reporting success.
TEST_F(SealedFsTest, RacingFlushesAllSeeTheFailure) {
    ASSERT_TRUE(fs_->write("a.md", "1"));
    // A folder where the file should be: every seal fails to write.
    stdfs::remove(path_);
    stdfs::create_directories(path_ / "blocker");
    std::atomic<int> successes{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            if (fs_->flush()) ++successes;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(successes.load(), 0);
    EXPECT_TRUE(SealedVaultTestAccess::is_dirty(*vault_));
    auto r = fs_->flush();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().rfind("the vault couldn't be written: ", 0), 0u) << r.error();
    EXPECT_EQ(seal_counter(*vault_), 1u);
}

TEST_F(SealedFsTest, WatchSpecNamesTheFile) {
    auto spec = fs_->watch_spec();
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->folder, dir_);
    EXPECT_EQ(spec->file, stdfs::path("Work.tvault"));
    EXPECT_FALSE(spec->recursive);
}

}  // namespace
}  // namespace tavrik
