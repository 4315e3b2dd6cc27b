#include "app/writers/file_writers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/tests/app_test_util.h"
#include "fs/mem_fs.h"

namespace tavrik {
namespace {

using namespace std::chrono_literals;

// A MemFs whose writes take as long as the text says ("slow:" texts take 300 ms) and can be
// made to fail.
class SlowFs final : public Fs {
public:
    SlowFs() : inner_("/slow") {}
    std::atomic<int> writes{0};
    std::atomic<bool> fail{false};
    std::atomic<int> active{0};
    std::atomic<int> most_active{0};

    const std::filesystem::path& root() const override { return inner_.root(); }
    bool is_on_disk() const override { return false; }
    std::optional<WatchSpec> watch_spec() const override { return std::nullopt; }
    FsResult<std::unique_ptr<std::istream>> open_read(std::string_view p) override { return inner_.open_read(p); }
    FsResult<std::string> read(std::string_view p) override { return inner_.read(p); }
    FsResult<void> write(std::string_view p, std::string_view bytes) override {
        writes += 1;
        if (fail) return FsError{FsErrorKind::other, "the folder is read-only"};
        int now = ++active;
        for (int seen = most_active; seen < now && !most_active.compare_exchange_weak(seen, now);) {
        }
        if (bytes.starts_with("slow:")) std::this_thread::sleep_for(300ms);
        FsResult<void> done = inner_.write(p, bytes);
        --active;
        return done;
    }
    FsResult<void> create_new(std::string_view p, std::string_view b) override { return inner_.create_new(p, b); }
    FsResult<void> append(std::string_view p, std::string_view b) override { return inner_.append(p, b); }
    FsResult<std::vector<ListEntry>> list(std::optional<std::string_view> f) override { return inner_.list(f); }
    FsResult<FsMeta> metadata(std::string_view p) override { return inner_.metadata(p); }
    bool exists(std::string_view p) override { return inner_.exists(p); }
    FsResult<void> create_dir(std::string_view p) override { return inner_.create_dir(p); }
    FsResult<void> create_dir_all(std::string_view p) override { return inner_.create_dir_all(p); }
    FsResult<void> rename(std::string_view a, std::string_view b) override { return inner_.rename(a, b); }
    FsResult<void> remove(std::string_view p) override { return inner_.remove(p); }
    std::optional<std::filesystem::path> disk_path(std::string_view) override { return std::nullopt; }
    std::shared_ptr<SealedVault> as_sealed() override { return nullptr; }
    FsResult<void> flush() override { return {}; }
    RemoteVaultOps* as_remote() override { return nullptr; }

private:
    MemFs inner_;
};

NoteWrite note_write(std::shared_ptr<Fs> fs, std::string text, std::uint64_t version, Sender<NoteWriteResult> tx) {
    NoteWrite w;
    w.fs = std::move(fs);
    w.path = "note.md";
    w.text = std::move(text);
    w.tab = 7;
    w.edit_version = version;
    w.results = std::move(tx);
    return w;
}

TEST(FileWriters, TheOlderSaveNeverLandsLast) {
    auto fs = std::make_shared<SlowFs>();
    auto writers = PathWriters::make();
    auto [tx, rx] = make_channel<NoteWriteResult>();
    spawn_note_writer(*writers, note_write(fs, "slow: first", 1, tx));
    std::this_thread::sleep_for(50ms);  // the first write is under way
    spawn_note_writer(*writers, note_write(fs, "second", 2, tx));
    spawn_note_writer(*writers, note_write(fs, "third", 3, tx));
    writers->wait_idle();
    EXPECT_EQ(fs->most_active.load(), 1);
    EXPECT_EQ(*fs->read("note.md"), "third");
    // The waiting second save was replaced by the third: two writes, two messages in order.
    EXPECT_EQ(fs->writes.load(), 2);
    std::vector<std::uint64_t> versions;
    while (true) {
        Received<NoteWriteResult> r = rx.try_recv();
        if (!r.has_value()) break;
        EXPECT_TRUE(std::holds_alternative<FileStamp>(r.value->outcome));
        EXPECT_EQ(r.value->tab, 7u);
        versions.push_back(r.value->edit_version);
    }
    EXPECT_EQ(versions, (std::vector<std::uint64_t>{1, 3}));
}

TEST(FileWriters, WritesOfDifferentPathsRunSideBySide) {
    auto fs = std::make_shared<SlowFs>();
    auto writers = PathWriters::make();
    for (int i = 0; i < 4; ++i) spawn_undo_writer(*writers, fs, "undo" + std::to_string(i), "slow: undo");
    writers->wait_idle();
    EXPECT_EQ(fs->writes.load(), 4);
    EXPECT_GT(fs->most_active.load(), 1);
}

TEST(FileWriters, AFailedSaveSendsTheErrorAndKeepsNoVersion) {
    auto fs = std::make_shared<SlowFs>();
    fs->fail = true;
    auto writers = PathWriters::make();
    auto [tx, rx] = make_channel<NoteWriteResult>();
    NoteWrite w = note_write(fs, "text", 4, tx);
    w.history_device = "0123456789abcdef";
    std::atomic<int> repaints{0};
    w.repaint = [&] { repaints += 1; };
    spawn_note_writer(*writers, std::move(w));
    writers->wait_idle();
    Received<NoteWriteResult> r = rx.try_recv();
    ASSERT_TRUE(r.has_value());
    ASSERT_TRUE(std::holds_alternative<std::string>(r.value->outcome));
    EXPECT_EQ(std::get<std::string>(r.value->outcome), "the folder is read-only");
    EXPECT_EQ(r.value->edit_version, 4u);
    EXPECT_EQ(repaints.load(), 1);
    EXPECT_FALSE(fs->exists(".tavrik/history"));
}

TEST(FileWriters, ASaveWithAVersionStoreKeepsTheVersion) {
    testing_app::TempHomes homes;
    auto writers = PathWriters::make();
    auto [tx, rx] = make_channel<NoteWriteResult>();
    std::shared_ptr<Fs> fs = std::make_shared<MemFs>("/mem");
    NoteWrite w = note_write(fs, "# Kept\n", 1, tx);
    w.history_device = "0123456789abcdef";
    spawn_note_writer(*writers, std::move(w));
    writers->wait_idle();
    ASSERT_TRUE(rx.try_recv().has_value());
    EXPECT_TRUE(fs->exists(".tavrik/history"));
}

TEST(FileWriters, AClosedReceiverDropsTheMessageQuietly) {
    auto fs = std::make_shared<SlowFs>();
    auto writers = PathWriters::make();
    auto [tx, rx] = make_channel<NoteWriteResult>();
    { Receiver<NoteWriteResult> gone = std::move(rx); }
    spawn_note_writer(*writers, note_write(fs, "text", 1, tx));
    writers->wait_idle();
    EXPECT_EQ(*fs->read("note.md"), "text");
}

TEST(FileWriters, TheIndexFileWriterMakesItsFolders) {
    testing_app::TempHomes homes;
    auto writers = PathWriters::make();
    std::filesystem::path file = homes.root / "a" / "b" / "index.tdx";
    spawn_index_file_writer(*writers, file, "bytes");
    writers->wait_idle();
    EXPECT_EQ(testing_app::read_file(file), "bytes");
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        EXPECT_EQ(entry.path().filename(), "index.tdx");
    }
}

}  // namespace
}  // namespace tavrik
