#include "app/process/writers/file_writers.h"
#include "app/notes/documents/note_writes.h"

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

// A write of the in-memory vault's "note.md", reporting on tx under the serial.
NoteWriteJob note_write(std::shared_ptr<Fs> fs, std::string text, std::uint64_t serial, Sender<WriteResult> tx) {
    NoteWriteJob w;
    w.fs = std::move(fs);
    w.path = w.fs->root() / "note.md";
    w.vault_path = "note.md";
    w.text = std::make_shared<const std::string>(std::move(text));
    w.serial = serial;
    w.results = std::move(tx);
    return w;
}

TEST(FileWriters, TheOlderSaveNeverLandsLast) {
    SlowFs slow;
    slow.next_is_slow = true;
    std::shared_ptr<Fs> fs = slow.fs;
    auto writers = PathWriters::make();
    auto [tx, rx] = make_channel<WriteResult>();
    queue_note_write(*writers, note_write(fs, "first", 1, tx));
    std::this_thread::sleep_for(50ms);  // the first write is under way
    queue_note_write(*writers, note_write(fs, "second", 2, tx));
    queue_note_write(*writers, note_write(fs, "third", 3, tx));
    writers->wait_idle();
    EXPECT_EQ(slow.most_active.load(), 1);
    EXPECT_EQ(*fs->read("note.md"), "third");
    // The waiting second save was replaced by the third: two writes, two messages in order.
    EXPECT_EQ(slow.writes.load(), 2);
    std::vector<std::uint64_t> serials;
    while (true) {
        Received<WriteResult> r = rx.try_recv();
        if (!r.has_value()) break;
        EXPECT_TRUE(std::holds_alternative<std::optional<FileStamp>>(r.value->outcome));
        serials.push_back(r.value->serial);
    }
    EXPECT_EQ(serials, (std::vector<std::uint64_t>{1, 3}));
}

TEST(FileWriters, WritesOfDifferentPathsRunSideBySide) {
    SlowFs slow;
    slow.all_slow = true;
    auto writers = PathWriters::make();
    for (int i = 0; i < 4; ++i) {
        const std::string path = "undo" + std::to_string(i);
        writers->submit("undo:" + path, [fs = slow.fs, path] { (void)fs->write(path, "undo"); });
    }
    writers->wait_idle();
    EXPECT_EQ(slow.writes.load(), 4);
    EXPECT_GT(slow.most_active.load(), 1);
}

TEST(FileWriters, AFailedSaveSendsTheErrorAndKeepsNoVersion) {
    SlowFs slow;
    slow.fail = true;
    std::shared_ptr<Fs> fs = slow.fs;
    auto writers = PathWriters::make();
    auto [tx, rx] = make_channel<WriteResult>();
    NoteWriteJob w = note_write(fs, "text", 4, tx);
    w.history_device = "0123456789abcdef";
    w.index_entry = true;
    std::atomic<int> repaints{0};
    w.repaint = [&] { repaints += 1; };
    queue_note_write(*writers, std::move(w));
    writers->wait_idle();
    Received<WriteResult> r = rx.try_recv();
    ASSERT_TRUE(r.has_value());
    ASSERT_TRUE(std::holds_alternative<std::string>(r.value->outcome));
    EXPECT_EQ(std::get<std::string>(r.value->outcome), "the folder is read-only");
    EXPECT_EQ(r.value->serial, 4u);
    EXPECT_FALSE(r.value->entry);
    EXPECT_EQ(repaints.load(), 1);
    EXPECT_FALSE(fs->exists(".tavrik/history"));
}

TEST(FileWriters, ASaveWithAVersionStoreKeepsTheVersionAndBuildsTheEntry) {
    testing_app::TempHomes homes;
    auto writers = PathWriters::make();
    auto [tx, rx] = make_channel<WriteResult>();
    std::shared_ptr<Fs> fs = std::make_shared<MemFs>("/mem");
    NoteWriteJob w = note_write(fs, "# Kept\n\nSee [[Other]].\n", 1, tx);
    w.history_device = "0123456789abcdef";
    w.index_entry = true;
    queue_note_write(*writers, std::move(w));
    writers->wait_idle();
    Received<WriteResult> r = rx.try_recv();
    ASSERT_TRUE(r.has_value());
    ASSERT_TRUE(r.value->entry);
    EXPECT_EQ(r.value->entry->links, std::vector<std::string>{"Other"});
    EXPECT_TRUE(fs->exists(".tavrik/history"));
}

TEST(FileWriters, AClosedReceiverDropsTheMessageQuietly) {
    SlowFs slow;
    std::shared_ptr<Fs> fs = slow.fs;
    auto writers = PathWriters::make();
    auto [tx, rx] = make_channel<WriteResult>();
    { Receiver<WriteResult> gone = std::move(rx); }
    queue_note_write(*writers, note_write(fs, "text", 1, tx));
    writers->wait_idle();
    EXPECT_EQ(*fs->read("note.md"), "text");
}

}  // namespace
}  // namespace tavrik
