// Crash safety of saving: a child process edits notes and lets the autosave write them, and is
// killed at random moments; every note on disk then holds one whole version of its text.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "app/notes/documents/note_tabs.h"
#include "app/tests/app_fixture.h"

namespace tavrik {
namespace {

constexpr int kNotes = 4;

// Large enough that a write takes a while; the first line names the version.
std::string version_text(int note, long version) {
    std::string text = "version " + std::to_string(version) + "\n";
    const std::string line = "note " + std::to_string(note) + " line of version " + std::to_string(version) + "\n";
    while (text.size() < 64 * 1024) text += line;
    return text;
}

// The version the file holds whole, if any; automatic properties may stand before it.
std::optional<long> whole_version(int note, const std::string& content) {
    const std::size_t at = content.find("version ");
    if (at == std::string::npos) return std::nullopt;
    const std::string before = content.substr(0, at);
    if (!before.empty() && !(before.starts_with("---\n") && before.ends_with("---\n"))) return std::nullopt;
    const long version = std::stol(content.substr(at + 8, content.find('\n', at) - at - 8));
    if (content.substr(at) != version_text(note, version)) return std::nullopt;
    return version;
}

struct AutosaveCrash : AppFixture {
    std::filesystem::path note_path(int i) const { return vault / ("Crash " + std::to_string(i) + ".md"); }

    // Tells the parent on `ready` once the first frame has run, so the kills fall among the saves
    // however long the start takes on a loaded machine.
    [[noreturn]] void child(int ready) {
        build();
        app->settings.autosave_delay = 1.0f;
        for (int i = 0; i < kNotes; ++i) open_document(*app, note_path(i), true, OpenOptions{}, 0.0);
        run_frame();
        const char byte = 1;
        (void)!::write(ready, &byte, 1);
        ::close(ready);
        for (long version = 1;; ++version) {
            for (OpenNote& note : app->notes) {
                const std::string name = note.path.stem().string();
                if (!name.starts_with("Crash ")) continue;
                const int i = std::stoi(name.substr(6));
                Document& doc = note.editor.doc;
                (void)doc.replace_range(CharIdx(0), doc.len_chars(), version_text(i, version));
            }
            run_frame();
            h.advance(1.1);
            for (int f = 0; f < 3; ++f) run_frame();
        }
    }
};

TEST_F(AutosaveCrash, AKilledSaveLeavesTheOldTextOrTheNewNeverAMix) {
    for (int i = 0; i < kNotes; ++i) testing_app::write_file(note_path(i), version_text(i, 0));
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> pause_ms(600, 2400);
    long highest = 0;
    for (int round = 0; round < 8; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child never returns into the test runner.
            ::close(ready[0]);
            try {
                child(ready[1]);
            } catch (...) {
            }
            ::_exit(3);
        }
        ::close(ready[1]);
        char byte = 0;
        const bool started = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        if (!started) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            FAIL() << "the child ended before its first frame";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself, status " << status;
        for (int i = 0; i < kNotes; ++i) {
            const std::string content = testing_app::read_file(note_path(i));
            std::optional<long> version = whole_version(i, content);
            ASSERT_TRUE(version) << "note " << i << " after round " << round << " holds " << content.size()
                                 << " bytes that are no whole version";
            highest = std::max(highest, *version);
        }
    }
    // The children did write: some note moved past its first text.
    EXPECT_GT(highest, 0);
}

}  // namespace
}  // namespace tavrik
