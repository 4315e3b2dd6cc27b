#include "app/process/writers/file_writers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/tests/app_test_util.h"
#include "core/vault/tests/test_fs.h"
#include "fs/mem_fs.h"

namespace tavrik {
namespace {

using namespace std::chrono_literals;

// A vault in memory whose writes of texts starting "slow:" take 300 ms, counting how many
// writes run at once; every write can be made to fail.
struct SlowFs {
    std::shared_ptr<testing::KnobFs> fs = std::make_shared<testing::KnobFs>("/slow");
    std::atomic<int> writes{0};
    std::atomic<int> active{0};
    std::atomic<int> most_active{0};
    std::atomic<bool> fail{false};
    std::atomic<bool> next_is_slow{false};

    SlowFs() {
        fs->fail = [this](std::string_view op, std::string_view) -> FsResult<void> {
            if (op != "write") return {};
            writes += 1;
            if (fail) return FsError{FsErrorKind::other, "the folder is read-only"};
            int now = ++active;
            for (int seen = most_active; seen < now && !most_active.compare_exchange_weak(seen, now);) {
            }
            if (next_is_slow.exchange(false) || all_slow) std::this_thread::sleep_for(300ms);
            --active;
            return {};
        };
    }
    bool all_slow = false;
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
    SlowFs slow;
    slow.next_is_slow = true;
    std::shared_ptr<Fs> fs = slow.fs;
    auto writers = PathWriters::make();
    auto [tx, rx] = make_channel<NoteWriteResult>();
    spawn_note_writer(*writers, note_write(fs, "first", 1, tx));
    std::this_thread::sleep_for(50ms);  // the first write is under way
    spawn_note_writer(*writers, note_write(fs, "second", 2, tx));
    spawn_note_writer(*writers, note_write(fs, "third", 3, tx));
    writers->wait_idle();
    EXPECT_EQ(slow.most_active.load(), 1);
    EXPECT_EQ(*fs->read("note.md"), "third");
    // The waiting second save was replaced by the third: two writes, two messages in order.
    EXPECT_EQ(slow.writes.load(), 2);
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
    SlowFs slow;
    slow.all_slow = true;
    auto writers = PathWriters::make();
    for (int i = 0; i < 4; ++i) spawn_undo_writer(*writers, slow.fs, "undo" + std::to_string(i), "undo");
    writers->wait_idle();
    EXPECT_EQ(slow.writes.load(), 4);
    EXPECT_GT(slow.most_active.load(), 1);
}

TEST(FileWriters, AFailedSaveSendsTheErrorAndKeepsNoVersion) {
    SlowFs slow;
    slow.fail = true;
    std::shared_ptr<Fs> fs = slow.fs;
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
    SlowFs slow;
    std::shared_ptr<Fs> fs = slow.fs;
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
